#include "params/page/tab_sub_dialog_param.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/frame/page_keys.h"
#include "discovery/connection_info.h"
#include "grid/column_trait_combo.h"
#include "grid/row_trait.h"
#include "params/transfer/param_values.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/control_text.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"

using platform::U;

namespace {

struct ButtonText {
    int id;
    const char* english;
    const char* chinese;
    const char* tipEnglish;
    const char* tipChinese;
};

// In the order of the page's button records.
constexpr std::array<ButtonText, 8> kButtonTexts{{
    {TAB_SUB_DIALOG_PARAM::IDC_UPLOAD, "Upload", "上传", "Upload settings to device (without saving)",
     "设定值上传到设备，不保存"},
    {TAB_SUB_DIALOG_PARAM::IDC_SAVE, "Save", "保存", "Save current settings to device flash", "将当前值保存到存储器中"},
    {TAB_SUB_DIALOG_PARAM::IDC_UPLOAD_AND_SAVE, "Upload & Save", "上传并保存", "Upload and save parameters",
     "上传并保存参数"},
    {TAB_SUB_DIALOG_PARAM::IDC_READ, "Read", "读取", "Read parameters from device", "从设备中读取参数"},
    {TAB_SUB_DIALOG_PARAM::IDC_IMPORT, "Import", "参数导入", "Import configuration file (overwrites current settings)",
     "导入配置文件(覆盖设定值)"},
    {TAB_SUB_DIALOG_PARAM::IDC_EXPORT, "Export", "参数导出", "Export configuration file (exports current settings)",
     "导出配置文件(当前值导出)"},
    {TAB_SUB_DIALOG_PARAM::IDC_FACTORY_RESET, "Factory Reset", "参数恢复出厂",
     "Restore parameters to factory defaults only", "仅参数恢复出厂值"},
    {TAB_SUB_DIALOG_PARAM::IDC_REBOOT, "Reboot", "重启", "Reboot device", "重启设备"},
}};

constexpr int kToolTipDurationMs = 6000;
constexpr int kComboPlaceholderItems = 100;

}  // namespace

TAB_SUB_DIALOG_PARAM::TAB_SUB_DIALOG_PARAM(QWidget* parent)
    : QWidget(parent), grid_(new CTableListCtrlGroups(this)), transfer_(grid_->GetModel(), *this) {
    setObjectName(QString::number(IDD));
    grid_->setObjectName(QString::number(IDC_LIST));
    grid_->ModifyStyle(0, grid::LVS_SHOWSELALWAYS);
    // A heading without sort buttons: list row i stays model row i.
    grid_->header()->setSectionsClickable(false);

    for (std::size_t i = 0; i < kButtonTexts.size(); ++i) {
        auto* button = new QPushButton(platform::ControlText(kButtonTexts[i].chinese), this);
        button->setObjectName(QString::number(kButtonTexts[i].id));
        button->setAutoDefault(false);
        buttons_[i] = {kButtonTexts[i].id, button};
    }

    // The button row: Upload, Read, Save, Upload & Save, Factory Reset,
    // a gap, Reboot, a gap, Import, Export.
    // Tab goes from the grid along the buttons in the order they show.
    auto* buttons = new QHBoxLayout;
    QWidget* previous = grid_;
    for (const int id :
         {IDC_UPLOAD, IDC_READ, IDC_SAVE, IDC_UPLOAD_AND_SAVE, IDC_FACTORY_RESET, IDC_REBOOT, IDC_IMPORT, IDC_EXPORT}) {
        if (id == IDC_REBOOT || id == IDC_IMPORT) buttons->addSpacing(40);
        buttons->addWidget(Button(id));
        setTabOrder(previous, Button(id));
        previous = Button(id);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(Button(IDC_UPLOAD), &QPushButton::clicked, this, [this] { OnUploadClicked(); });
    connect(Button(IDC_UPLOAD_AND_SAVE), &QPushButton::clicked, this, [this] { OnUploadAndSaveClicked(); });
    connect(Button(IDC_SAVE), &QPushButton::clicked, this, [this] { OnSaveClicked(); });
    connect(Button(IDC_FACTORY_RESET), &QPushButton::clicked, this, [this] { OnFactoryResetClicked(); });
    connect(Button(IDC_REBOOT), &QPushButton::clicked, this, [this] { OnRebootClicked(); });
    connect(Button(IDC_READ), &QPushButton::clicked, this, [this] { OnReadClicked(); });
    connect(Button(IDC_IMPORT), &QPushButton::clicked, this, [this] { OnImportClicked(); });
    connect(Button(IDC_EXPORT), &QPushButton::clicked, this, [this] { OnExportClicked(); });

    qApp->installEventFilter(this);
}

TAB_SUB_DIALOG_PARAM::~TAB_SUB_DIALOG_PARAM() { qApp->removeEventFilter(this); }

QPushButton* TAB_SUB_DIALOG_PARAM::Button(int id) const {
    for (const FlagButton& b : buttons_) {
        if (b.id == id) return b.button;
    }
    return nullptr;
}

QString TAB_SUB_DIALOG_PARAM::Text(const char* english, const char* chinese) const {
    return QString::fromUtf8(Pick(language_index_, english, chinese));
}

void TAB_SUB_DIALOG_PARAM::Tell(const char* captionEn, const char* captionZh, const char* textEn, const char* textZh,
                                std::function<void()> closed) {
    Tell(Text(captionEn, captionZh), Text(textEn, textZh), std::move(closed));
}

void TAB_SUB_DIALOG_PARAM::Tell(const QString& caption, const QString& text, std::function<void()> closed) {
    platform::BoxRequest request;
    request.caption = caption.toStdString();
    request.text = text.toStdString();
    request.buttons = platform::BoxButtons::Ok;
    platform::OpenMessageBox(request, this, [closed = std::move(closed)](platform::BoxResult) {
        if (closed) closed();
    });
}

// ---- hooks ----------------------------------------------------------------------------------

void TAB_SUB_DIALOG_PARAM::SetConnectionInfo(const ConnectionInfo* info) { connection_info_ = info; }

void TAB_SUB_DIALOG_PARAM::ApplyPageTexts(int tableType) {
    language_index_ = connection_info_ ? connection_info_->language_index : Language::Chinese;
    ParamTableModel& model = grid_->GetModel();
    model.SetLanguage(language_index_);
    transfer_.SetLanguage(language_index_);
    for (std::size_t i = 0; i < kButtonTexts.size(); ++i) {
        QPushButton* button = buttons_[i].button;
        button->setText(platform::ControlText(Text(kButtonTexts[i].english, kButtonTexts[i].chinese)));
        button->setToolTip(Text(kButtonTexts[i].tipEnglish, kButtonTexts[i].tipChinese));
        button->setToolTipDuration(kToolTipDurationMs);
    }
    model.SetModelMode(1);
    model.SetTableType(tableType);
    platform::SetAccessibleName(grid_, language_index_, "Parameter table", "参数表");
}

void TAB_SUB_DIALOG_PARAM::FillTable(modbus_base& link, platform::StopToken stop) { transfer_.FillTable(link, stop); }

void TAB_SUB_DIALOG_PARAM::ReadCurrentValues(modbus_base& link, platform::StopToken stop) {
    transfer_.ReadAndReport(link, stop);
}

void TAB_SUB_DIALOG_PARAM::EnableButtons(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        buttons_enabled_ = true;
        UpdateEnabled();
    });
}

void TAB_SUB_DIALOG_PARAM::DisableButtons(platform::StopToken stop) {
    transfer_.ConnectionLost();
    platform::RunOnUiThread(stop, [this] {
        buttons_enabled_ = false;
        UpdateEnabled();
    });
}

void TAB_SUB_DIALOG_PARAM::Serve(Request request, modbus_base& link, platform::StopToken stop) {
    transfer_.Serve(request, link, stop);
}

void TAB_SUB_DIALOG_PARAM::UpdateEnabled() {
    const bool idle = buttons_enabled_ && !service_running_;
    for (const FlagButton& b : buttons_) {
        const bool file = b.id == IDC_IMPORT || b.id == IDC_EXPORT;
        b.button->setEnabled(file ? idle && !file_operation_ : buttons_enabled_);
    }
    grid_->setEnabled(idle);
}

// ---- clicks ------------------------------------------------------------------------------------

int TAB_SUB_DIALOG_PARAM::ValidateSetValues(Request request) {
    if (!transfer_.TableFilled()) return -1;
    const ParamTableModel& model = grid_->GetModel();
    if (model.GetModelMode() != 1) std::abort();
    const params::SetValueCheck check =
        params::CheckSetValues(model, transfer_.TableType(), ColumnTexts(5), ColumnTexts(6));
    if (check.error != params::SetValueError::None) {
        const params::SetValueMessage message = params::SetValueErrorMessage(check, language_index_);
        platform::BoxRequest box;
        box.caption = message.caption;
        box.text = message.text;
        platform::OpenMessageBox(box, this);
        return -1;
    }
    transfer_.PrepareUpload(request, check.values);
    return 1;
}

void TAB_SUB_DIALOG_PARAM::OnUploadClicked() {
    if (ValidateSetValues(Request::Upload) == -1) return;
    transfer_.Raise(Request::Upload);
}

void TAB_SUB_DIALOG_PARAM::OnUploadAndSaveClicked() {
    if (ValidateSetValues(Request::UploadAndSave) == -1) return;
    transfer_.Raise(Request::UploadAndSave);
}

void TAB_SUB_DIALOG_PARAM::OnSaveClicked() { transfer_.Raise(Request::Save); }
void TAB_SUB_DIALOG_PARAM::OnFactoryResetClicked() { transfer_.Raise(Request::FactoryReset); }
void TAB_SUB_DIALOG_PARAM::OnRebootClicked() { transfer_.Raise(Request::Reboot); }
void TAB_SUB_DIALOG_PARAM::OnReadClicked() { transfer_.Raise(Request::Read); }

std::vector<std::string> TAB_SUB_DIALOG_PARAM::ColumnTexts(int column) const {
    const int rows = std::min<int>(grid_->GetItemCount(), static_cast<int>(grid_->GetModel().GetRowCount()));
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int i = 0; i < rows; ++i) texts.push_back(grid_->GetItemText(i, column).toStdString());
    return texts;
}

void TAB_SUB_DIALOG_PARAM::HighlightChangedRows() {
    if (!transfer_.TableFilled()) return;
    MarkChangedRows();
    if (grid_->GetItemCount() > 0) grid_->SetFocusRow(grid_->GetItemCount() - 1);
}

void TAB_SUB_DIALOG_PARAM::MarkChangedRows() {
    ParamTableModel& model = grid_->GetModel();
    const int rows = std::min<int>(grid_->GetItemCount(), static_cast<int>(model.GetRowCount()));
    for (int i = 0; i < rows; ++i) {
        const bool unread = static_cast<std::size_t>(i) < unread_.size() && unread_[static_cast<std::size_t>(i)];
        const bool changed = unread || grid_->GetItemText(i, 5) != grid_->GetItemText(i, 6);
        model.SetRowState(static_cast<unsigned>(i), changed ? "highlight" : "");
    }
    grid_->viewport()->update();
}

void TAB_SUB_DIALOG_PARAM::AutoSizeColumns() {
    for (int c = 1; c < grid_->GetColumnCount(); ++c) grid_->SetColumnWidthAuto(c, true);
}

// ---- keys ------------------------------------------------------------------------------------------

bool TAB_SUB_DIALOG_PARAM::eventFilter(QObject* watched, QEvent* event) {
    if (const auto answer = device::FilterPageKey(*this, watched, event, [this] { focusNextChild(); })) return *answer;
    return QWidget::eventFilter(watched, event);
}

// ---- sheet: the communication thread's widget steps ----------------------------------------------

platform::BoxResult TAB_SUB_DIALOG_PARAM::ShowBox(platform::StopToken stop, const platform::BoxRequest& request) {
    return platform::ShowMessageBoxFromWorker(stop, request, this);
}

bool TAB_SUB_DIALOG_PARAM::PrepareTable(platform::StopToken stop, const std::vector<std::string>& headings,
                                        const std::vector<int>& widths) {
    return platform::RunOnUiThread(stop, [this, headings, widths] {
               // A table that an interrupted fill left behind goes first.
               grid_->DeleteAllItems();
               while (grid_->GetColumnCount() > 0) grid_->DeleteColumn(grid_->GetColumnCount() - 1);
               column_traits_.fill(nullptr);

               auto rowTrait = std::make_unique<CRowTraitThemed>();
               row_trait_ = rowTrait.get();
               grid_->SetDefaultRowTrait(std::move(rowTrait));
               grid_->EnableVisualStyles(false);
               grid_->InsertHiddenLabelColumn();
               for (std::size_t c = 0; c < headings.size(); ++c) {
                   std::unique_ptr<CColumnTrait> trait;
                   if (c == SetValue) {
                       auto combo = std::make_unique<CColumnTraitCombo>();
                       combo->SetStyle(grid::CBS_DROPDOWNLIST);
                       for (int k = 0; k < kComboPlaceholderItems; ++k) combo->AddItem(k, QStringLiteral("text0"));
                       column_traits_[c] = combo.get();
                       trait = std::move(combo);
                   }
                   grid_->InsertColumnTrait(static_cast<int>(c) + 1, U(headings[c]), grid::LVCFMT_LEFT, widths[c],
                                            static_cast<int>(c), std::move(trait));
               }
               grid_->setVisible(false);
           }) == platform::UiCallStatus::Done;
}

bool TAB_SUB_DIALOG_PARAM::ShowTable(platform::StopToken stop, const std::vector<params::ShownRow>& rows) {
    return platform::RunOnUiThread(stop, [this, rows] {
               for (std::size_t r = 0; r < rows.size(); ++r) {
                   const int item = grid_->InsertItem(grid_->GetItemCount(), U(rows[r][PN]));
                   grid_->SetItemText(item, 0, QString::number(r));
                   for (std::size_t c = 0; c < rows[r].size(); ++c) {
                       grid_->SetItemText(item, static_cast<int>(c) + 1, U(rows[r][c]));
                   }
               }
               unread_.assign(rows.size(), false);
               AutoSizeColumns();
               grid_->setVisible(true);
               MarkChangedRows();
               // The table opens on its first row.
               if (grid_->GetItemCount() > 0) grid_->SetFocusRow(0);
           }) == platform::UiCallStatus::Done;
}

bool TAB_SUB_DIALOG_PARAM::ShowReadValues(platform::StopToken stop, const std::vector<params::ReadRow>& rows) {
    return platform::RunOnUiThread(stop, [this, rows] {
               const int focus = grid_->GetFocusRow();
               grid_->setVisible(false);
               const int count = std::min<int>(grid_->GetItemCount(), static_cast<int>(rows.size()));
               unread_.resize(static_cast<std::size_t>(std::max(count, 0)), false);
               for (int i = 0; i < count; ++i) {
                   const params::ReadRow& row = rows[static_cast<std::size_t>(i)];
                   if (row.kind == params::ReadRow::Kind::Keep) continue;
                   // An unread row shows no value rather than an old one; a
                   // set value still to be written stays.
                   const QString text = row.kind == params::ReadRow::Kind::Value ? U(row.text) : QString();
                   if (!row.keepSetValue) grid_->SetItemText(i, 5, text);
                   grid_->SetItemText(i, 6, text);
                   unread_[static_cast<std::size_t>(i)] = row.kind == params::ReadRow::Kind::Unread;
               }
               // Rows whose values arrived are equal now; the others keep their mark.
               MarkChangedRows();
               grid_->setVisible(true);
               AutoSizeColumns();
               if (focus >= 0) grid_->SetFocusRow(focus);
           }) == platform::UiCallStatus::Done;
}

bool TAB_SUB_DIALOG_PARAM::SetServiceRunning(platform::StopToken stop, bool running) {
    return platform::RunOnUiThread(stop, [this, running] {
               service_running_ = running;
               UpdateEnabled();
           }) == platform::UiCallStatus::Done;
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_param.cpp"  // NOLINT(bugprone-suspicious-include)
