#pragma once

// The answer to a register read built by hand, for a device that sends it in
// pieces with gaps between them, as an answer arrives over a lossy network.

#include <cstdint>
#include <vector>

namespace fakes {

// The Modbus TCP answer to a read of holding (3) or input (4) registers in
// `request` (`length` bytes, TCP header included) from `registers`; empty
// for any other request or a range outside the table, which then gets the
// library's own answer.
std::vector<std::uint8_t> RegisterReadAnswer(const std::uint8_t* request, int length, const std::uint16_t* registers,
                                             int register_count);

}  // namespace fakes
