#pragma once

// Station names travel in discovery answers ("info_3") in an encoded ASCII
// form: Punycode behind "xn--", raw UTF-8 bytes as hex pairs behind "xh", a
// name that begins with a digit behind "xd", and punctuation as two-letter
// escape codes beginning with "x", usually closed by a four-digit CRC-16
// check suffix. DeviceNameCodec restores the name as UTF-8, and can encode
// one. Status texts are UTF-8.

#include <cstdint>
#include <map>
#include <string>

enum DeviceNameForm : int {
    kNamePlain = 0,           // used unchanged
    kNameEscaped = 1,         // codes, closed by a check suffix
    kNameDigit = 2,           // "xd", codes, four closing characters
    kNamePunycode = 3,        // "xn--", optional check suffix
    kNameHex = 4,             // "xh" hex runs, optional four hex digits
    kNamePunycodeTagged = 5,  // "xn--" with a hyphen inside the ASCII part
    kNameUnclassified = 6,
};

struct DeviceNameResult {
    bool success = false;
    std::string text;  // decoded (or encoded) name
    DeviceNameForm form = kNameUnclassified;
    std::string status;
};

class DeviceNameCodec {
public:
    DeviceNameCodec();

    // Never throws: every failure is reported in the result.
    DeviceNameResult Decode(const std::string& encoded) const;
    // Encodes a UTF-8 name (ASCII letters lower-cased). A result that would be
    // longer than 64 characters, or that would not decode to the name again,
    // is refused.
    DeviceNameResult Encode(const std::string& name) const;
    // Form of a non-empty text (kNameUnclassified for an empty one).
    DeviceNameForm Classify(const std::string& text) const;

    static std::string StripCheckSuffix(const std::string& text);
    static bool HasHexSuffix(const std::string& text);
    static std::string RestoreDotsAndHyphens(const std::string& text);
    std::string RestoreEscapes(const std::string& text) const;
    static std::string UndoubleX(const std::string& text);
    static std::string DecodeHexRuns(const std::string& text);
    // UTF-8 of the decoded Punycode text; empty when it does not decode.
    // Writes diagnostic lines to standard output.
    static std::string PunycodeToUtf8(const std::string& text);
    static std::string CodePointToUtf8(std::uint32_t code_point);
    // CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection).
    static std::uint16_t Crc16(const std::string& text);
    static std::string AppendCheckSuffix(const std::string& text);

private:
    // Escapes a name for the forms 1, 2 and 3 (with_dots_and_hyphens) or for
    // the hex form.
    std::string Escape(const std::u32string& name, bool hex_form) const;
    DeviceNameResult EncodeAs(const std::u32string& name, const std::string& lowered, DeviceNameForm form) const;

    std::map<char, std::string> char_to_code_;
    std::map<std::string, char> code_to_char_;
};
