#pragma once

// The date-time column trait: a cell holding a date and time is edited in an
// in-place date-time picker with a calendar pop-up, and the column sorts by
// the parsed dates. A text that does not parse counts as 1 January 1970
// 00:00:00.

#include "grid/column_trait_image.h"
#include "grid/traits/date_time_parse.h"
#include "grid/traits/edit_styles.h"

#include <QDateTime>
#include <QLocale>
#include <cstdint>

class CColumnTraitDateTime : public CColumnTraitImage {
public:
    CColumnTraitDateTime();
    ~CColumnTraitDateTime() override;

    using CColumnTraitImage::OnEditBegin;
    using CColumnTraitImage::OnSortRows;

    QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column) override;
    int OnSortRows(const QString& first, const QString& second, bool ascending) override;
    void Accept(CColumnTraitVisitor& visitor) override;
    // The text as a date and time; false (and 1 January 1970 00:00:00) when it does not parse.
    virtual bool ParseDateTime(const QString& text, QDateTime& value) const;
    virtual QWidget* CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style, const QRect& rect);

    void SetFormat(const QString& format) { m_Format = format; }
    QString GetFormat() const { return m_Format; }
    void SetStyle(std::uint32_t style) { m_PickerStyle = style; }
    std::uint32_t GetStyle() const { return m_PickerStyle; }
    // Flags: kParseDateOnly and kParseTimeOnly keep that part of the value only.
    void SetParseDateTime(std::uint32_t flags, const QLocale& locale) {
        m_ParseFlags = flags;
        m_ParseLocale = locale;
    }

    static constexpr std::uint32_t kParseTimeOnly = grid::kParseTimeOnly;
    static constexpr std::uint32_t kParseDateOnly = grid::kParseDateOnly;
    // The value of a text that does not parse.
    static QDateTime Epoch();

    QString m_Format;  // the picker's display format; empty: the locale's short date
    std::uint32_t m_ParseFlags = 0;
    QLocale m_ParseLocale;  // the user's locale
    std::uint32_t m_PickerStyle = grid::DTS_APPCANPARSE;
};
