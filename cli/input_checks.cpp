#include "cli/input_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>

#include "cli/cli_texts.h"
#include "device/tftp/firmware_transfer.h"
#include "params/transfer/param_file.h"
#include "platform/regular_file.h"

namespace cli {

namespace {

// The largest parameter table: every holding register a parameter.
constexpr std::size_t kMaxParamRows = 512;

// A file the command reads: a regular file, opened without waiting.
bool CheckReadableFile(const std::string& path, Language l, std::string& error, std::string* bytes, std::size_t limit) {
    if (path.empty()) {
        error = Pick(l, "missing FILE", "缺少文件参数");
        return false;
    }
    const int fd = platform::OpenRegularFileForReading(path);
    if (fd < 0) {
        error = NotRegularFileText(path, l);
        return false;
    }
    ::close(fd);
    if (bytes != nullptr) {
        const auto read = platform::ReadRegularFile(path, limit);
        if (!read) {
            error = NotRegularFileText(path, l);
            return false;
        }
        *bytes = *read;
    }
    return true;
}

// Whether the bytes make a parameter file for some table of up to
// kMaxParamRows rows.
bool IsParamFile(const std::string& bytes) {
    for (std::size_t rows = 1; rows <= kMaxParamRows && rows * 8 + 4 <= bytes.size(); ++rows) {
        if (params::DecodeParamFile(bytes, rows)) return true;
    }
    return false;
}

// A place the command will write a file to: nothing there, or a regular file.
bool CheckWritablePlace(const std::string& path, Language l, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    error = NotRegularFileText(path, l);
    return false;
}

}  // namespace

Refusal CheckParamsExport(const Options& o, Language l) {
    if (o.out_dir.empty()) return MissingValueText("--out", l);
    // A folder that is not there yet is made, with its parents; a path that
    // is there must be a folder that takes new files.
    struct stat st {};
    if (::stat(o.out_dir.c_str(), &st) != 0 && errno == ENOENT) {
        std::error_code made;
        std::filesystem::create_directories(o.out_dir, made);
        if (made) return NotWritableFolderText(o.out_dir, platform::ErrorNumberText(made.value()), l);
    }
    if (const int problem = platform::FolderTakesNewFiles(o.out_dir); problem != 0)
        return NotWritableFolderText(o.out_dir, platform::ErrorNumberText(problem), l);
    return std::nullopt;
}

Refusal CheckParamsImport(const Options& o, Language l) {
    std::string error;
    std::string bytes;
    if (!CheckReadableFile(o.file, l, error, &bytes, kMaxParamRows * 8 + 4)) return error;
    if (!IsParamFile(bytes)) return NotParamFileText(o.file, l);
    return std::nullopt;
}

Refusal CheckFirmwareUpload(const Options& o, Language l) {
    std::string error;
    if (!CheckReadableFile(o.file, l, error, nullptr, 0)) return error;
    if (platform::RegularFileSize(o.file).value_or(0) == 0) return EmptyFirmwareText(o.file, l);
    if (!device::tftp::RemoteFileName(std::filesystem::path(o.file).filename().string())) {
        return BadFirmwareNameText(o.file, l);
    }
    return std::nullopt;
}

Refusal CheckFirmwareLog(const Options& o, Language l) {
    if (o.file.empty()) return std::nullopt;
    std::string error;
    if (!CheckWritablePlace(o.file, l, error)) return error;
    // Devices of a list are counted once it is read.
    if (o.all || (o.devices_from.empty() ? o.devices.size() != 1 : o.devices.size() > 1)) {
        return Pick(l, "a log FILE takes exactly one device", "日志文件只能对应一个设备");
    }
    return std::nullopt;
}

}  // namespace cli
