// rigset-cli's command line: the input split at NUL bytes into arguments,
// parsed and checked, and every argument put through the JSON and table
// output that echoes what a person typed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\0') {
            args.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    // A file a person names is read by the checks: the fuzzer names none.
    for (const std::string& a : args) {
        if (a.find('/') != std::string::npos) return 0;
    }
    const cli::ParseResult result = cli::ParseCommandLine(args);
    (void)cli::JsonObject({{"error", result.error}});
    (void)cli::TableText({args});
    for (const std::string& a : args) {
        (void)cli::JsonObject({{a, a}});
        (void)cli::ParseReportedMac(a);
    }
    return 0;
}
