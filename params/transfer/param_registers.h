#pragma once

// Where each model keeps its parameters in the device's holding registers,
// how wide a parameter is, and the conversions between a parameter's text and
// its register words in the link's register image.
//
// Types 1 and 2 (the I/O modules) keep a parameter in one 16-bit register at
// its PN; types 3 to 6 keep a signed 32-bit value in two registers, bits 16 to
// 31 at the PN and bits 0 to 15 at PN + 1.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class modbus_base;

namespace params {

// One read-holding-registers or write-multiple-registers request.
struct RegisterBlock {
    int start;
    int count;
};

// The blocks of a TableType in transfer order; none for an unknown type.
std::span<const RegisterBlock> ParamRegisterBlocks(int tableType);

// True for the types whose parameters are 32 bits wide (3 to 6).
bool IsWideTableType(int tableType);
// How many registers a parameter of the type takes: 1 or 2.
int ParamRegisterCount(int tableType);

// The command register and its commands: written as 0, then after
// kCommandPause the command code.
inline constexpr int kCommandRegister = 499;
inline constexpr std::uint16_t kCommandSave = 0x5555;
inline constexpr std::uint16_t kCommandFactoryReset = 0xAAAA;
inline constexpr std::uint16_t kCommandReboot = 0xEEEE;
inline constexpr int kCommandPauseMs = 200;

// The lenient reading of a number: leading white space, an optional sign,
// then decimal digits up to the first other character; no digits give 0, and
// values beyond the signed 32-bit range give its nearest limit.
std::int32_t DecimalConversion(std::string_view text);

// The strict reading: the whole text (white space around it allowed) must be
// an optional sign and decimal digits. Nothing for anything else, including
// a number too long for 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

// Whether a number fits the type's register: -32768 to 65535 for one 16-bit
// register (both readings of its bits), the signed 32-bit range for two.
bool FitsRegister(int tableType, std::int64_t value);

// The register address of a row's PN text; nothing when the text is not a
// number or the parameter's registers lie outside the holding registers.
std::optional<int> ParamAddress(std::string_view pnText, int tableType);

// The image value of a parameter: types 1 and 2 the register as 0 to 65535,
// types 3 to 6 the two registers as a signed 32-bit number.
std::int32_t ImageValue(const modbus_base& link, int tableType, int address);
// Stores a value: the low 16 bits for types 1 and 2, both halves otherwise.
void StoreImageValue(modbus_base& link, int tableType, int address, std::int32_t value);

// Whether all registers of a parameter lie inside the block.
bool BlockCovers(const RegisterBlock& block, int address, int registerCount);

}  // namespace params
