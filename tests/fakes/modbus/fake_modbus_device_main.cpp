// Runs one fake Modbus TCP device until the input ends with "quit" or the
// process is interrupted, printing every request.
//
//   fake_modbus_device [--address A] [--port P] [--model io16|mixed|encoder|motor]
//                      [--map FILE] [--silent] [--delay-ms N] [--quiet]
//
// Commands on the standard input, one a line:
//   ir|hr A V      set input or holding register A to V
//   coil|di A 0|1  set a coil or discrete input
//   down | up      refuse connections and drop them / listen again
//   drop           drop the open connections
//   silent on|off  stop or resume answering
//   delay N        wait N ms before each answer
//   quit

#include "tests/fakes/modbus/fake_modbus_device.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

int Usage() {
    std::cerr << "usage: fake_modbus_device [--address A] [--port P] [--model io16|mixed|encoder|motor]"
                 " [--map FILE] [--silent] [--delay-ms N] [--quiet]\n";
    return 2;
}

bool ToInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used, 0);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// Returns what to tell the person.
std::string RunCommand(fakes::FakeModbusDevice& device, const std::string& line) {
    std::istringstream words(line);
    std::string cmd, a, b;
    words >> cmd >> a >> b;
    int address = 0, value = 0;
    const bool two = ToInt(a, address) && ToInt(b, value);
    try {
        if (cmd == "ir" && two)
            device.SetInputRegister(address, static_cast<std::uint16_t>(value));
        else if (cmd == "hr" && two)
            device.SetHoldingRegister(address, static_cast<std::uint16_t>(value));
        else if (cmd == "coil" && two)
            device.SetCoil(address, value != 0);
        else if (cmd == "di" && two)
            device.SetDiscreteInput(address, value != 0);
        else if (cmd == "down")
            device.PowerOff();
        else if (cmd == "up")
            return device.PowerOn() ? "listening" : device.ErrorText();
        else if (cmd == "drop")
            device.DropConnections();
        else if (cmd == "silent")
            device.SetSilent(a == "on");
        else if (cmd == "delay" && ToInt(a, value))
            device.SetReplyDelay(std::chrono::milliseconds(value));
        else if (!cmd.empty())
            return "unknown command: " + line;
    } catch (const std::out_of_range&) {
        return "address out of range: " + line;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 50002;
    std::string model_name = "io16";
    std::string map_path;
    bool silent = false, quiet = false;
    int delay_ms = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--address") {
            const char* v = next();
            if (!v) return Usage();
            address = v;
        } else if (arg == "--port") {
            const char* v = next();
            if (!v || !ToInt(v, port)) return Usage();
        } else if (arg == "--model") {
            const char* v = next();
            if (!v) return Usage();
            model_name = v;
        } else if (arg == "--map") {
            const char* v = next();
            if (!v) return Usage();
            map_path = v;
        } else if (arg == "--delay-ms") {
            const char* v = next();
            if (!v || !ToInt(v, delay_ms)) return Usage();
        } else if (arg == "--silent") {
            silent = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            return Usage();
        }
    }
    const auto model = fakes::ModelByName(model_name);
    if (!model) return Usage();
    auto map = fakes::ModelRegisterMap(*model);
    if (!map_path.empty()) {
        std::ifstream in(map_path);
        std::string error;
        if (!in) {
            std::cerr << "cannot read " << map_path << '\n';
            return 1;
        }
        if (!fakes::ParseRegisterMap(in, map, error)) {
            std::cerr << map_path << ": " << error << '\n';
            return 1;
        }
    }

    fakes::FakeModbusDevice device(map);
    if (fakes::ModelHasTelegrams(*model)) device.EnableTelegrams();
    device.SetSilent(silent);
    device.SetReplyDelay(std::chrono::milliseconds(delay_ms));
    device.SetLogging(false);
    const auto start = std::chrono::steady_clock::now();
    std::mutex out_mutex;
    if (!quiet) {
        device.SetObserver([&](const fakes::ModbusRequest& r) {
            std::lock_guard lock(out_mutex);
            std::cout << fakes::FormatRequest(r, start) << std::endl;
        });
    }
    if (!device.Start(address, port)) {
        std::cerr << device.ErrorText() << '\n';
        return 1;
    }
    {
        std::lock_guard lock(out_mutex);
        std::cout << "fake " << model_name << " device listening on " << device.Address() << ':' << device.Port()
                  << std::endl;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") {
            device.Stop();
            return 0;
        }
        // The device's thread prints too, so the lock is taken only to print.
        const std::string answer = RunCommand(device, line);
        std::lock_guard lock(out_mutex);
        if (!answer.empty()) std::cout << answer << '\n';
        std::cout.flush();
    }
    // No more input (started in the background): serve until interrupted.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
