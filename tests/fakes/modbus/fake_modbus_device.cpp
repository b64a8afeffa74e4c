#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/maps/model_maps.h"
#include "tests/fakes/modbus/piecewise_answer.h"

#include "platform/descriptor_range.h"
#include "platform/socket_control.h"
#include "platform/worker.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <modbus/modbus.h>
#include <sstream>
#include <stdexcept>

namespace fakes {

// --- register maps ---

namespace {

void Put32(std::array<std::uint16_t, ModbusRegisterMap::kRegisterCount>& regs, int address, std::int32_t value) {
    if (address < 0 || address + 1 >= ModbusRegisterMap::kRegisterCount) throw std::out_of_range("register address");
    const auto u = static_cast<std::uint32_t>(value);
    regs[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(u >> 16);
    regs[static_cast<std::size_t>(address) + 1] = static_cast<std::uint16_t>(u & 0xFFFFu);
}

}  // namespace

void ModbusRegisterMap::SetInput32(int address, std::int32_t value) { Put32(input_registers, address, value); }
void ModbusRegisterMap::SetHolding32(int address, std::int32_t value) { Put32(holding_registers, address, value); }

ModbusRegisterMap ModelRegisterMap(FakeModel model) {
    ModbusRegisterMap map;
    // Status block: temperature, power-on count, control source 0 (the tool
    // may command the device).
    map.input_registers[device::registers::kDeviceTemperature] = 36;
    map.SetInput32(device::registers::kPowerOnCount, 1234);
    map.input_registers[device::registers::kControlSource] = 0;
    switch (model) {
        case FakeModel::Io16:
            FillIo16Map(map);
            break;
        case FakeModel::MixedIo:
            FillMixedIoMap(map);
            break;
        case FakeModel::Encoder:
            FillEncoderMap(map);
            break;
        case FakeModel::MotorDriver:
            FillMotorDriverMap(map);
            break;
    }
    return map;
}

std::optional<FakeModel> ModelByName(std::string_view name) {
    if (name == "io16") return FakeModel::Io16;
    if (name == "mixed") return FakeModel::MixedIo;
    if (name == "encoder") return FakeModel::Encoder;
    if (name == "motor") return FakeModel::MotorDriver;
    return std::nullopt;
}

bool ModelHasTelegrams(FakeModel model) { return model == FakeModel::Encoder || model == FakeModel::MotorDriver; }

namespace {

bool ParseNumber(std::string_view text, long long& value) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    unsigned long long u = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u, base);
    if (ec != std::errc() || end != text.data() + text.size() || u > 0xFFFFFFFFull) return false;
    value = negative ? -static_cast<long long>(u) : static_cast<long long>(u);
    return true;
}

}  // namespace

bool ParseRegisterMap(std::istream& in, ModbusRegisterMap& map, std::string& error) {
    ModbusRegisterMap result = map;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string area;
        if (!(words >> area)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_number) + ": " + why;
            return false;
        };
        std::string word;
        long long address = 0;
        if (!(words >> word) || !ParseNumber(word, address) || address < 0) return fail("bad address");
        std::vector<long long> values;
        while (words >> word) {
            long long v = 0;
            if (!ParseNumber(word, v)) return fail("bad value \"" + word + "\"");
            values.push_back(v);
        }
        if (values.empty()) return fail("no value");
        const bool wide = area == "ir32" || area == "hr32";
        const long long width = wide ? 2 : 1;
        const long long limit =
            (area == "coil" || area == "di") ? ModbusRegisterMap::kBitCount : ModbusRegisterMap::kRegisterCount;
        if (address + width * static_cast<long long>(values.size()) > limit) return fail("address out of range");
        for (std::size_t i = 0; i < values.size(); ++i) {
            const long long v = values[i];
            const int a = static_cast<int>(address + width * static_cast<long long>(i));
            const auto idx = static_cast<std::size_t>(a);
            if (area == "ir" || area == "hr") {
                if (v < -32768 || v > 65535) return fail("value out of range");
                (area == "ir" ? result.input_registers : result.holding_registers)[idx] =
                    static_cast<std::uint16_t>(v & 0xFFFF);
            } else if (wide) {
                if (v < INT32_MIN || v > 0xFFFFFFFFll) return fail("value out of range");
                const auto v32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFFll));
                if (area == "ir32")
                    result.SetInput32(a, v32);
                else
                    result.SetHolding32(a, v32);
            } else if (area == "coil" || area == "di") {
                if (v != 0 && v != 1) return fail("a bit is 0 or 1");
                (area == "coil" ? result.coils : result.discrete_inputs)[idx] = static_cast<std::uint8_t>(v);
            } else {
                return fail("unknown area \"" + area + "\"");
            }
        }
    }
    map = result;
    return true;
}

bool IsRebootCommand(const ModbusRequest& request) {
    const bool write = request.function == 6 || request.function == 16;
    return write && request.address == FakeModbusDevice::kCommandRegister && !request.values.empty() &&
           request.values.front() == 0xEEEE && request.answer == ModbusRequest::Answer::Reply;
}

std::int32_t DefaultTelegramSample(int trace, std::uint32_t sample) {
    const std::uint32_t period = 100u * static_cast<std::uint32_t>(trace + 1);
    const std::uint32_t phase = sample % period;
    const std::int32_t half = static_cast<std::int32_t>(period / 2);
    const std::int32_t p = static_cast<std::int32_t>(phase);
    const std::int32_t tri = p < half ? p : static_cast<std::int32_t>(period) - p;  // 0 .. half
    return (tri - half / 2) * 100 * (trace + 1);
}

std::string FormatRequest(const ModbusRequest& r, std::chrono::steady_clock::time_point start) {
    const auto ms = std::chrono::duration<double, std::milli>(r.time - start).count();
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << ms << " ms  conn " << r.connection << "  unit " << r.unit << "  fn " << r.function << "  addr " << r.address
        << "  count " << r.count;
    if (!r.values.empty()) {
        out << "  values";
        for (std::size_t i = 0; i < r.values.size() && i < 16; ++i) out << ' ' << r.values[i];
        if (r.values.size() > 16) out << " ...";
    }
    switch (r.answer) {
        case ModbusRequest::Answer::Reply:
            break;
        case ModbusRequest::Answer::Exception:
            out << "  -> exception";
            break;
        case ModbusRequest::Answer::Silent:
            out << "  -> no answer";
            break;
        case ModbusRequest::Answer::Dropped:
            out << "  -> connection dropped";
            break;
    }
    return out.str();
}

// --- the device ---

namespace {
// The device whose thread this is (an observer may call the device back).
thread_local const void* current_device = nullptr;
}  // namespace

struct FakeModbusDevice::Impl {
    struct ExceptionRule {
        int function;
        int address;
        int code;
    };
    struct Client {
        int fd;
        int number;
    };

    Impl()
        : mapping(modbus_mapping_new(ModbusRegisterMap::kBitCount, ModbusRegisterMap::kBitCount,
                                     ModbusRegisterMap::kRegisterCount, ModbusRegisterMap::kRegisterCount)) {
        if (mapping == nullptr) throw std::bad_alloc();
    }
    ~Impl() { modbus_mapping_free(mapping); }

    // Everything below `m` is shared with the device's thread.
    mutable std::mutex m;
    mutable std::condition_variable cv;
    modbus_mapping_t* mapping;
    ModbusRegisterMap factory;
    std::array<std::uint16_t, ModbusRegisterMap::kRegisterCount> saved{};
    bool telegrams = false;
    std::uint32_t telegram_first = 0;
    std::uint32_t telegram_index = 0;
    int telegram_count = 0;
    TelegramSampleFunction sample;
    TelegramStepFunction step;
    bool silent = false;
    std::chrono::milliseconds delay{0};
    std::size_t piece_bytes = 0;
    std::chrono::milliseconds piece_gap{0};
    std::vector<ExceptionRule> exceptions;
    int drop_countdown = 0;
    struct Toggle {
        int address = -1;
        std::uint16_t values[2] = {0, 0};
        int every = 0;
        int reads = 0;
        int current = 0;
    } toggle;
    std::vector<ModbusRequest> log;
    bool logging = true;
    int accepted = 0;
    int open = 0;
    std::function<void(const ModbusRequest&)> observer;
    std::string address;
    int port = 0;
    std::string error;
    bool running = false;

    // Owned by the device's thread while it runs.
    modbus_t* server_ctx = nullptr;
    modbus_t* listen_ctx = nullptr;
    int listen_fd = -1;
    std::vector<Client> clients;
    platform::WakeEvent wake;
    platform::Worker worker;

    // Steps that the controlling thread hands to the device's thread.
    std::mutex task_m;
    std::condition_variable task_cv;
    std::deque<std::function<void()>> tasks;
    std::uint64_t tasks_done = 0;
    std::uint64_t tasks_posted = 0;

    void StoreMap(const ModbusRegisterMap& map) {
        std::copy(map.coils.begin(), map.coils.end(), mapping->tab_bits);
        std::copy(map.discrete_inputs.begin(), map.discrete_inputs.end(), mapping->tab_input_bits);
        std::copy(map.holding_registers.begin(), map.holding_registers.end(), mapping->tab_registers);
        std::copy(map.input_registers.begin(), map.input_registers.end(), mapping->tab_input_registers);
    }

    ModbusRegisterMap LoadMap() const {
        ModbusRegisterMap map;
        std::copy_n(mapping->tab_bits, map.coils.size(), map.coils.begin());
        std::copy_n(mapping->tab_input_bits, map.discrete_inputs.size(), map.discrete_inputs.begin());
        std::copy_n(mapping->tab_registers, map.holding_registers.size(), map.holding_registers.begin());
        std::copy_n(mapping->tab_input_registers, map.input_registers.size(), map.input_registers.begin());
        return map;
    }

    // Runs a step that touches the sockets on the device's thread (or here
    // when it does not run) and waits for it.
    void OnDeviceThread(std::function<void()> step) {
        if (!worker.Joinable() || current_device == this) {
            step();
            return;
        }
        std::unique_lock lock(task_m);
        tasks.push_back(std::move(step));
        const auto ticket = ++tasks_posted;
        wake.Signal();
        task_cv.wait(lock, [&] { return tasks_done >= ticket; });
    }

    void RunTasks() {
        std::unique_lock lock(task_m);
        while (!tasks.empty()) {
            auto step = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            step();
            lock.lock();
            ++tasks_done;
            task_cv.notify_all();
        }
    }

    bool Listen() {
        if (listen_fd >= 0) return true;
        std::string addr;
        int p = 0;
        {
            std::lock_guard lock(m);
            addr = address;
            p = port;
        }
        modbus_t* ctx = modbus_new_tcp(addr.c_str(), p);
        if (ctx == nullptr) {
            std::lock_guard lock(m);
            error = "bad address " + addr;
            return false;
        }
        const int fd = modbus_tcp_listen(ctx, 16);
        if (fd < 0) {
            const std::string why = std::strerror(errno);
            modbus_free(ctx);
            std::lock_guard lock(m);
            error = "cannot listen on " + addr + ":" + std::to_string(p) + ": " + why;
            return false;
        }
        listen_ctx = ctx;
        // Only accept() takes it, never select(): a bench of a thousand
        // devices in one process keeps the lower numbers for their
        // connections, which the library waits on with select().
        listen_fd = platform::KeepAboveSelectRange(fd);
        std::lock_guard lock(m);
        port = platform::SocketLocalPort(listen_fd);
        return true;
    }

    void StopListening() {
        if (listen_fd < 0) return;
        platform::CloseSocket(listen_fd);
        listen_fd = -1;
        modbus_free(listen_ctx);
        listen_ctx = nullptr;
    }

    void CloseClient(int fd) {
        auto it = std::find_if(clients.begin(), clients.end(), [fd](const Client& c) { return c.fd == fd; });
        if (it == clients.end()) return;
        platform::CloseSocket(fd);
        clients.erase(it);
        std::lock_guard lock(m);
        --open;
        cv.notify_all();
    }

    void CloseAllClients() {
        while (!clients.empty()) CloseClient(clients.back().fd);
    }

    void Accept() {
        int s = listen_fd;
        const int fd = modbus_tcp_accept(listen_ctx, &s);
        if (fd < 0) return;
        std::lock_guard lock(m);
        clients.push_back({fd, ++accepted});
        ++open;
        cv.notify_all();
    }

    static ModbusRequest Parse(const std::uint8_t* req, int length, int header) {
        ModbusRequest r;
        auto byte = [&](int i) -> int { return i < length ? req[i] : 0; };
        auto word = [&](int i) -> int { return byte(i) << 8 | byte(i + 1); };
        r.unit = byte(header - 1);
        r.function = byte(header);
        const int body = header + 1;
        switch (r.function) {
            case 1:
            case 2:
            case 3:
            case 4:
                r.address = word(body);
                r.count = word(body + 2);
                break;
            case 5:
                r.address = word(body);
                r.count = 1;
                r.values.push_back(word(body + 2) == 0xFF00 ? 1 : 0);
                break;
            case 6:
                r.address = word(body);
                r.count = 1;
                r.values.push_back(static_cast<std::uint16_t>(word(body + 2)));
                break;
            case 15:
                r.address = word(body);
                r.count = word(body + 2);
                for (int i = 0; i < r.count && body + 5 + i / 8 < length; ++i)
                    r.values.push_back(static_cast<std::uint16_t>(byte(body + 5 + i / 8) >> (i % 8) & 1));
                break;
            case 16:
                r.address = word(body);
                r.count = word(body + 2);
                for (int i = 0; i < r.count && body + 6 + 2 * i < length; ++i)
                    r.values.push_back(static_cast<std::uint16_t>(word(body + 5 + 2 * i)));
                break;
            default:
                break;
        }
        return r;
    }

    static bool Covers(const ModbusRequest& r, int address) {
        return r.address <= address && address < r.address + std::max(r.count, 1);
    }

    // With `m` held.
    void NextTelegram() {
        ++telegram_count;
        if (telegram_count == 1) {
            telegram_index = telegram_first;
        } else {
            const std::int32_t step = this->step ? this->step(telegram_count) : kSamplesPerTrace;
            telegram_index += static_cast<std::uint32_t>(step);
        }
        auto put32 = [&](int reg, std::uint32_t v) {
            mapping->tab_input_registers[reg] = static_cast<std::uint16_t>(v & 0xFFFFu);
            mapping->tab_input_registers[reg + 1] = static_cast<std::uint16_t>(v >> 16);
        };
        put32(kTelegramFirst, static_cast<std::uint32_t>(telegram_count));
        put32(kTelegramFirst + 2, kSamplesPerTrace);
        put32(kTelegramFirst + 4, telegram_index);
        for (int trace = 0; trace < 6; ++trace)
            for (int j = 0; j < kSamplesPerTrace; ++j)
                put32(kTelegramFirst + 6 + 2 * (kSamplesPerTrace * trace + j),
                      static_cast<std::uint32_t>(sample(trace, telegram_index + static_cast<std::uint32_t>(j))));
    }

    // With `m` held, after a write that covered the command register. True
    // when the device reboots.
    bool RunCommand() {
        const std::uint16_t command = mapping->tab_registers[kCommandRegister];
        if (command != kCommandSave && command != kCommandFactory && command != kCommandReboot) return false;
        mapping->tab_registers[kCommandRegister] = 0;
        auto* holding = mapping->tab_registers;
        switch (command) {
            case kCommandSave:
                std::copy_n(holding, saved.size(), saved.begin());
                return false;
            case kCommandFactory:
                std::copy(factory.holding_registers.begin(), factory.holding_registers.end(), holding);
                holding[kCommandRegister] = 0;
                return false;
            default:
                std::copy(saved.begin(), saved.end(), holding);
                holding[kCommandRegister] = 0;
                return true;
        }
    }

    void Serve(const Client& client, platform::StopToken stop) {
        std::uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
        modbus_set_socket(server_ctx, client.fd);
        const int length = modbus_receive(server_ctx, req);
        if (length < 0) {
            CloseClient(client.fd);
            return;
        }
        if (length == 0) return;
        ModbusRequest r = Parse(req, length, modbus_get_header_length(server_ctx));
        r.time = std::chrono::steady_clock::now();
        r.connection = client.number;

        int exception = 0;
        std::chrono::milliseconds wait{0};
        std::size_t piece = 0;
        std::chrono::milliseconds gap{0};
        std::vector<std::uint8_t> answer;  // sent in pieces
        {
            std::lock_guard lock(m);
            if (drop_countdown > 0 && --drop_countdown == 0) {
                r.answer = ModbusRequest::Answer::Dropped;
            } else if (silent) {
                r.answer = ModbusRequest::Answer::Silent;
            } else {
                for (const auto& rule : exceptions)
                    if (rule.function == r.function && Covers(r, rule.address)) exception = rule.code;
                if (exception != 0) r.answer = ModbusRequest::Answer::Exception;
                wait = delay;
                piece = piece_bytes;
                gap = piece_gap;
            }
        }
        // Each request is logged before the client can see its effect (the
        // answer, or the end of the connection).
        std::function<void(const ModbusRequest&)> notify;
        // A reboot's observer runs before the answer, so that what the reboot
        // does elsewhere (a device that restarts in the discovery fake) is in
        // place before the client can act on the reply.
        const bool early = IsRebootCommand(r);
        auto log_request = [&] {
            if (logging) log.push_back(r);
            if (!early) notify = observer;
            cv.notify_all();
        };
        if (r.answer == ModbusRequest::Answer::Dropped || r.answer == ModbusRequest::Answer::Silent) {
            {
                std::lock_guard lock(m);
                log_request();
            }
            if (r.answer == ModbusRequest::Answer::Dropped) CloseClient(client.fd);
            if (notify) notify(r);
            return;
        }
        if (wait.count() > 0 && !platform::SleepFor(stop, wait)) return;
        if (early) {
            std::function<void(const ModbusRequest&)> first;
            {
                std::lock_guard lock(m);
                first = observer;
            }
            if (first) first(r);
        }

        bool reboot = false;
        {
            std::lock_guard lock(m);
            modbus_set_socket(server_ctx, client.fd);
            if (r.answer == ModbusRequest::Answer::Exception) {
                log_request();
                modbus_reply_exception(server_ctx, req, static_cast<unsigned>(exception));
            } else {
                if (r.function == 4 && telegrams && Covers(r, kTelegramFirst) && r.count > 0) NextTelegram();
                if (r.function == 4 && toggle.every > 0 && Covers(r, toggle.address) &&
                    ++toggle.reads >= toggle.every) {
                    toggle.reads = 0;
                    toggle.current ^= 1;
                    mapping->tab_input_registers[toggle.address] = toggle.values[toggle.current];
                }
                log_request();
                if (piece > 0) {
                    answer = RegisterReadAnswer(req, length,
                                                r.function == 3 ? mapping->tab_registers : mapping->tab_input_registers,
                                                ModbusRegisterMap::kRegisterCount);
                }
                if (answer.empty()) modbus_reply(server_ctx, req, length, mapping);
                if ((r.function == 6 || r.function == 16) && Covers(r, kCommandRegister)) reboot = RunCommand();
            }
        }
        for (std::size_t sent = 0; sent < answer.size(); sent += piece) {
            if (sent > 0 && !platform::SleepFor(stop, gap)) return;
            const std::size_t n = std::min(piece, answer.size() - sent);
            if (platform::SendBytes(client.fd, std::span(answer).subspan(sent, n), 1000) < 0) break;
        }
        if (reboot) CloseAllClients();
        if (notify) notify(r);
    }

    void Loop(platform::StopToken stop) {
        current_device = this;
        std::vector<int> fds;
        std::vector<std::uint8_t> ready;
        std::vector<Client> serve;
        while (!stop.stop_requested()) {
            RunTasks();
            fds.assign({wake.Fd(), listen_fd});
            for (const auto& c : clients) fds.push_back(c.fd);
            ready.assign(fds.size(), 0);
            // The time limit is only a safety net: the wake event ends the wait.
            if (platform::WaitReadable(fds, ready, 200) <= 0) continue;
            if (ready[0]) wake.Clear();
            if (stop.stop_requested()) break;
            if (ready[1] && listen_fd >= 0) Accept();
            serve.clear();
            for (std::size_t i = 2; i < fds.size(); ++i)
                if (ready[i]) serve.push_back(clients[i - 2]);
            for (const auto& c : serve) {
                // A reboot or drop may have closed it meanwhile.
                const bool still_open =
                    std::any_of(clients.begin(), clients.end(), [&](const Client& o) { return o.number == c.number; });
                if (still_open) Serve(c, stop);
                if (stop.stop_requested()) break;
            }
        }
        RunTasks();
    }
};

FakeModbusDevice::FakeModbusDevice(const ModbusRegisterMap& map) : impl_(std::make_unique<Impl>()) {
    SetRegisterMap(map);
}

FakeModbusDevice::~FakeModbusDevice() { Stop(); }

namespace {
// Four decimal numbers 0 to 255 with dots (the library would take anything
// else as the broadcast address).
bool IsDottedQuad(std::string_view text) {
    int parts = 0;
    while (parts < 4) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        const auto used = static_cast<std::size_t>(end - text.data());
        if (ec != std::errc() || used == 0 || used > 3 || value > 255) return false;
        text.remove_prefix(used);
        if (++parts < 4) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty();
}
}  // namespace

bool FakeModbusDevice::Start(const std::string& address, int port) {
    Stop();
    if (!IsDottedQuad(address) || port < 0 || port > 65535) {
        std::lock_guard lock(impl_->m);
        impl_->error = "bad address " + address + ":" + std::to_string(port);
        return false;
    }
    {
        std::lock_guard lock(impl_->m);
        impl_->address = address;
        impl_->port = port;
        impl_->error.clear();
    }
    if (!impl_->wake.Valid()) {
        std::lock_guard lock(impl_->m);
        impl_->error = "no wake event";
        return false;
    }
    impl_->server_ctx = modbus_new_tcp(address.c_str(), port);
    if (impl_->server_ctx == nullptr) {
        std::lock_guard lock(impl_->m);
        impl_->error = "bad address " + address;
        return false;
    }
    if (!impl_->Listen()) {
        modbus_free(impl_->server_ctx);
        impl_->server_ctx = nullptr;
        return false;
    }
    {
        std::lock_guard lock(impl_->m);
        impl_->running = true;
    }
    impl_->worker.Start([this](platform::StopToken stop) { impl_->Loop(stop); });
    return true;
}

void FakeModbusDevice::Stop() {
    if (impl_->worker.Joinable()) {
        impl_->worker.RequestStop();
        impl_->wake.Signal();
        impl_->worker.Join();
    }
    impl_->CloseAllClients();
    impl_->StopListening();
    if (impl_->server_ctx != nullptr) {
        modbus_free(impl_->server_ctx);
        impl_->server_ctx = nullptr;
    }
    std::lock_guard lock(impl_->m);
    impl_->running = false;
}

bool FakeModbusDevice::Running() const {
    std::lock_guard lock(impl_->m);
    return impl_->running;
}

std::string FakeModbusDevice::Address() const {
    std::lock_guard lock(impl_->m);
    return impl_->address;
}

int FakeModbusDevice::Port() const {
    std::lock_guard lock(impl_->m);
    return impl_->port;
}

std::string FakeModbusDevice::ErrorText() const {
    std::lock_guard lock(impl_->m);
    return impl_->error;
}

void FakeModbusDevice::SetRegisterMap(const ModbusRegisterMap& map) {
    std::lock_guard lock(impl_->m);
    impl_->StoreMap(map);
    impl_->factory = map;
    impl_->saved = map.holding_registers;
}

ModbusRegisterMap FakeModbusDevice::Registers() const {
    std::lock_guard lock(impl_->m);
    return impl_->LoadMap();
}

ModbusRegisterMap FakeModbusDevice::FactoryRegisters() const {
    std::lock_guard lock(impl_->m);
    return impl_->factory;
}

std::array<std::uint16_t, ModbusRegisterMap::kRegisterCount> FakeModbusDevice::SavedHoldingRegisters() const {
    std::lock_guard lock(impl_->m);
    return impl_->saved;
}

namespace {
template <class T>
T& Cell(T* area, int address, int size) {
    if (address < 0 || address >= size) throw std::out_of_range("fake device address");
    return area[address];
}
constexpr int kRegs = ModbusRegisterMap::kRegisterCount;
constexpr int kBits = ModbusRegisterMap::kBitCount;
}  // namespace

void FakeModbusDevice::SetInputRegister(int address, std::uint16_t value) {
    std::lock_guard lock(impl_->m);
    Cell(impl_->mapping->tab_input_registers, address, kRegs) = value;
}

void FakeModbusDevice::SetHoldingRegister(int address, std::uint16_t value) {
    std::lock_guard lock(impl_->m);
    Cell(impl_->mapping->tab_registers, address, kRegs) = value;
}

void FakeModbusDevice::SetCoil(int address, bool on) {
    std::lock_guard lock(impl_->m);
    Cell(impl_->mapping->tab_bits, address, kBits) = on ? 1 : 0;
}

void FakeModbusDevice::SetDiscreteInput(int address, bool on) {
    std::lock_guard lock(impl_->m);
    Cell(impl_->mapping->tab_input_bits, address, kBits) = on ? 1 : 0;
}

std::uint16_t FakeModbusDevice::InputRegister(int address) const {
    std::lock_guard lock(impl_->m);
    return Cell(impl_->mapping->tab_input_registers, address, kRegs);
}

std::uint16_t FakeModbusDevice::HoldingRegister(int address) const {
    std::lock_guard lock(impl_->m);
    return Cell(impl_->mapping->tab_registers, address, kRegs);
}

bool FakeModbusDevice::Coil(int address) const {
    std::lock_guard lock(impl_->m);
    return Cell(impl_->mapping->tab_bits, address, kBits) != 0;
}

bool FakeModbusDevice::DiscreteInput(int address) const {
    std::lock_guard lock(impl_->m);
    return Cell(impl_->mapping->tab_input_bits, address, kBits) != 0;
}

void FakeModbusDevice::EnableTelegrams(std::uint32_t first_index, TelegramSampleFunction samples) {
    std::lock_guard lock(impl_->m);
    impl_->telegrams = true;
    impl_->telegram_first = first_index;
    impl_->telegram_index = 0;
    impl_->telegram_count = 0;
    impl_->sample = samples ? std::move(samples) : TelegramSampleFunction(DefaultTelegramSample);
}

void FakeModbusDevice::SetTelegramSteps(TelegramStepFunction steps) {
    std::lock_guard lock(impl_->m);
    impl_->step = std::move(steps);
}

void FakeModbusDevice::DisableTelegrams() {
    std::lock_guard lock(impl_->m);
    impl_->telegrams = false;
}

std::uint32_t FakeModbusDevice::TelegramIndex() const {
    std::lock_guard lock(impl_->m);
    return impl_->telegram_index;
}

int FakeModbusDevice::TelegramCount() const {
    std::lock_guard lock(impl_->m);
    return impl_->telegram_count;
}

void FakeModbusDevice::RefuseConnections() {
    impl_->OnDeviceThread([this] { impl_->StopListening(); });
}

bool FakeModbusDevice::AcceptConnections() {
    bool ok = false;
    impl_->OnDeviceThread([&] { ok = impl_->Listen(); });
    return ok;
}

void FakeModbusDevice::DropConnections() {
    impl_->OnDeviceThread([this] { impl_->CloseAllClients(); });
}

void FakeModbusDevice::PowerOff() {
    impl_->OnDeviceThread([this] {
        impl_->StopListening();
        impl_->CloseAllClients();
    });
}

bool FakeModbusDevice::PowerOn() { return AcceptConnections(); }

void FakeModbusDevice::SetSilent(bool silent) {
    std::lock_guard lock(impl_->m);
    impl_->silent = silent;
}

void FakeModbusDevice::SetReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(impl_->m);
    impl_->delay = delay;
}

void FakeModbusDevice::SetAnswerPieces(std::size_t bytes, std::chrono::milliseconds gap) {
    std::lock_guard lock(impl_->m);
    impl_->piece_bytes = bytes;
    impl_->piece_gap = gap;
}

void FakeModbusDevice::AddExceptionReply(int function, int address, int code) {
    std::lock_guard lock(impl_->m);
    impl_->exceptions.push_back({function, address, code});
}

void FakeModbusDevice::ToggleInputRegister(int address, std::uint16_t first, std::uint16_t second, int every) {
    if (address < 0 || address >= ModbusRegisterMap::kRegisterCount) throw std::out_of_range("register address");
    std::lock_guard lock(impl_->m);
    auto& t = impl_->toggle;
    t.address = address;
    t.values[0] = first;
    t.values[1] = second;
    t.every = every;
    t.reads = 0;
    t.current = 0;
    impl_->mapping->tab_input_registers[address] = first;
}

void FakeModbusDevice::ClearExceptionReplies() {
    std::lock_guard lock(impl_->m);
    impl_->exceptions.clear();
}

void FakeModbusDevice::DropConnectionAtRequest(int n) {
    std::lock_guard lock(impl_->m);
    impl_->drop_countdown = std::max(n, 0);
}

std::vector<ModbusRequest> FakeModbusDevice::Requests() const {
    std::lock_guard lock(impl_->m);
    return impl_->log;
}

void FakeModbusDevice::ClearRequests() {
    std::lock_guard lock(impl_->m);
    impl_->log.clear();
}

std::size_t FakeModbusDevice::RequestCount() const {
    std::lock_guard lock(impl_->m);
    return impl_->log.size();
}

void FakeModbusDevice::SetLogging(bool on) {
    std::lock_guard lock(impl_->m);
    impl_->logging = on;
}

bool FakeModbusDevice::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->m);
    return impl_->cv.wait_for(lock, timeout, [&] { return impl_->log.size() >= count; });
}

int FakeModbusDevice::AcceptedConnections() const {
    std::lock_guard lock(impl_->m);
    return impl_->accepted;
}

int FakeModbusDevice::OpenConnections() const {
    std::lock_guard lock(impl_->m);
    return impl_->open;
}

bool FakeModbusDevice::WaitForAccepted(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->m);
    return impl_->cv.wait_for(lock, timeout, [&] { return impl_->accepted >= count; });
}

void FakeModbusDevice::SetObserver(std::function<void(const ModbusRequest&)> observer) {
    std::lock_guard lock(impl_->m);
    impl_->observer = std::move(observer);
}

}  // namespace fakes
