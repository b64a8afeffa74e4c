// The network helper's answer as the client reads it: any bytes are read
// into one answer of the helper's forms or refused, and what is read is
// written back by the helper's own functions byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net_helper_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace nh = platform::net_helper;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nh::ParsedAnswer answer;
    if (!nh::ParseAnswer(text, answer)) return 0;
    std::string again;
    switch (answer.kind) {
        case nh::ParsedAnswer::Kind::kAdded:
            again = nh::AddedAnswer();
            break;
        case nh::ParsedAnswer::Kind::kAnswers:
            if (answer.answers.size() > nh::kMaxAnswers) std::abort();
            again = nh::ProbeAnswer(answer.answers);
            break;
        case nh::ParsedAnswer::Kind::kError:
            if (answer.error < 1 || answer.error > 4095) std::abort();
            again = nh::ErrorAnswer(answer.error);
            break;
    }
    if (again != text) std::abort();
    return 0;
}
