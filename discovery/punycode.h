#pragma once

// Punycode (RFC 3492): base 36, tmin 1, tmax 26, skew 38, damp 700,
// initial bias 72, initial n 128, delimiter "-".

#include <cstdint>
#include <string>
#include <vector>

// The code points of a Punycode text. Throws std::invalid_argument ("Invalid
// basic code point", "Bad digit", "Bad input length") or std::overflow_error
// ("Overflow") on malformed input.
std::vector<std::uint32_t> PunycodeDecode(const std::string& text);
// The Punycode text of the code points; throws std::overflow_error
// ("Punycode overflow").
std::string PunycodeEncode(const std::vector<std::uint32_t>& code_points);
std::uint32_t PunycodeAdapt(std::uint32_t delta, std::uint32_t num_points, bool first_time);
// "a".."z" and "A".."Z" 0..25, "0".."9" 26..35, anything else -1.
int PunycodeDigitValue(char c);
// 0..25 "a".."z", 26..35 "0".."9".
char PunycodeDigitChar(std::uint32_t digit);
