#pragma once

// An IPv4 address field: four numbers 0 to 255 separated by points, each of
// which may be left blank while typing.

#include <QLineEdit>
#include <array>
#include <cstdint>

class IpAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // Fills `bytes` with the four fields (blank fields give 0) and returns the
    // number of fields that are not blank.
    int GetAddress(std::array<std::uint8_t, 4>& bytes) const;
    void SetAddressText(const QString& text) { setText(text); }
};
