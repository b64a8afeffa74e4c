// The fake device against plain libmodbus clients.

#include "tests/fakes/modbus/fake_modbus_device.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <sstream>

using namespace std::chrono_literals;
using fakes::FakeModbusDevice;
using fakes::ModbusRequest;

namespace {

// A libmodbus client connection to the fake.
class Client {
public:
    explicit Client(int port, std::chrono::milliseconds timeout = 500ms) : ctx_(modbus_new_tcp("127.0.0.1", port)) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
        modbus_set_response_timeout(ctx_, static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000));
        connected_ = modbus_connect(ctx_) == 0;
    }
    ~Client() {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    bool Connected() const { return connected_; }
    modbus_t* operator*() const { return ctx_; }

private:
    modbus_t* ctx_;
    bool connected_ = false;
};

class FakeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        map_ = fakes::ModelRegisterMap(fakes::FakeModel::Io16);
        for (int a = 0; a < 512; ++a) {
            map_.input_registers[static_cast<size_t>(a)] = static_cast<uint16_t>(a);
            map_.holding_registers[static_cast<size_t>(a)] = static_cast<uint16_t>(10000 + a);
        }
        device_.SetRegisterMap(map_);
        ASSERT_TRUE(device_.Start()) << device_.ErrorText();
        ASSERT_GT(device_.Port(), 0);
    }

    fakes::ModbusRegisterMap map_;
    FakeModbusDevice device_;
};

TEST_F(FakeDevice, ServesEveryFunctionOnItsAreasAndLogsEachRequest) {
    Client c(device_.Port());
    ASSERT_TRUE(c.Connected());
    const auto t0 = std::chrono::steady_clock::now();

    uint16_t regs[12];
    ASSERT_EQ(modbus_read_input_registers(*c, 500, 12, regs), 12);
    EXPECT_EQ(regs[0], 500);
    EXPECT_EQ(regs[11], 511);
    ASSERT_EQ(modbus_read_registers(*c, 0, 3, regs), 3);
    EXPECT_EQ(regs[2], 10002);

    uint8_t bits[16];
    ASSERT_EQ(modbus_read_input_bits(*c, 0, 16, bits), 16);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[1], 0);
    const uint8_t outputs[4] = {1, 0, 1, 1};
    ASSERT_EQ(modbus_write_bits(*c, 12, 4, outputs), 4);
    ASSERT_EQ(modbus_read_bits(*c, 12, 4, bits), 4);
    EXPECT_EQ(bits[3], 1);
    EXPECT_TRUE(device_.Coil(14));
    EXPECT_FALSE(device_.Coil(13));

    const uint16_t values[2] = {1, 4464};
    ASSERT_EQ(modbus_write_registers(*c, 20, 2, values), 2);
    EXPECT_EQ(device_.HoldingRegister(21), 4464);
    ASSERT_EQ(modbus_write_register(*c, 30, 77), 1);
    ASSERT_EQ(modbus_write_bit(*c, 0, 1), 1);

    // Any unit id is answered; the client's default for TCP is 0xFF.
    modbus_set_slave(*c, 17);
    ASSERT_EQ(modbus_read_input_registers(*c, 0, 1, regs), 1);

    const auto log = device_.Requests();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[0].function, 4);
    EXPECT_EQ(log[0].address, 500);
    EXPECT_EQ(log[0].count, 12);
    EXPECT_EQ(log[0].unit, 0xFF);
    EXPECT_EQ(log[0].connection, 1);
    EXPECT_EQ(log[3].function, 15);
    EXPECT_EQ(log[3].values, (std::vector<uint16_t>{1, 0, 1, 1}));
    EXPECT_EQ(log[5].function, 16);
    EXPECT_EQ(log[5].values, (std::vector<uint16_t>{1, 4464}));
    EXPECT_EQ(log[6].values, (std::vector<uint16_t>{77}));
    EXPECT_EQ(log[8].unit, 17);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].answer, ModbusRequest::Answer::Reply);
        EXPECT_GE(log[i].time, i == 0 ? t0 : log[i - 1].time);
    }
}

TEST_F(FakeDevice, AddressesOutsideItsAreasGetAnExceptionReply) {
    Client c(device_.Port());
    uint16_t regs[4];
    uint8_t bits[4];
    EXPECT_EQ(modbus_read_input_registers(*c, 510, 4, regs), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_read_registers(*c, 512, 1, regs), -1);
    EXPECT_EQ(modbus_read_bits(*c, 14, 4, bits), -1);
    EXPECT_EQ(modbus_read_input_bits(*c, 16, 1, bits), -1);
    // The connection stays usable.
    EXPECT_EQ(modbus_read_input_registers(*c, 508, 4, regs), 4);
}

TEST_F(FakeDevice, RegistersSetWhileRunningAreServedAtOnce) {
    Client c(device_.Port());
    uint16_t v = 0;
    device_.SetInputRegister(505, 1);
    ASSERT_EQ(modbus_read_input_registers(*c, 505, 1, &v), 1);
    EXPECT_EQ(v, 1);
    device_.SetInputRegister(505, 0);
    ASSERT_EQ(modbus_read_input_registers(*c, 505, 1, &v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_THROW(device_.SetInputRegister(512, 1), std::out_of_range);
}

TEST_F(FakeDevice, ToggledRegisterSwitchesAfterEveryNthReadThatCoversIt) {
    Client c(device_.Port());
    device_.ToggleInputRegister(505, 0, 1, 3);
    EXPECT_EQ(device_.InputRegister(505), 0);
    std::vector<int> seen;
    uint16_t block[12] = {};
    uint16_t other = 0;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(modbus_read_input_registers(*c, 500, 12, block), 12);
        seen.push_back(block[5]);
        // Reads that do not cover the register do not count.
        ASSERT_EQ(modbus_read_input_registers(*c, 0, 1, &other), 1);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 0, 0}));
    device_.ToggleInputRegister(505, 7, 8, 0);
    ASSERT_EQ(modbus_read_input_registers(*c, 505, 1, &other), 1);
    EXPECT_EQ(other, 7);
    ASSERT_EQ(modbus_read_input_registers(*c, 505, 1, &other), 1);
    EXPECT_EQ(other, 7);
}

TEST_F(FakeDevice, CommandRegisterSavesRestoresFactoryValuesAndReboots) {
    Client c(device_.Port());
    auto write = [&](int a, uint16_t v) { return modbus_write_registers(*c, a, 1, &v); };
    uint16_t v = 0;

    ASSERT_EQ(write(10, 7), 1);
    ASSERT_EQ(write(FakeModbusDevice::kCommandRegister, FakeModbusDevice::kCommandSave), 1);
    EXPECT_EQ(device_.SavedHoldingRegisters()[10], 7);
    EXPECT_EQ(device_.HoldingRegister(FakeModbusDevice::kCommandRegister), 0);

    ASSERT_EQ(write(10, 9), 1);
    ASSERT_EQ(write(11, 9), 1);
    ASSERT_EQ(write(FakeModbusDevice::kCommandRegister, FakeModbusDevice::kCommandFactory), 1);
    EXPECT_EQ(device_.HoldingRegister(10), 10010);
    EXPECT_EQ(device_.HoldingRegister(11), 10011);

    ASSERT_EQ(write(10, 9), 1);
    // The reboot is answered, then the connection goes and the device comes
    // back with the kept copy.
    ASSERT_EQ(write(FakeModbusDevice::kCommandRegister, FakeModbusDevice::kCommandReboot), 1);
    EXPECT_EQ(modbus_read_registers(*c, 10, 1, &v), -1);
    Client again(device_.Port());
    ASSERT_TRUE(again.Connected());
    ASSERT_EQ(modbus_read_registers(*again, 10, 1, &v), 1);
    EXPECT_EQ(v, 7);
}

TEST_F(FakeDevice, TelegramIndexAdvancesBy25PerTelegram) {
    device_.EnableTelegrams(1000, [](int trace, uint32_t sample) {
        return static_cast<int32_t>(sample) * (trace % 2 == 0 ? 1 : -1) + trace * 100000;
    });
    Client c(device_.Port());
    uint16_t regs[306];
    auto word = [&](int reg) {  // low half in the lower-numbered register
        return static_cast<uint32_t>(regs[reg - 100]) | static_cast<uint32_t>(regs[reg - 99]) << 16;
    };
    for (uint32_t telegram = 0; telegram < 3; ++telegram) {
        ASSERT_EQ(modbus_read_input_registers(*c, 100, 100, regs), 100);
        ASSERT_EQ(modbus_read_input_registers(*c, 200, 100, regs + 100), 100);
        ASSERT_EQ(modbus_read_input_registers(*c, 300, 106, regs + 200), 106);
        const uint32_t index = 1000 + 25 * telegram;
        EXPECT_EQ(word(104), index);
        EXPECT_EQ(word(100), telegram + 1);
        EXPECT_EQ(word(102), 25u);
        EXPECT_EQ(static_cast<int32_t>(word(106)), static_cast<int32_t>(index));  // trace 0, sample 0
        EXPECT_EQ(static_cast<int32_t>(word(106 + 2 * 24)), static_cast<int32_t>(index + 24));
        EXPECT_EQ(static_cast<int32_t>(word(106 + 2 * 25)), 100000 - static_cast<int32_t>(index));  // trace 1
        EXPECT_EQ(static_cast<int32_t>(word(404)), 500000 - static_cast<int32_t>(index + 24));      // trace 5, last
    }
    EXPECT_EQ(device_.TelegramIndex(), 1050u);
    EXPECT_EQ(device_.TelegramCount(), 3);
}

TEST_F(FakeDevice, ScriptedTelegramStepsMoveTheIndexAndTheSamplesFollowIt) {
    device_.EnableTelegrams(1000, [](int trace, uint32_t sample) { return static_cast<int32_t>(sample) + trace; });
    // Telegram 3 sends telegram 2 again, telegram 4 goes back 40 telegrams.
    device_.SetTelegramSteps([](int telegram) { return telegram == 3 ? 0 : telegram == 4 ? -1000 : 50; });
    Client c(device_.Port());
    uint16_t regs[106];
    for (const uint32_t expected : {1000u, 1050u, 1050u, 50u, 100u}) {
        ASSERT_EQ(modbus_read_input_registers(*c, 100, 106, regs), 106);
        EXPECT_EQ(static_cast<uint32_t>(regs[4]) | static_cast<uint32_t>(regs[5]) << 16, expected);
        EXPECT_EQ(regs[6], static_cast<uint16_t>(expected));  // trace 0, sample 0
    }
    device_.SetTelegramSteps(nullptr);
    ASSERT_EQ(modbus_read_input_registers(*c, 100, 6, regs), 6);
    EXPECT_EQ(regs[4], 125);
}

TEST_F(FakeDevice, ScriptedFaults) {
    Client c(device_.Port(), 200ms);
    uint16_t regs[12];

    device_.AddExceptionReply(4, 505, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
    EXPECT_EQ(modbus_read_input_registers(*c, 500, 12, regs), -1);
    EXPECT_EQ(errno, EMBXSBUSY);
    EXPECT_EQ(modbus_read_input_registers(*c, 0, 12, regs), 12);
    device_.ClearExceptionReplies();

    device_.SetReplyDelay(100ms);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(modbus_read_input_registers(*c, 500, 12, regs), 12);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);
    device_.SetReplyDelay(0ms);

    device_.SetSilent(true);
    EXPECT_EQ(modbus_read_input_registers(*c, 500, 12, regs), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    device_.SetSilent(false);
    EXPECT_EQ(device_.Requests().back().answer, ModbusRequest::Answer::Silent);

    // A new connection after the silence, then one dropped in mid-poll.
    Client d(device_.Port(), 200ms);
    device_.DropConnectionAtRequest(2);
    EXPECT_EQ(modbus_read_input_registers(*d, 500, 12, regs), 12);
    EXPECT_EQ(modbus_read_input_registers(*d, 500, 12, regs), -1);
    EXPECT_EQ(device_.Requests().back().answer, ModbusRequest::Answer::Dropped);
    EXPECT_EQ(device_.AcceptedConnections(), 2);
}

TEST_F(FakeDevice, RefusesWhilePoweredOffAndComesBackOnTheSamePort) {
    const int port = device_.Port();
    Client c(port);
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(device_.WaitForAccepted(1, 30s));
    device_.PowerOff();
    uint16_t v = 0;
    EXPECT_EQ(modbus_read_input_registers(*c, 0, 1, &v), -1);
    EXPECT_FALSE(Client(port).Connected());
    EXPECT_EQ(device_.OpenConnections(), 0);

    ASSERT_TRUE(device_.PowerOn()) << device_.ErrorText();
    EXPECT_EQ(device_.Port(), port);
    Client d(port);
    ASSERT_TRUE(d.Connected());
    EXPECT_EQ(modbus_read_input_registers(*d, 0, 1, &v), 1);
    EXPECT_EQ(device_.AcceptedConnections(), 2);
}

TEST_F(FakeDevice, StopsPromptlyWithClientsConnected) {
    Client c(device_.Port());
    ASSERT_TRUE(device_.WaitForAccepted(1, 30s));
    const auto t0 = std::chrono::steady_clock::now();
    device_.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_FALSE(device_.Running());
    uint16_t v = 0;
    EXPECT_EQ(modbus_read_input_registers(*c, 0, 1, &v), -1);
}

TEST(FakeDeviceStart, ReportsAnAddressItCannotBind) {
    FakeModbusDevice first;
    ASSERT_TRUE(first.Start());
    FakeModbusDevice second;
    EXPECT_FALSE(second.Start("127.0.0.1", first.Port()));
    EXPECT_NE(second.ErrorText().find("cannot listen"), std::string::npos);
    EXPECT_FALSE(second.Start("not an address"));
    EXPECT_FALSE(second.Start("127.0.0.256"));
    EXPECT_FALSE(second.Running());
}

TEST(FakeRegisterMap, ParsesTheTextForm) {
    fakes::ModbusRegisterMap map;
    std::string error;
    std::istringstream good(
        "# status block\n"
        "ir 500 36 0x10\n"
        "ir32 501 70000\n"
        "hr 10 -1 2\n"
        "hr32 20 -2\n"
        "coil 15 1\n"
        "di 0 1 0 1\n");
    ASSERT_TRUE(fakes::ParseRegisterMap(good, map, error)) << error;
    EXPECT_EQ(map.input_registers[500], 36);
    EXPECT_EQ(map.input_registers[501], 1);  // 70000 = 1 << 16 | 4464, overwriting the 0x10
    EXPECT_EQ(map.input_registers[502], 4464);
    EXPECT_EQ(map.holding_registers[10], 0xFFFF);
    EXPECT_EQ(map.holding_registers[11], 2);
    EXPECT_EQ(map.holding_registers[20], 0xFFFF);
    EXPECT_EQ(map.holding_registers[21], 0xFFFE);
    EXPECT_EQ(map.coils[15], 1);
    EXPECT_EQ(map.discrete_inputs[2], 1);
    EXPECT_EQ(map.discrete_inputs[3], 0);

    const char* bad[] = {"xx 1 2\n",     "ir 512 1\n", "ir 511 1 2\n", "hr 0 70000\n", "coil 0 2\n",
                         "ir32 511 1\n", "di 16 1\n",  "ir 0\n",       "ir zero 1\n",  "hr 0 1z\n"};
    for (const char* text : bad) {
        fakes::ModbusRegisterMap untouched;
        std::istringstream in(std::string("ir 0 5\n") + text);
        EXPECT_FALSE(fakes::ParseRegisterMap(in, untouched, error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_EQ(untouched.input_registers[0], 0) << "a failed parse changes nothing";
    }
}

}  // namespace
