#include "tests/fakes/discovery/lab_control.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/fakes/modbus/fake_modbus_device.h"

namespace fake_discovery {

namespace {

constexpr auto kInputsPoll = std::chrono::milliseconds(50);

bool IsWrite(int function) { return function == 5 || function == 6 || function == 15 || function == 16; }

}  // namespace

LabControl::LabControl(std::string folder) : folder_(std::move(folder)) {}

LabControl::~LabControl() { Stop(); }

void LabControl::Watch(const std::string& ip, fakes::FakeModbusDevice& device) {
    devices_.emplace_back(ip, &device);
    device.SetObserver([this, ip](const fakes::ModbusRequest& request) {
        if (!IsWrite(request.function) || request.answer != fakes::ModbusRequest::Answer::Reply) return;
        std::ostringstream line;
        line << ip << " fn " << request.function << " addr " << request.address << " values";
        for (const std::uint16_t v : request.values) line << ' ' << v;
        Log(line.str());
    });
}

bool LabControl::Start() {
    log_ = std::fopen((folder_ + "/writes").c_str(), "we");
    if (log_ == nullptr) {
        std::cerr << "cannot write " << folder_ << "/writes" << std::endl;
        return false;
    }
    watcher_ = std::thread([this] { WatchInputs(); });
    return true;
}

void LabControl::Stop() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    // Devices still running log no more once the file is closed.
    const std::lock_guard lock(log_mutex_);
    if (log_ != nullptr) (void)std::fclose(log_);
    log_ = nullptr;
}

void LabControl::Log(const std::string& line) {
    const std::lock_guard lock(log_mutex_);
    if (log_ == nullptr) return;
    (void)std::fprintf(log_, "%s\n", line.c_str());
    (void)std::fflush(log_);
}

void LabControl::WatchInputs() {
    const std::string path = folder_ + "/inputs";
    while (!stop_.load()) {
        std::ifstream in(path);
        if (in) {
            std::string line;
            while (std::getline(in, line)) Apply(line);
            in.close();
            (void)std::remove(path.c_str());
        }
        std::this_thread::sleep_for(kInputsPoll);
    }
}

void LabControl::Apply(const std::string& line) {
    std::istringstream words(line);
    std::string ip;
    std::string kind;
    int address = 0;
    if (!(words >> ip >> kind >> address)) return;  // blank lines and the like
    fakes::FakeModbusDevice* device = nullptr;
    for (auto& [name, d] : devices_) {
        if (name == ip) device = d;
    }
    const bool bits = kind == "di" || kind == "coil";
    const int count = bits ? fakes::ModbusRegisterMap::kBitCount : fakes::ModbusRegisterMap::kRegisterCount;
    if (device == nullptr || (!bits && kind != "ir" && kind != "hr")) {
        std::cerr << "lab inputs: cannot apply '" << line << "'" << std::endl;
        return;
    }
    for (unsigned value = 0; words >> value; ++address) {
        if (address < 0 || address >= count) {
            std::cerr << "lab inputs: address out of range in '" << line << "'" << std::endl;
            return;
        }
        if (kind == "di") device->SetDiscreteInput(address, value != 0);
        if (kind == "coil") device->SetCoil(address, value != 0);
        if (kind == "ir") device->SetInputRegister(address, static_cast<std::uint16_t>(value));
        if (kind == "hr") device->SetHoldingRegister(address, static_cast<std::uint16_t>(value));
    }
}

}  // namespace fake_discovery
