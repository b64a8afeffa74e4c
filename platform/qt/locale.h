#pragma once

#include <string>

class QLocale;

namespace platform {

// The user's locale name in the form "zh-CN", "en-US"; empty when unknown.
std::string UserDefaultLocaleName();

// Loads Qt's own translations (the standard buttons of boxes and dialogs)
// for the locale from the system's Qt translations folder and installs them
// in the running application, which owns them. False when there are none for
// the locale (English texts stay).
bool LoadQtTranslations(const QLocale& locale);

}  // namespace platform
