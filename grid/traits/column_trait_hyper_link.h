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

    void SetLinkColor(grid::COLORREF color) { m_LinkColor = color; }
    grid::COLORREF GetLinkColor() const { return m_LinkColor; }
    void SetLinkColorHot(grid::COLORREF color) { m_LinkColorHot = color; }
    grid::COLORREF GetLinkColorHot() const { return m_LinkColorHot; }
    void SetShellOperation(const QString& verb) { m_ShellOperation = verb; }
    QString GetShellOperation() const { return m_ShellOperation; }
    void SetShellApplication(const QString& program) { m_ShellApplication = program; }
    QString GetShellApplication() const { return m_ShellApplication; }
    void SetShellFilePrefix(const QString& prefix) { m_ShellFilePrefix = prefix; }
    QString GetShellFilePrefix() const { return m_ShellFilePrefix; }
    void SetShellFileSuffix(const QString& suffix) { m_ShellFileSuffix = suffix; }
    QString GetShellFileSuffix() const { return m_ShellFileSuffix; }
    void SetShellShowCommand(int command) { m_ShellShowCommand = command; }
    int GetShellShowCommand() const { return m_ShellShowCommand; }

    // The desktop's opening of an address, the start of a program with its
    // arguments and the report of a failure; tests put their own in.
    std::function<bool(const QUrl&)> m_OpenUrl;
    std::function<bool(const QString&, const QStringList&)> m_StartProgram;
    std::function<void(CTableListCtrl&, const QString&)> m_ReportFailure;

    grid::COLORREF m_LinkColor = grid::Rgb(22, 74, 170);
    grid::COLORREF m_LinkColorHot = grid::Rgb(0, 85, 255);
    QString m_ShellOperation;    // kept; the desktop has one way of opening
    QString m_ShellApplication;  // empty: the link itself is opened
    QString m_ShellFilePrefix;
    QString m_ShellFileSuffix;
    int m_ShellShowCommand = 1;  // kept; windows open as the desktop decides
};
