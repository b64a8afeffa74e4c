#include "params/transfer/param_registers.h"

#include <array>
#include <cctype>
#include <limits>

#include "device/link/modbus_base.h"

namespace params {

namespace {

constexpr std::array<RegisterBlock, 2> kIoBlocks{{{50, 50}, {100, 100}}};
constexpr std::array<RegisterBlock, 1> kEncoderBlocks{{{10, 100}}};
constexpr std::array<RegisterBlock, 3> kMotorBlocks{{{10, 100}, {110, 100}, {210, 40}}};
constexpr std::array<RegisterBlock, 4> kThirdMotorBlocks{{{100, 100}, {200, 100}, {300, 100}, {400, 50}}};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const RegisterBlock> ParamRegisterBlocks(int tableType) {
    switch (tableType) {
        case 1:
        case 2:
            return kIoBlocks;
        case 3:
            return kEncoderBlocks;
        case 4:
        case 5:
            return kMotorBlocks;
        case 6:
            return kThirdMotorBlocks;
        default:
            return {};
    }
}

bool IsWideTableType(int tableType) { return tableType >= 3 && tableType <= 6; }

int ParamRegisterCount(int tableType) { return IsWideTableType(tableType) ? 2 : 1; }

std::int32_t DecimalConversion(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;  // beyond either end of the 32-bit range
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    if (begin == end || end - begin > 18) return std::nullopt;  // 18 digits never overflow
    std::int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool FitsRegister(int tableType, std::int64_t value) {
    if (IsWideTableType(tableType)) {
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    }
    return value >= -32768 && value <= 65535;
}

std::optional<int> ParamAddress(std::string_view pnText, int tableType) {
    const auto pn = ParseWholeNumber(pnText);
    if (!pn || *pn < 0 || *pn + ParamRegisterCount(tableType) > modbus_base::kHoldingRegisterCount) {
        return std::nullopt;
    }
    return static_cast<int>(*pn);
}

std::int32_t ImageValue(const modbus_base& link, int tableType, int address) {
    const int entry = modbus_base::HoldingEntry(address);
    if (IsWideTableType(tableType)) return link.Register32(entry);
    return link.Register(entry);
}

void StoreImageValue(modbus_base& link, int tableType, int address, std::int32_t value) {
    const int entry = modbus_base::HoldingEntry(address);
    if (IsWideTableType(tableType)) {
        link.SetRegister32(entry, value);
    } else {
        link.SetRegister(entry, modbus_base::Low16(value));
    }
}

bool BlockCovers(const RegisterBlock& block, int address, int registerCount) {
    return address >= block.start && address + registerCount <= block.start + block.count;
}

}  // namespace params
