#pragma once

// Small helpers for building controls in code: the program's UTF-8 texts as
// QString, and a control whose object name is its numeric control id, which
// is how the tests find it.

#include <QString>
#include <string>

namespace platform {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

template <class W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace platform
