#pragma once

// The hyperlink column trait: cells drawn as links (coloured, underlined).
// A click on the link text opens prefix + cell text + suffix: the cell text
// is percent-encoded, and the link opens only as an http, https or mailto
// address in the desktop's handler, or, with an application set, is handed
// to that program as its one argument (no shell). A link that cannot be
// opened is reported.

#include "grid/column_trait_image.h"

#include <QString>
#include <QUrl>
#include <functional>

class CColumnTraitHyperLink : public CColumnTraitImage {
public:
    CColumnTraitHyperLink();
    ~CColumnTraitHyperLink() override;

    using CColumnTraitImage::OnEditBegin;

    int OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) override;
    QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column) override;
    bool OnCellFont(grid::ListCustomDraw& draw, QFont& font) override;
    bool GetCellTextColor(grid::ListCustomDraw& draw, grid::COLORREF& color) override;
    void Accept(CColumnTraitVisitor& visitor) override;
    // Opens the link of a cell text; false when it was refused or failed.
    virtual bool OnShellExecute(CTableListCtrl& grid, int row, int column, const QString& text);
    // Where the link text of a cell is drawn, in the grid's client coordinates.
    virtual QRect GetTextRect(CTableListCtrl& grid, int row, int column, const QString& text);

    // The link of a cell text: prefix + encoded text + suffix.
    QString BuildLink(const QString& text) const;

    void SetLinkColor(grid::COLORREF color) { link_color_ = color; }
    grid::COLORREF GetLinkColor() const { return link_color_; }
    void SetLinkColorHot(grid::COLORREF color) { link_color_hot_ = color; }
    grid::COLORREF GetLinkColorHot() const { return link_color_hot_; }
    void SetShellOperation(const QString& verb) { shell_operation_ = verb; }
    QString GetShellOperation() const { return shell_operation_; }
    void SetShellApplication(const QString& program) { shell_application_ = program; }
    QString GetShellApplication() const { return shell_application_; }
    void SetShellFilePrefix(const QString& prefix) { shell_file_prefix_ = prefix; }
    QString GetShellFilePrefix() const { return shell_file_prefix_; }
    void SetShellFileSuffix(const QString& suffix) { shell_file_suffix_ = suffix; }
    QString GetShellFileSuffix() const { return shell_file_suffix_; }
    void SetShellShowCommand(int command) { shell_show_command_ = command; }
    int GetShellShowCommand() const { return shell_show_command_; }

    // The desktop's opening of an address, the start of a program with its
    // arguments and the report of a failure; tests put their own in.
    std::function<bool(const QUrl&)> open_url_;
    std::function<bool(const QString&, const QStringList&)> start_program_;
    std::function<void(CTableListCtrl&, const QString&)> report_failure_;

    grid::COLORREF link_color_ = grid::Rgb(22, 74, 170);
    grid::COLORREF link_color_hot_ = grid::Rgb(0, 85, 255);
    QString shell_operation_;    // kept; the desktop has one way of opening
    QString shell_application_;  // empty: the link itself is opened
    QString shell_file_prefix_;
    QString shell_file_suffix_;
    int shell_show_command_ = 1;  // kept; windows open as the desktop decides
};
