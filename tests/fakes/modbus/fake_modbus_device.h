#pragma once

// A fake field device that speaks Modbus TCP through libmodbus's server side.
//
// It listens on the address and port it is given (port 0: a free port, see
// Port()), answers any unit id, and serves functions 1, 2, 3, 4, 5, 6, 15 and
// 16 on coils and discrete inputs 0 to 15 and input and holding registers 0 to
// 511; other addresses get the library's exception reply. It serves several
// connections at once on its own thread, which Stop() (or the destructor)
// ends and joins.
//
// Like a real device it acts on the command register (holding register 499):
// 0x5555 keeps a copy of the holding registers (the non-volatile copy),
// 0xAAAA restores the factory values, 0xEEEE drops every connection and
// comes back with the kept copy; the register reads 0 once the command is
// done. Input registers 100 to 405 can carry
// waveform telegrams whose running sample index advances by 25 per telegram.
//
// Tests script faults (refused connections, silence, exception replies,
// dropped connections, delays) and read the log of every request. Register
// access and the log are safe from any thread; Start, Stop and the fault
// calls that change connections come from one controlling thread at a time.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/link/device_registers.h"

namespace fakes {

struct ModbusRegisterMap {
    static constexpr int kRegisterCount = 512;
    static constexpr int kBitCount = 16;
    std::array<std::uint16_t, kRegisterCount> input_registers{};
    std::array<std::uint16_t, kRegisterCount> holding_registers{};
    std::array<std::uint8_t, kBitCount> coils{};
    std::array<std::uint8_t, kBitCount> discrete_inputs{};

    // 32-bit values, high half in the lower-numbered register.
    void SetInput32(int address, std::int32_t value);
    void SetHolding32(int address, std::int32_t value);
};

// The device families that have a debug window.
enum class FakeModel { Io16, MixedIo, Encoder, MotorDriver };

// Factory values of a model: the status block (temperature, power-on count,
// control-source word 0) and a few plausible process values.
ModbusRegisterMap ModelRegisterMap(FakeModel model);
// "io16", "mixed", "encoder", "motor".
std::optional<FakeModel> ModelByName(std::string_view name);
// Whether the model sends waveform telegrams.
bool ModelHasTelegrams(FakeModel model);

// Reads register values in text form into `map` (values not named stay):
//   # comment
//   ir 500 36            input registers from 500 on, one value each
//   hr 10 1 2 3          holding registers 10, 11, 12
//   coil 0 1 0 1         coils
//   di 3 1               discrete inputs
//   ir32 501 70000       a 32-bit value, high half first (also hr32)
// Numbers are decimal, or hexadecimal with 0x; negative values are taken as
// two's complement. False with a message naming the line on any error.
bool ParseRegisterMap(std::istream& in, ModbusRegisterMap& map, std::string& error);

// One request that reached the device.
struct ModbusRequest {
    enum class Answer { Reply, Exception, Silent, Dropped };
    std::chrono::steady_clock::time_point time;  // when it was read
    int connection = 0;                          // 1 for the first accepted connection, and so on
    int unit = 0;
    int function = 0;
    int address = 0;
    int count = 0;
    std::vector<std::uint16_t> values;  // registers or coil states written
    Answer answer = Answer::Reply;
};

// Whether the request is the parameter page's reboot command (0xEEEE into
// the command register).
bool IsRebootCommand(const ModbusRequest& request);

// Value of telegram sample `sample` (running 1 ms count) of trace 0 to 5.
using TelegramSampleFunction = std::function<std::int32_t(int trace, std::uint32_t sample)>;
// The default: a triangle wave per trace, each with its own period and height.
std::int32_t DefaultTelegramSample(int trace, std::uint32_t sample);
// Step of the running index from telegram n - 1 to telegram n (n counts the
// telegrams since EnableTelegrams, the first being 1).
using TelegramStepFunction = std::function<std::int32_t(int telegram)>;

class FakeModbusDevice {
public:
    static constexpr int kCommandRegister = 499;
    static constexpr std::uint16_t kCommandSave = 0x5555;
    static constexpr std::uint16_t kCommandFactory = 0xAAAA;
    static constexpr std::uint16_t kCommandReboot = 0xEEEE;
    static constexpr int kTelegramFirst = device::registers::kTelegramFirst;
    static constexpr int kTelegramLast = device::registers::kTelegramLast;
    static constexpr int kSamplesPerTrace = 25;

    explicit FakeModbusDevice(const ModbusRegisterMap& map = {});
    ~FakeModbusDevice();
    FakeModbusDevice(const FakeModbusDevice&) = delete;
    FakeModbusDevice& operator=(const FakeModbusDevice&) = delete;

    // Starts listening and serving. False, with ErrorText(), when the address
    // cannot be bound.
    bool Start(const std::string& address = "127.0.0.1", int port = 0);
    // Closes every socket and joins the thread; harmless when not running.
    void Stop();
    bool Running() const;
    std::string Address() const;
    int Port() const;
    std::string ErrorText() const;

    // Register values, settable while running. A new map also becomes the
    // factory values and the kept copy.
    void SetRegisterMap(const ModbusRegisterMap& map);
    ModbusRegisterMap Registers() const;
    ModbusRegisterMap FactoryRegisters() const;
    // The holding registers that the save command keeps (the factory values
    // at first).
    std::array<std::uint16_t, ModbusRegisterMap::kRegisterCount> SavedHoldingRegisters() const;
    void SetInputRegister(int address, std::uint16_t value);
    void SetHoldingRegister(int address, std::uint16_t value);
    void SetCoil(int address, bool on);
    void SetDiscreteInput(int address, bool on);
    std::uint16_t InputRegister(int address) const;
    std::uint16_t HoldingRegister(int address) const;
    bool Coil(int address) const;
    bool DiscreteInput(int address) const;

    // Waveform telegrams in input registers 100 to 405: each read of input
    // registers that begins at or before 100 and covers it brings a new
    // telegram; its running index starts at `first_index` and advances by 25.
    // Header word 0 counts the telegrams, word 1 is 25, word 2 the index; each
    // 32-bit word has its low half in the lower-numbered register. The sample
    // function runs on the device's thread and must not call the device.
    void EnableTelegrams(std::uint32_t first_index = 0, TelegramSampleFunction samples = DefaultTelegramSample);
    void DisableTelegrams();
    // The running index moves by `steps` instead of 25 (nullptr: 25 again),
    // like a device that sends a telegram again, goes back or skips some.
    // The function runs on the device's thread and must not call the device.
    void SetTelegramSteps(TelegramStepFunction steps);
    // Index of the last telegram put into the registers (0 when none).
    std::uint32_t TelegramIndex() const;
    int TelegramCount() const;

    // --- scripted faults ---
    // Stops listening, so that connects are refused; open connections stay.
    void RefuseConnections();
    // Listens again on the same address and port. False when it cannot.
    bool AcceptConnections();
    // Closes every open connection now.
    void DropConnections();
    // Refuses connections and drops the open ones: the device is gone.
    void PowerOff();
    // Back on the same port.
    bool PowerOn();
    // Accepts connections and reads requests but answers none.
    void SetSilent(bool silent);
    // Waits this long before each answer.
    void SetReplyDelay(std::chrono::milliseconds delay);
    // Answers to register reads leave in pieces of `bytes` bytes, `gap`
    // apart, as over a lossy network; 0 bytes: whole answers again.
    void SetAnswerPieces(std::size_t bytes, std::chrono::milliseconds gap);
    // A request of `function` whose range covers `address` gets an exception
    // reply with `code` (2: illegal data address).
    void AddExceptionReply(int function, int address, int code = 2);
    void ClearExceptionReplies();
    // The n-th request from now (1: the next one) closes its connection
    // unanswered; 0 cancels.
    void DropConnectionAtRequest(int n);
    // Input register `address` takes `first` now and switches between
    // `first` and `second` after every `every` reads that cover it (the
    // read that makes the switch already sees the new value), like a
    // control-source word that another master keeps taking and giving
    // back. `every` 0 stops the switching and leaves the value.
    void ToggleInputRegister(int address, std::uint16_t first, std::uint16_t second, int every);

    // --- log ---
    std::vector<ModbusRequest> Requests() const;
    void ClearRequests();
    std::size_t RequestCount() const;
    // Keeping the log can be switched off for long runs.
    void SetLogging(bool on);
    // Waits until at least `count` requests are logged.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Connections accepted so far, and those still open.
    int AcceptedConnections() const;
    int OpenConnections() const;
    bool WaitForAccepted(int count, std::chrono::milliseconds timeout) const;
    // Called on the device's thread after each request is handled.
    void SetObserver(std::function<void(const ModbusRequest&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Text of one request for a person: time since `start`, connection, unit,
// function, address, count, values and answer.
std::string FormatRequest(const ModbusRequest& request, std::chrono::steady_clock::time_point start);

}  // namespace fakes
