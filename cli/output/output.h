#pragma once

// Text and JSON output: a JSON object on one line (written by Qt's JSON
// classes), a table with aligned columns, the end report (one line per
// device, then the summary) and the progress line that goes to a terminal
// only.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "cli/run/device_runner.h"
#include "platform/language.h"

namespace cli {

// {"key":"value",...} from pairs of texts, compact, without a line end; the
// keys in Qt's order (sorted). Bytes that are not valid UTF-8 become U+FFFD,
// control characters are escaped as JSON escapes them.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields);

// Rows of cells as columns padded to their widest cell (by code points),
// each cell's control characters escaped (TerminalText).
std::string TableText(const std::vector<std::vector<std::string>>& rows);

// The end: per device "LABEL  OK" or "LABEL  FAILED: reason" (JSON: one
// object per device and a summary object), then the summary line. Returns
// the exit status: 0 all succeeded, 1 any failed.
int PrintReport(std::ostream& out, const std::vector<std::string>& labels, const std::vector<DeviceOutcome>& outcomes,
                bool json, Language language);

// A progress bar "[#####     ] done/total" rewritten in place.
std::string ProgressLine(int done, int total, const std::string& what);

}  // namespace cli
