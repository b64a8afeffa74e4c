#pragma once

// The column-state store in the application's settings: a file,
// "columns.ini" in the user's configuration folder ($XDG_CONFIG_HOME/rigset/),
// one section per view or profile (the text: column_state_file.h).
//
// The file is never waited on: it is read only when it is a regular file,
// and replaced whole on each change. Anything else in its place (a named
// pipe, a device, a folder) counts as no file for reading, refuses every
// change, and is left as it is; so is a file that cannot be read or is
// larger than the store takes. The file is never written through a link: a
// change replaces a link in its place by a file of the program's own, which
// starts without the sections of the file the link names (that file is not
// read for a change and stays as it was).

#include "grid/state/column_state_section.h"

#include <filesystem>

class CColumnStateSectionWinApp : public CColumnStateSectionProfiles {
public:
    // The store in the user's configuration folder.
    explicit CColumnStateSectionWinApp(const std::string& viewName);
    // The store in the given file (tests).
    CColumnStateSectionWinApp(const std::string& viewName, std::filesystem::path file);
    ~CColumnStateSectionWinApp() override;

    std::string ReadSetting(const std::string& section, const std::string& name,
                            const std::string& defaultValue) override;
    void WriteSetting(const std::string& section, const std::string& name, const std::string& value) override;
    void RemoveSection(const std::string& section) override;

    // False once a change could not be saved.
    bool IsWriteOk() const { return write_ok_; }
    static std::filesystem::path DefaultFile();

private:
    std::filesystem::path file_;
    bool write_ok_ = true;
};
