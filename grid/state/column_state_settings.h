#pragma once

// The column-state store in the application's settings: an INI file,
// "columns.ini" in the user's configuration folder ($XDG_CONFIG_HOME/rigset/),
// one INI section per view or profile.

#include "grid/state/column_state_section.h"

#include <filesystem>
#include <memory>

class QSettings;

class CColumnStateSectionWinApp : public CColumnStateSectionProfiles {
public:
    // The store in the user's configuration folder.
    explicit CColumnStateSectionWinApp(const std::string& viewName);
    // The store in the given INI file (tests).
    CColumnStateSectionWinApp(const std::string& viewName, const std::filesystem::path& iniFile);
    ~CColumnStateSectionWinApp() override;

    std::string ReadSetting(const std::string& section, const std::string& name,
                            const std::string& defaultValue) override;
    void WriteSetting(const std::string& section, const std::string& name, const std::string& value) override;
    void RemoveSection(const std::string& section) override;

    // False once a write could not be saved (the file could not be written).
    bool IsWriteOk() const { return write_ok_; }
    static std::filesystem::path DefaultFile();

private:
    std::unique_ptr<QSettings> settings_;
    bool write_ok_ = true;
};
