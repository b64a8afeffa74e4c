#pragma once

// Value boxes wide enough for every value they can show, so that no digit
// and no sign is ever cut off, whatever the font or the window's size.

class QLineEdit;
class QString;

namespace device {

// The widest text of a signed 32-bit value in the box's font: a minus sign
// and ten of the font's widest digit.
QString WidestInt32Text(const QLineEdit* edit);

// The box is never narrower than what shows `text` whole: frame, margins and
// the cursor included.
void ReserveTextWidth(QLineEdit* edit, const QString& text);

// The same for the widest signed 32-bit value.
void ReserveInt32Width(QLineEdit* edit);

}  // namespace device
