#include "app/ip_address_edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

IpAddressEdit::IpAddressEdit(QWidget* parent) : QLineEdit(parent) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)?\.){0,3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)?$)"));
    setValidator(new QRegularExpressionValidator(pattern, this));
    setMaxLength(15);
}

int IpAddressEdit::GetAddress(std::array<std::uint8_t, 4>& bytes) const {
    bytes = {0, 0, 0, 0};
    const QStringList fields = text().split(QLatin1Char('.'));
    int filled = 0;
    for (int i = 0; i < 4 && i < fields.size(); ++i) {
        bool ok = false;
        const int value = fields[i].trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 255) continue;
        bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(value);
        ++filled;
    }
    return filled;
}
