#pragma once

// The store in which a grid keeps its column layout between runs: named
// settings of one view, kept as texts, with typed conversions.
//
// CColumnStateSection            the typed conversions over three storage
//                                operations that a back end provides
// CColumnStateSectionDefault     adds default values that a reset writes back
// CColumnStateSectionProfiles    adds named profiles of the view, each a
//                                section of its own ("View__Profile")
// CColumnStateSectionDefault::CColumnStateSectionLocal
//                                a store in memory (the default values)
//
// The application-profile back end is CColumnStateSectionWinApp
// (column_state_settings.h).

#include "grid/state/setting_text.h"

#include <string>
#include <utility>
#include <vector>

class CColumnStateSection {
public:
    explicit CColumnStateSection(std::string viewName);
    CColumnStateSection(const CColumnStateSection& other);
    CColumnStateSection& operator=(const CColumnStateSection&) = delete;
    virtual ~CColumnStateSection();

    // ---- storage --------------------------------------------------------------
    virtual std::string ReadSetting(const std::string& section, const std::string& name,
                                    const std::string& defaultValue) = 0;
    virtual void WriteSetting(const std::string& section, const std::string& name, const std::string& value) = 0;
    virtual void RemoveSection(const std::string& section) = 0;

    // ---- conversions ------------------------------------------------------------
    virtual std::string ConvertBoolSetting(bool value);
    virtual std::string ConvertIntSetting(int value);
    // Fixed point with 0 to 17 decimals, in the C locale.
    virtual std::string ConvertFloatSetting(double value, int decimals);
    virtual std::string ConvertArraySetting(const std::vector<int>& values, const std::string& delimiter);
    virtual std::string ConvertArraySetting(const std::vector<std::string>& values, const std::string& delimiter);
    virtual std::string ConvertLogFontSetting(const grid::state::LogFont& font);
    virtual std::string ConvertRectSetting(const grid::state::SettingRect& rect);
    virtual std::string ConvertColorSetting(grid::state::ColorRef color);
    // Appends the pieces between the delimiters.
    virtual void SplitArraySetting(const std::string& text, std::vector<std::string>& values,
                                   const std::string& delimiter);
    virtual std::string GetSectionName();

    // ---- typed settings of the current section --------------------------------------
    virtual std::string GetSetting(const std::string& name, const std::string& defaultValue);
    // "TRUE" or "FALSE" exactly; anything else gives the default.
    virtual bool GetBoolSetting(const std::string& name, bool defaultValue);
    // A whole decimal int; anything else (no digits, trailing text, out of
    // range) gives the default.
    virtual int GetIntSetting(const std::string& name, int defaultValue);
    virtual double GetFloatSetting(const std::string& name, double defaultValue);
    // 13 parts, each number whole; else an all-zero description.
    virtual grid::state::LogFont GetLogFontSetting(const std::string& name);
    virtual grid::state::SettingRect GetRectSetting(const std::string& name,
                                                    const grid::state::SettingRect& defaultValue);
    virtual grid::state::ColorRef GetColorSetting(const std::string& name, grid::state::ColorRef defaultValue);
    // Appends the parts that read as whole decimal ints.
    virtual void GetArraySetting(const std::string& name, std::vector<int>& values, const std::string& delimiter);
    virtual void GetArraySetting(const std::string& name, std::vector<std::string>& values,
                                 const std::string& delimiter);
    virtual void SetSetting(const std::string& name, const std::string& value);
    virtual void SetBoolSetting(const std::string& name, bool value);
    virtual void SetIntSetting(const std::string& name, int value);
    virtual void SetFloatSetting(const std::string& name, double value, int decimals);
    virtual void SetArraySetting(const std::string& name, const std::vector<int>& values, const std::string& delimiter);
    virtual void SetArraySetting(const std::string& name, const std::vector<std::string>& values,
                                 const std::string& delimiter);
    virtual void SetLogFontSetting(const std::string& name, const grid::state::LogFont& font);
    virtual void SetRectSetting(const std::string& name, const grid::state::SettingRect& rect);
    virtual void SetColorSetting(const std::string& name, grid::state::ColorRef color);
    virtual void RemoveCurrentConfig();

    const std::string& GetViewName() const { return view_name_; }

protected:
    std::string view_name_;
};

class CColumnStateSectionDefault : public CColumnStateSection {
public:
    // Settings held in memory; the section names are ignored.
    class CColumnStateSectionLocal : public CColumnStateSection {
    public:
        explicit CColumnStateSectionLocal(std::string viewName);
        CColumnStateSectionLocal(const CColumnStateSectionLocal& other);
        CColumnStateSectionLocal& operator=(const CColumnStateSectionLocal& other);

        std::string ReadSetting(const std::string& section, const std::string& name,
                                const std::string& defaultValue) override;
        // A name already held gets the new value in its place.
        void WriteSetting(const std::string& section, const std::string& name, const std::string& value) override;
        void RemoveSection(const std::string& section) override;

        bool HasSettings() const { return !local_settings_.empty(); }
        // Writes every setting, in order, into the destination's current section.
        void CopySettings(CColumnStateSection& destination) const;
        const std::vector<std::pair<std::string, std::string>>& GetSettings() const { return local_settings_; }

    private:
        std::vector<std::pair<std::string, std::string>> local_settings_;
    };

    explicit CColumnStateSectionDefault(const std::string& viewName);

    // A stored value wins over a registered default, which wins over the caller's.
    std::string GetSetting(const std::string& name, const std::string& defaultValue) override;

    // The default values, to be filled through its setting operations.
    virtual CColumnStateSectionLocal& GetDefaultConfig();
    virtual bool HasDefaultConfig();
    // Empties the current section and writes the defaults into it.
    virtual void ResetConfigDefault();

private:
    CColumnStateSectionLocal default_config_;
};

class CColumnStateSectionProfiles : public CColumnStateSectionDefault {
public:
    explicit CColumnStateSectionProfiles(const std::string& viewName);

    // The view's section, or the active profile's ("View__Profile").
    std::string GetSectionName() override;
    void RemoveCurrentConfig() override;

    virtual void SplitSectionName(const std::string& section, std::string& view, std::string& profile);
    virtual std::string JoinSectionName(const std::string& view, const std::string& profile);
    virtual void GetProfiles(std::vector<std::string>& profiles);
    virtual std::string GetActiveProfile();
    // False (nothing changes) for a name that would break the profile list or
    // the store's sections: one holding a comma, "/" or "\".
    virtual bool SetActiveProfile(const std::string& profile);
    virtual bool AddProfile(const std::string& profile);
    virtual void DeleteProfile(const std::string& profile);

    static bool IsValidProfileName(const std::string& profile);

private:
    std::string active_section_;
};
