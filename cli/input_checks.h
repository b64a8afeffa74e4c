#pragma once

// The checks of the files a command reads or writes, made while the command
// line is read, before anything goes to a device: a FILE must be a regular
// file, opened without waiting (so a named pipe or a folder is refused at
// once), and hold what the command expects.

#include "cli/options.h"
#include "platform/language.h"

namespace cli {

Refusal CheckParamsExport(const Options& options, Language language);
Refusal CheckParamsImport(const Options& options, Language language);
Refusal CheckFirmwareUpload(const Options& options, Language language);
Refusal CheckFirmwareLog(const Options& options, Language language);

}  // namespace cli
