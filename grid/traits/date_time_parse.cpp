#include "grid/traits/date_time_parse.h"

#include <QStringList>

namespace grid {

QDateTime DateTimeEpoch() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0)); }

bool ParseDateTimeText(const QString& text, std::uint32_t flags, const QLocale& locale, QDateTime& value) {
    value = DateTimeEpoch();
    const QString t = text.simplified();
    if (t.isEmpty()) return false;
    static const QStringList kDateTimes = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),     QStringLiteral("yyyy-MM-dd H:mm"),
        QStringLiteral("yyyy/M/d H:mm:ss"),        QStringLiteral("yyyy/M/d H:mm"),
        QStringLiteral("d.M.yyyy H:mm:ss"),        QStringLiteral("d.M.yyyy H:mm"),
        QStringLiteral("M/d/yyyy H:mm:ss"),        QStringLiteral("M/d/yyyy h:mm:ss AP"),
        QStringLiteral("M/d/yyyy H:mm"),
    };
    static const QStringList kDates = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d"),
                                       QStringLiteral("d.M.yyyy"), QStringLiteral("M/d/yyyy")};
    static const QStringList kTimes = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("h:mm:ss AP"),
                                       QStringLiteral("h:mm AP")};
    const QLocale c = QLocale::c();
    QDateTime found;
    // The parse locale's own forms first, then the fixed forms.
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (!found.isValid()) found = locale.toDateTime(t, type);
        if (!found.isValid()) {
            const QDate date = locale.toDate(t, type);
            if (date.isValid()) found = QDateTime(date, QTime(0, 0));
        }
    }
    for (const QString& format : kDateTimes) {
        if (found.isValid()) break;
        found = c.toDateTime(t, format);
    }
    for (const QString& format : kDates) {
        if (found.isValid()) break;
        const QDate date = c.toDate(t, format);
        if (date.isValid()) found = QDateTime(date, QTime(0, 0));
    }
    for (const QString& format : kTimes) {
        if (found.isValid()) break;
        const QTime time = c.toTime(t, format);
        // A time alone lies on the day that the zero date value stands for.
        if (time.isValid()) found = QDateTime(QDate(1899, 12, 30), time);
    }
    if (!found.isValid()) return false;
    if (flags & kParseDateOnly) found.setTime(QTime(0, 0));
    if (flags & kParseTimeOnly) found.setDate(QDate(1899, 12, 30));
    value = found;
    return true;
}

}  // namespace grid
