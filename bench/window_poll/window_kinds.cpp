#include "bench/window_poll/window_kinds.h"

#include "device/windows/motor/motor_registers.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "device/windows/io16/talos_gra_one_dialog.h"
#include "platform/worker.h"

#include <array>
#include <modbus/modbus.h>

namespace window_poll {

namespace {

using namespace std::chrono_literals;

// A mixed-up 16-bit pattern per change, so that both bytes of every group
// differ from one cycle to the next.
std::uint16_t Pattern(std::uint32_t n, std::uint32_t salt) {
    return static_cast<std::uint16_t>((n * 0x9E37u + salt) ^ (n >> 3));
}

// The 16/16 window's cycle: status block, outputs while the device accepts
// commands, outputs read back, inputs read (the cycle's result), 1 ms.
PlainCycle Io16PlainCycle() {
    struct State {
        bool seeded = false;
        std::array<std::uint8_t, 16> outputs{};
    };
    auto state = std::make_shared<State>();
    return [state](modbus_t* ctx, platform::StopToken stop) {
        std::array<std::uint16_t, 12> status{};
        std::array<std::uint8_t, 16> coils{};
        std::array<std::uint8_t, 16> inputs{};
        if (!state->seeded) {
            // Like the window: write back what the device reported.
            if (modbus_read_bits(ctx, 0, 16, state->outputs.data()) == -1) return -1;
            state->seeded = true;
        }
        modbus_read_input_registers(ctx, 500, 12, status.data());
        if (static_cast<std::int16_t>(status[5]) == 0) modbus_write_bits(ctx, 0, 16, state->outputs.data());
        modbus_read_bits(ctx, 0, 16, coils.data());
        const int result = modbus_read_input_bits(ctx, 0, 16, inputs.data());
        platform::SleepFor(stop, 1ms);
        return result;
    };
}

WindowKind Io16Kind() {
    WindowKind kind;
    kind.name = "16/16 window";
    kind.model = fakes::FakeModel::Io16;
    kind.info.device_type = "TALOS_GRA_ONE_A";
    kind.info.firmware_version = "1.0.3";
    kind.info.mac = "00:1A:2B:3C:4D:5E";
    kind.info.language_index = Language::Chinese;
    kind.port = 50002;
    kind.timer_periods = {10};
    kind.parameters_first = 50;
    kind.parameters_last = 199;
    kind.make_window = [](const ConnectionInfo& info) -> std::unique_ptr<device::DebugWindowFrame> {
        return std::make_unique<TALOSGRAONE_DIALOG>(info);
    };
    kind.make_plain_cycle = Io16PlainCycle;
    // The input read ends every cycle.
    kind.marks_cycle = [](const fakes::ModbusRequest& r) { return r.function == 2; };
    // After the output write, so that the reads of the same cycle see the
    // change and the next write does not undo it before it is read.
    kind.change_after = [](const fakes::ModbusRequest& r) { return r.function == 15; };
    kind.change = [](fakes::FakeModbusDevice& device, const fakes::ModbusRequest&, std::uint32_t n) {
        const std::uint16_t inputs = Pattern(n, 0x1234);
        const std::uint16_t outputs = Pattern(n, 0x4321);
        for (int k = 0; k < 16; ++k) {
            device.SetDiscreteInput(k, (inputs >> k) & 1u);
            device.SetCoil(k, (outputs >> k) & 1u);
        }
        device.SetInputRegister(500, static_cast<std::uint16_t>(20 + n % 60));
        device.SetInputRegister(501, static_cast<std::uint16_t>(n >> 16));
        device.SetInputRegister(502, static_cast<std::uint16_t>(n));
    };
    return kind;
}

namespace motor = device::motor;

// The motor-driver window's cycle: status block, the holding block written
// while the device accepts commands (read back otherwise), the input
// telegram read (the cycle's result); then 1 ms.
PlainCycle MotorPlainCycle() {
    struct State {
        bool seeded = false;
        std::array<std::uint16_t, motor::kBlockCount> block{};
    };
    auto state = std::make_shared<State>();
    return [state](modbus_t* ctx, platform::StopToken stop) {
        std::array<std::uint16_t, 12> status{};
        std::array<std::uint16_t, motor::kProcessInputCount> inputs{};
        if (!state->seeded) {
            // Like the window: write back what the device holds.
            if (modbus_read_registers(ctx, motor::kBlockFirst, motor::kBlockCount, state->block.data()) == -1)
                return -1;
            state->seeded = true;
        }
        modbus_read_input_registers(ctx, 500, 12, status.data());
        if (static_cast<std::int16_t>(status[5]) == 0) {
            modbus_write_registers(ctx, motor::kBlockFirst, motor::kBlockCount, state->block.data());
        } else {
            modbus_read_registers(ctx, motor::kBlockFirst, motor::kBlockCount, state->block.data());
        }
        const int result = modbus_read_input_registers(ctx, 0, motor::kProcessInputCount, inputs.data());
        platform::SleepFor(stop, 1ms);
        return result;
    };
}

WindowKind MotorKind() {
    WindowKind kind;
    kind.name = "motor-driver window";
    kind.model = fakes::FakeModel::MotorDriver;
    kind.info.device_type = "VOR_K";
    kind.info.firmware_version = "1.0.3";  // port 50002
    kind.info.motor_sub_model = 1;         // first family, table type 4
    kind.info.mac = "00:1A:2B:3C:4D:60";
    kind.info.language_index = Language::English;
    kind.port = 50002;
    kind.timer_periods = {100, 100};
    kind.parameters_first = motor::kBlockFirst + motor::kBlockCount;
    kind.parameters_last = 498;
    kind.make_window = [](const ConnectionInfo& info) -> std::unique_ptr<device::DebugWindowFrame> {
        return std::make_unique<VOR_SERIES_DIALOG>(info);
    };
    kind.make_plain_cycle = MotorPlainCycle;
    // The input telegram read ends every cycle.
    kind.marks_cycle = [](const fakes::ModbusRequest& r) { return r.function == 4 && r.address == 0; };
    // After the block write, so that the telegram read of the same cycle
    // sees the change.
    kind.change_after = [](const fakes::ModbusRequest& r) { return r.function == 16 && r.address == 0; };
    kind.change = [](fakes::FakeModbusDevice& device, const fakes::ModbusRequest&, std::uint32_t n) {
        auto set32 = [&](int address, std::uint32_t value) {
            device.SetInputRegister(address, static_cast<std::uint16_t>(value >> 16));
            device.SetInputRegister(address + 1, static_cast<std::uint16_t>(value));
        };
        set32(motor::kActualPosition, 5000 + n);
        set32(motor::kActualVelocity, n * 7);
        set32(motor::kActualLoad, n % 100);
        set32(motor::kFollowingError, n % 9);
        set32(motor::kDriveStatusWord, static_cast<std::uint32_t>(Pattern(n, 0x0F0F)) << 8 | Pattern(n, 0x3C3C));
        device.SetInputRegister(motor::kHomingRegister, static_cast<std::uint16_t>(n % 8));
        device.SetInputRegister(500, static_cast<std::uint16_t>(20 + n % 60));
        set32(501, n);
        set32(motor::kDcBusVoltage, 24000 + n % 1000);
        set32(motor::kDriverTemperature, 30 + n % 50);
    };
    return kind;
}

}  // namespace

std::vector<WindowKind> WindowKinds() { return {Io16Kind(), MotorKind()}; }

}  // namespace window_poll
