#include "grid/state/column_state_settings.h"

#include "platform/paths.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace {

QString Key(const std::string& section, const std::string& name) {
    // Section and name are one key each: a "/" in either must not open a
    // sub-group (profile names holding one are refused before they get here).
    QString key = QString::fromStdString(section);
    key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.empty()) return key;
    QString setting = QString::fromStdString(name);
    setting.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return key + QLatin1Char('/') + setting;
}

}  // namespace

std::filesystem::path CColumnStateSectionWinApp::DefaultFile() { return platform::UserConfigDir() / "columns.ini"; }

CColumnStateSectionWinApp::CColumnStateSectionWinApp(const std::string& viewName)
    : CColumnStateSectionWinApp(viewName, DefaultFile()) {}

CColumnStateSectionWinApp::CColumnStateSectionWinApp(const std::string& viewName, const std::filesystem::path& iniFile)
    : CColumnStateSectionProfiles(viewName),
      settings_(std::make_unique<QSettings>(QString::fromStdString(iniFile.string()), QSettings::IniFormat)) {}

CColumnStateSectionWinApp::~CColumnStateSectionWinApp() = default;

std::string CColumnStateSectionWinApp::ReadSetting(const std::string& section, const std::string& name,
                                                   const std::string& defaultValue) {
    const QVariant value = settings_->value(Key(section, name));
    if (!value.isValid()) return defaultValue;
    // An INI value with commas and no quotes reads as a list: give it back whole.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void CColumnStateSectionWinApp::WriteSetting(const std::string& section, const std::string& name,
                                             const std::string& value) {
    settings_->setValue(Key(section, name), QString::fromStdString(value));
    settings_->sync();
    if (settings_->status() != QSettings::NoError) write_ok_ = false;
}

void CColumnStateSectionWinApp::RemoveSection(const std::string& section) {
    settings_->remove(Key(section, std::string()));
    settings_->sync();
    if (settings_->status() != QSettings::NoError) write_ok_ = false;
}
