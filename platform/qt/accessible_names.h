#pragma once

// Accessible names of controls whose shown text does not name them (fields,
// repeated buttons, lists, charts), in the window's language.

#include "platform/language.h"

#include <QString>

class QWidget;

namespace platform {

// Sets `widget`'s accessible name to the pair's text in `language`.
void SetAccessibleName(QWidget* widget, Language language, const char* english, const char* chinese);
// The same with a text already in the window's language.
void SetAccessibleName(QWidget* widget, const QString& name);

}  // namespace platform
