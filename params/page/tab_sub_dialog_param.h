#pragma once

// TAB_SUB_DIALOG_PARAM: the parameter-table page of every debug window. A
// grid of the device model's parameters (set values edited in place, changed
// rows marked) and eight buttons: Upload, Read, Save, Upload & Save, Factory
// Reset, Reboot, Import and Export.
//
// The device buttons only raise requests; the window's communication thread
// serves them after its next poll cycle through the hooks below (the work
// itself is ParamTransfer's). Upload and Upload & Save check the set values
// when clicked and keep the converted values for the service. Import and
// export start in their click handlers and read or write the file as a file
// job (platform/qt/file_task.h); they are refused while a request is being
// served, and an export also while the last read left rows without a value.

#include <QPointer>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "device/frame/page_hooks.h"
#include "grid/table_list_ctrl_groups.h"
#include "params/transfer/param_transfer.h"
#include "platform/language.h"

class QPushButton;
class CRowTraitThemed;
class CColumnTrait;

class TAB_SUB_DIALOG_PARAM : public QWidget, public device::ParamPageHooks, private params::ParamSheet {
    Q_OBJECT
public:
    // Control identifiers, also the widgets' object names.
    static constexpr int IDD = 153;
    static constexpr int IDC_LIST = 1149;
    static constexpr int IDC_UPLOAD = 1029;
    static constexpr int IDC_SAVE = 1135;
    static constexpr int IDC_UPLOAD_AND_SAVE = 1028;
    static constexpr int IDC_READ = 1032;
    static constexpr int IDC_IMPORT = 1134;
    static constexpr int IDC_EXPORT = 1136;
    static constexpr int IDC_FACTORY_RESET = 1031;
    static constexpr int IDC_REBOOT = 1030;

    explicit TAB_SUB_DIALOG_PARAM(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_PARAM() override;

    // ---- device::ParamPageHooks -------------------------------------------------
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override;
    void ApplyPageTexts(int tableType) override;
    bool TableFilled() const override { return transfer_.TableFilled(); }
    void FillTable(modbus_base& link, platform::StopToken stop) override;
    void ReadCurrentValues(modbus_base& link, platform::StopToken stop) override;
    void EnableButtons(platform::StopToken stop) override;
    void DisableButtons(platform::StopToken stop) override;
    bool IsRequested(Request request) const override { return transfer_.IsRequested(request); }
    void Raise(Request request) override { transfer_.Raise(request); }
    void Serve(Request request, modbus_base& link, platform::StopToken stop) override;

    // ---- page ---------------------------------------------------------------------
    // UI: checks the set values before an upload (a box names the first
    // offending row); 1 valid, -1 refused. On success the converted values
    // are kept for the request.
    int ValidateSetValues(Request request);
    // UI: marks every row whose set value differs from its current value.
    void HighlightChangedRows();

    Language LanguageIndex() const { return language_index_; }
    CTableListCtrlGroups& Grid() { return *grid_; }
    params::ParamTransfer& Transfer() { return transfer_; }
    QPushButton* Button(int id) const;

    // Button handlers (also what a click runs).
    void OnUploadClicked();
    void OnUploadAndSaveClicked();
    void OnSaveClicked();
    void OnFactoryResetClicked();
    void OnRebootClicked();
    void OnReadClicked();
    void OnImportClicked();
    void OnExportClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- params::ParamSheet (communication thread) ---------------------------------
    platform::BoxResult ShowBox(platform::StopToken stop, const platform::BoxRequest& request) override;
    bool PrepareTable(platform::StopToken stop, const std::vector<std::string>& headings,
                      const std::vector<int>& widths) override;
    bool ShowTable(platform::StopToken stop, const std::vector<params::ShownRow>& rows) override;
    bool ShowReadValues(platform::StopToken stop, const std::vector<params::ReadRow>& rows) override;
    bool SetServiceRunning(platform::StopToken stop, bool running) override;

    QString Text(const char* english, const char* chinese) const;
    // A box with an OK button; `closed` runs when it has been answered.
    void Tell(const char* captionEn, const char* captionZh, const char* textEn, const char* textZh,
              std::function<void()> closed = {});
    void Tell(const QString& caption, const QString& text, std::function<void()> closed = {});
    void UpdateEnabled();
    void AutoSizeColumns();
    // Row states from the texts: "highlight" where set and current value
    // differ, and on every row that the last read could not fill.
    void MarkChangedRows();
    QString FileFilter() const;
    // The device type as the extension of an exported file (none when the
    // filter offers every file).
    QString FileSuffix() const;
    // Whether the last read left any row without a value; an export then
    // says so instead of writing.
    bool AnyRowUnread() const;
    void TellExportUnread(std::function<void()> closed);
    // Import and Export off from the click of `starter` on; the focus, which
    // leaves the button as it goes off, comes back to it when the operation
    // ends, unless the user has put it elsewhere meanwhile.
    void BeginFileOperation(QPushButton* starter);
    // What follows the file dialog's answer; each ends with a result box,
    // and the file operation ends when that box closes.
    void EndFileOperation();
    void ExportTo(const QString& path);
    void ImportFrom(const QString& path);
    // The file's bytes, read by ImportFrom's job, into the set values.
    void ApplyImport(const std::optional<std::string>& bytes, std::size_t rows);
    // Texts of one list column for every row, in row order.
    std::vector<std::string> ColumnTexts(int column) const;

    const ConnectionInfo* connection_info_ = nullptr;
    Language language_index_ = Language::Chinese;
    CTableListCtrlGroups* grid_ = nullptr;
    CRowTraitThemed* row_trait_ = nullptr;           // owned by the grid once installed
    std::array<CColumnTrait*, 20> column_traits_{};  // owned by the grid
    params::ParamTransfer transfer_;

    struct FlagButton {
        int id;
        QPushButton* button;
    };
    std::array<FlagButton, 8> buttons_{};

    // UI thread only.
    bool buttons_enabled_ = true;
    bool service_running_ = false;
    bool file_operation_ = false;
    QPointer<QPushButton> file_starter_;     // had the focus when its operation began
    QPointer<QWidget> file_focus_stand_in_;  // took the focus from it
    std::vector<bool> unread_;               // per list row: its registers could not be read
};
