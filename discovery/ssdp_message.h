#pragma once

// The texts of the discovery exchange: the search request that the PC sends,
// the parser of received datagrams, and the device-side notification and
// response texts. All texts are 8-bit; every line ends with CR LF.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ssdp {

// One received datagram, split into its header values. Every text field is
// a zero-filled byte array holding a NUL-terminated text.
struct Message {
    char method[128];
    char search_target[128];  // "st" or "nt"
    char usn[128];
    char location[256];
    char notification_subtype[128];  // "nts"
    char sm_id[128];
    char device_type[128];
    char firmware_version[128];
    char mac[128];
    char gateway[128];
    char mask[128];
    char ip[128];
    char flag[128];
    char info_1[128];
    char info_2[128];
    char info_3[241];
    std::time_t receive_time;       // wall clock when it was read
    std::uint8_t local_address[4];  // listener's address, network order

    Message() { Clear(); }
    void Clear();
};

// The "flag" header of an answer.
enum ReplyFlag : int {
    kReplyFound = 1,          // search answer with the device's data
    kReplyStop = 2,           // stop collecting at once
    kReplyAcknowledged = 3,   // a settings command took effect
    kReplyAcknowledged2 = 4,  // the same as 3
};

// USER_ARGUMENT5 of a request.
namespace DiscoveryCommand {
inline constexpr const char* kSearch = "0";
inline constexpr const char* kSetNetwork = "1";
inline constexpr const char* kBlink = "2";
inline constexpr const char* kResetNetwork = "3";
}  // namespace DiscoveryCommand

// Fills a zero-filled record from `length` bytes of data. True when the
// datagram starts with one of the three known start lines. A datagram that
// holds a NUL byte among its `length` bytes is not a message.
bool ParseMessage(Message& message, const char* data, std::size_t length);

// Stores the value of the header line data[first..last] (both included,
// without its CR LF). False when the line was ignored.
bool ParseHeaderLine(Message& message, const char* data, std::size_t first, std::size_t last);

// True when the text holds a byte below 0x20 or 0x7F (CR, LF, TAB, ...):
// such a text would add or break lines of a request.
bool HasControlByte(std::string_view text);

// The texts from which a request is built.
struct SearchRequestTexts {
    std::string host;        // the URL's host text
    std::string port;        // the URL's port text
    std::string os_version;  // "major.minor"
    std::string product;
    std::string version;
    std::string search_target;     // empty: "ssdp:all"
    std::string user_argument[5];  // USER_ARGUMENT1 .. USER_ARGUMENT5
};

// The search request. Throws std::invalid_argument naming the text when the
// search target, the product, version or OS version text or one of the five
// arguments holds a control byte.
std::string BuildSearchRequest(const SearchRequestTexts& texts);

// The texts from which the device side builds its three messages.
struct DeviceSideTexts {
    std::string host;
    std::string port;
    int max_age_seconds = 0;
    std::string location;
    std::string os_version;
    std::string product;
    std::string version;
    std::string search_target;
    std::string usn;
    std::string sm_id;
    std::string device_type;
};

std::string BuildAliveNotification(const DeviceSideTexts& texts);
std::string BuildByeByeNotification(const DeviceSideTexts& texts);
std::string BuildSearchResponse(const DeviceSideTexts& texts);

// Copies a text into a fixed field: the field is zero-filled first, then at
// most `max_bytes` bytes are copied (never more than size - 1).
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text, std::size_t max_bytes = N - 1) {
    static_assert(N > 0);
    for (char& c : field) c = 0;
    std::size_t n = text.size();
    if (n > max_bytes) n = max_bytes;
    if (n > N - 1) n = N - 1;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
}

// The NUL-terminated text of a fixed field (never reads past the field).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::string_view(field, n);
}

}  // namespace ssdp
