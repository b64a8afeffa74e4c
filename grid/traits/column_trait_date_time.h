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

    void SetFormat(const QString& format) { format_ = format; }
    QString GetFormat() const { return format_; }
    void SetStyle(std::uint32_t style) { picker_style_ = style; }
    std::uint32_t GetStyle() const { return picker_style_; }
    // Flags: kParseDateOnly and kParseTimeOnly keep that part of the value only.
    void SetParseDateTime(std::uint32_t flags, const QLocale& locale) {
        parse_flags_ = flags;
        parse_locale_ = locale;
    }

    static constexpr std::uint32_t kParseTimeOnly = grid::kParseTimeOnly;
    static constexpr std::uint32_t kParseDateOnly = grid::kParseDateOnly;
    // The value of a text that does not parse.
    static QDateTime Epoch();

    QString format_;  // the picker's display format; empty: the locale's short date
    std::uint32_t parse_flags_ = 0;
    QLocale parse_locale_;  // the user's locale
    std::uint32_t picker_style_ = grid::DTS_APPCANPARSE;
};
