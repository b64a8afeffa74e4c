#pragma once

// Text and JSON output: a JSON object on one line (written by Qt's JSON
// classes), a table with aligned columns and the progress line that goes to
// a terminal only. The per-device lines and the summary are the live
// report's (live_report.h).

#include <string>
#include <utility>
#include <vector>

namespace cli {

// {"key":"value",...} from pairs of texts, compact, without a line end; the
// keys in Qt's order (sorted). Bytes that are not valid UTF-8 become U+FFFD,
// control characters are escaped as JSON escapes them.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields);

// Rows of cells as columns padded to their widest cell (by code points),
// each cell's control characters escaped (TerminalText).
std::string TableText(const std::vector<std::vector<std::string>>& rows);

// A progress bar "[#####     ] done/total" rewritten in place.
std::string ProgressLine(int done, int total, const std::string& what);

}  // namespace cli
