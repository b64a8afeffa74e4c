#include "chart/waveform/tab_sub_dialog_chart_static.h"

#include "device/frame/led_images.h"
#include "device/frame/page_keys.h"
#include "device/link/edit_ex.h"
#include "device/link/modbus_base.h"
#include "discovery/connection_info.h"
#include "grid/column_trait_combo.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl_groups.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using waveform::kChannelCount;
using waveform::kTraceCount;

constexpr int kComboPlaceholderItems = 100;

struct TextPair {
    const char* english;
    const char* chinese;
};

constexpr std::array<TextPair, 8> kDurationTexts{{{"1 second", "1秒"},
                                                  {"2 second", "2秒"},
                                                  {"4 second", "4秒"},
                                                  {"6 second", "6秒"},
                                                  {"8 second", "8秒"},
                                                  {"10 second", "10秒"},
                                                  {"15 second", "15秒"},
                                                  {"20 second", "20秒"}}};

constexpr std::array<TextPair, 9> kTimeScaleTexts{{{"1 ms/div", "1ms/格"},
                                                   {"5 ms/div", "5ms/格"},
                                                   {"10 ms/div", "10ms/格"},
                                                   {"50 ms/div", "50ms/格"},
                                                   {"100 ms/div", "100ms/格"},
                                                   {"200 ms/div", "200ms/格"},
                                                   {"500 ms/div", "500ms/格"},
                                                   {"1000 ms/div", "1000ms/格"},
                                                   {"2000 ms/div", "2000ms/格"}}};

constexpr std::array<TextPair, kTraceCount> kMotorTraceNames{{{"Ramp Position", "斜坡位置"},
                                                              {"Ramp Velocity", "斜坡速度"},
                                                              {"Encoder Position", "编码器位置"},
                                                              {"Encoder Velocity", "编码器速度"},
                                                              {"Position Error", "位置误差"},
                                                              {"Velocity Error", "速度误差"}}};
constexpr TextPair kPhaseACurrent{"Phase A Current", "A相电流"};
constexpr TextPair kPhaseBCurrent{"Phase B Current", "B相电流"};

constexpr std::array<QRgb, kTraceCount> kTraceColours{qRgb(211, 44, 31), qRgb(2, 204, 254), qRgb(4, 244, 137),
                                                      qRgb(254, 1, 154), qRgb(153, 0, 250), qRgb(255, 165, 0)};

QString Id(int id) { return QString::number(id); }

}  // namespace

TAB_SUB_DIALOG_CHART_STATIC::TAB_SUB_DIALOG_CHART_STATIC(QWidget* parent) : QWidget(parent) {
    setObjectName(Id(IDD));
    BuildControls();

    // What the dialog's initialisation does.
    m_XWindowMin = 0;
    m_XWindowMax = 5000;
    m_XWindowCentre = 2500;
    for (auto& row : m_Readouts)
        for (QLineEdit* edit : row) edit->clear();
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelControls& controls = m_ChannelControls[static_cast<std::size_t>(c)];
        m_Channels[static_cast<std::size_t>(c)].xOffset = 0;
        controls.xOffset->setText(QStringLiteral("0"));
        controls.check->setEnabled(false);
        controls.xOffset->setEnabled(false);
        device::SetLed(controls.icon, device::Led::Grey);
    }
    qApp->installEventFilter(this);
    m_Worker.Start([this](platform::StopToken stop) { RecordingThreadProc(std::move(stop)); });
}

TAB_SUB_DIALOG_CHART_STATIC::~TAB_SUB_DIALOG_CHART_STATIC() {
    StopWorker();
    qApp->removeEventFilter(this);
}

void TAB_SUB_DIALOG_CHART_STATIC::BuildControls() {
    m_Chart = new CPlotCtrl(this);
    m_Chart->setObjectName(Id(IDC_CHART));
    m_Chart->setMinimumSize(400, 240);
    m_TraceList = new CTableListCtrlGroups(this);
    m_TraceList->setObjectName(Id(IDC_TRACE_LIST));
    m_TraceList->ModifyStyle(0, grid::LVS_SHOWSELALWAYS);
    m_TraceList->setMinimumWidth(300);

    m_DurationCombo = new QComboBox(this);
    m_DurationCombo->setObjectName(Id(IDC_DURATION));
    m_TimeScaleCombo = new QComboBox(this);
    m_TimeScaleCombo->setObjectName(Id(IDC_TIME_SCALE));
    m_TimeScaleCombo->setEnabled(false);
    m_ExportButton = new QPushButton(QString::fromUtf8("导出波形"), this);
    m_ExportButton->setObjectName(Id(IDC_EXPORT));
    m_ExportButton->setAutoDefault(false);
    m_CursorXEdit = new QLineEdit(this);
    m_CursorXEdit->setObjectName(Id(IDC_CURSOR_X));
    m_CursorXEdit->setReadOnly(true);
    const std::array<int, 4> captionIds{IDC_CAPTION_DURATION, IDC_CAPTION_X_OFFSET, IDC_CAPTION_TIME_SCALE,
                                        IDC_CAPTION_CURSOR_X};
    for (std::size_t i = 0; i < m_Captions.size(); ++i) {
        m_Captions[i] = new QLabel(this);
        m_Captions[i]->setObjectName(Id(captionIds[i]));
    }
    for (int t = 0; t < kTraceCount; ++t) {
        auto* caption = new QLabel(this);
        caption->setObjectName(Id(IDC_TRACE_CAPTION_1 + t));
        m_TraceCaptions[static_cast<std::size_t>(t)] = caption;
    }
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelControls& controls = m_ChannelControls[static_cast<std::size_t>(c)];
        controls.check = new QCheckBox(this);
        controls.check->setObjectName(Id(IDC_CHANNEL_CHECK_1 + c));
        controls.xOffset = new CEditEx(this);
        controls.xOffset->setObjectName(Id(IDC_X_OFFSET_1 + c));
        controls.xOffset->setMaximumWidth(80);
        controls.record = new QPushButton(QString::fromUtf8("录制"), this);
        controls.record->setObjectName(Id(IDC_RECORD_1 + c));
        controls.record->setAutoDefault(false);
        controls.icon = new QLabel(this);
        controls.icon->setObjectName(Id(IDC_STATUS_ICON_1 + c));
        for (int t = 0; t < kTraceCount; ++t) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(Id(IDC_READOUT_FIRST + 6 * c + t));
            edit->setReadOnly(true);
            edit->setMaximumWidth(110);
            m_Readouts[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = edit;
        }
        connect(controls.record, &QPushButton::clicked, this, [this, c] { OnRecordButton(c); });
        connect(controls.check, &QCheckBox::clicked, this, [this, c] { OnChannelCheck(c); });
        connect(controls.xOffset, &QLineEdit::textChanged, this, [this, c] { OnXOffsetChange(c); });
    }
    connect(m_DurationCombo, &QComboBox::activated, this, [this] { OnDurationChange(); });
    connect(m_ExportButton, &QPushButton::clicked, this, [this] { ExportWaveformCsv(); });

    // Chart and trace list side by side; below them the settings, then one
    // row per channel with its read-out.
    auto* top = new QHBoxLayout;
    top->addWidget(m_Chart, 3);
    top->addWidget(m_TraceList, 1);

    auto* settings = new QHBoxLayout;
    settings->addWidget(m_Captions[0]);
    settings->addWidget(m_DurationCombo);
    settings->addSpacing(16);
    settings->addWidget(m_Captions[2]);
    settings->addWidget(m_TimeScaleCombo);
    settings->addSpacing(16);
    settings->addWidget(m_Captions[3]);
    settings->addWidget(m_CursorXEdit);
    settings->addStretch(1);
    settings->addWidget(m_ExportButton);

    auto* channels = new QGridLayout;
    channels->addWidget(m_Captions[1], 0, 1);
    for (int t = 0; t < kTraceCount; ++t) channels->addWidget(m_TraceCaptions[static_cast<std::size_t>(t)], 0, 4 + t);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelControls& controls = m_ChannelControls[static_cast<std::size_t>(c)];
        channels->addWidget(controls.check, 1 + c, 0);
        channels->addWidget(controls.xOffset, 1 + c, 1);
        channels->addWidget(controls.record, 1 + c, 2);
        channels->addWidget(controls.icon, 1 + c, 3);
        for (int t = 0; t < kTraceCount; ++t) {
            channels->addWidget(m_Readouts[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)], 1 + c, 4 + t);
        }
    }
    channels->setColumnStretch(10, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 1);
    layout->addLayout(settings);
    layout->addLayout(channels);
}

QString TAB_SUB_DIALOG_CHART_STATIC::Text(const char* english, const char* chinese) const {
    return QString::fromUtf8(Pick(m_LanguageIndex, english, chinese));
}

bool TAB_SUB_DIALOG_CHART_STATIC::Inert() const {
    const int type = m_TableType.load();
    return type < 3 || type > 6;
}

// ---- accessors ---------------------------------------------------------------------------------

int TAB_SUB_DIALOG_CHART_STATIC::ChannelStatus(int channel) const {
    if (channel < 0 || channel >= kChannelCount) return kEmpty;
    return m_Channels[static_cast<std::size_t>(channel)].status.load();
}

int TAB_SUB_DIALOG_CHART_STATIC::RecordRequest(int channel) const {
    if (channel < 0 || channel >= kChannelCount) return 0;
    return m_Channels[static_cast<std::size_t>(channel)].request.load();
}

void TAB_SUB_DIALOG_CHART_STATIC::SetFeedClock(waveform::TelegramFeed::Clock clock) {
    m_Feed.SetClock(std::move(clock));
}

CPlotLineSeries* TAB_SUB_DIALOG_CHART_STATIC::TraceSeries(int channel, int trace) const {
    if (channel < 0 || channel >= kChannelCount || trace < 0 || trace >= kTraceCount) return nullptr;
    return m_Series[static_cast<std::size_t>(channel)][static_cast<std::size_t>(trace)];
}

QCheckBox* TAB_SUB_DIALOG_CHART_STATIC::ChannelCheck(int channel) const {
    return m_ChannelControls.at(static_cast<std::size_t>(channel)).check;
}
CEditEx* TAB_SUB_DIALOG_CHART_STATIC::XOffsetEdit(int channel) const {
    return m_ChannelControls.at(static_cast<std::size_t>(channel)).xOffset;
}
QPushButton* TAB_SUB_DIALOG_CHART_STATIC::RecordButton(int channel) const {
    return m_ChannelControls.at(static_cast<std::size_t>(channel)).record;
}
QLabel* TAB_SUB_DIALOG_CHART_STATIC::StatusIcon(int channel) const {
    return m_ChannelControls.at(static_cast<std::size_t>(channel)).icon;
}
QLineEdit* TAB_SUB_DIALOG_CHART_STATIC::ReadoutEdit(int channel, int trace) const {
    return m_Readouts.at(static_cast<std::size_t>(channel)).at(static_cast<std::size_t>(trace));
}
QLabel* TAB_SUB_DIALOG_CHART_STATIC::TraceCaption(int trace) const {
    return m_TraceCaptions.at(static_cast<std::size_t>(trace));
}

// ---- set-up ------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::ApplyPageTexts(int tableType) {
    if (tableType > 6) std::abort();  // no window has such a table type
    m_LanguageIndex = m_ConnectionInfo ? m_ConnectionInfo->language_index : Language::Chinese;
    ParamTableModel& model = m_TraceList->GetModel();
    model.SetLanguage(m_LanguageIndex);
    UpdateControlTexts();
    model.SetModelMode(2);
    model.SetTableType(tableType);
    m_TableType = tableType;

    m_BottomAxis = m_Chart->CreateStandardAxis(BottomAxis);
    m_BottomAxis->SetAutomatic(true);
    m_BottomAxis->GetGrid()->SetColor(QColor(200, 200, 200));
    m_LeftAxis = m_Chart->CreateStandardAxis(LeftAxis);
    m_LeftAxis->SetAutomatic(true);
    m_LeftAxis->GetGrid()->SetColor(QColor(200, 200, 200));
    m_BottomAxis->SetTextColor(QColor(255, 255, 255));
    m_LeftAxis->SetTextColor(QColor(255, 255, 255));

    CPlotLegend* legend = m_Chart->GetLegend();
    legend->SetVisible(true);
    legend->SetBackgroundColor(QColor(255, 255, 255));
    legend->UndockLegend(0, 0);
    legend->EnableShadow(false);
    m_Chart->SetPanEnabled(false);
    m_Chart->SetZoomEnabled(false);
    m_Chart->SetBorderColor(QColor(255, 255, 255));
    m_Cursor = m_Chart->CreateCrossHairCursor();
    m_Cursor->SetColor(QColor(255, 255, 255));
    m_Chart->SetBackColor(QColor(0, 0, 0));

    if (tableType < 3) return;
    const int traces = tableType == 3 ? 2 : 6;
    m_TracesPerChannel = traces;
    std::array<TextPair, kTraceCount> names = kMotorTraceNames;
    if (tableType == 3) {
        names[0] = kMotorTraceNames[2];
        names[1] = kMotorTraceNames[3];
    } else if (tableType == 6) {
        names[4] = kPhaseACurrent;
        names[5] = kPhaseBCurrent;
    }
    for (int c = 0; c < kChannelCount; ++c) {
        for (int t = 0; t < traces; ++t) {
            CPlotLineSeries* series = m_Chart->CreateLineSeries();
            series->SetWidth(1);
            series->SetColor(QColor(kTraceColours[static_cast<std::size_t>(t)]));
            // Only channel 1's series carry names, so the legend lists each trace once.
            if (c == 0)
                series->SetName(
                    Text(names[static_cast<std::size_t>(t)].english, names[static_cast<std::size_t>(t)].chinese));
            m_Series[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = series;
        }
    }
    for (int t = 0; t < kTraceCount; ++t) {
        QLabel* caption = m_TraceCaptions[static_cast<std::size_t>(t)];
        if (t < traces) {
            caption->setText(
                Text(names[static_cast<std::size_t>(t)].english, names[static_cast<std::size_t>(t)].chinese));
            continue;
        }
        caption->setEnabled(false);
        caption->hide();
        for (int c = 0; c < kChannelCount; ++c) {
            QLineEdit* edit = m_Readouts[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
            edit->setEnabled(false);
            edit->hide();
        }
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::UpdateControlTexts() {
    m_Captions[0]->setText(Text("Recording Duration", "录制时长"));
    m_Captions[1]->setText(Text("X Offset", "X轴偏移"));
    m_Captions[2]->setText(Text("Time Scale", "时间刻度"));
    m_Captions[3]->setText(Text("Cursor X Value", "光标所在X值"));
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelControls& controls = m_ChannelControls[static_cast<std::size_t>(c)];
        const QString n = QString::number(c + 1);
        controls.check->setText(QString::fromUtf8(Pick(m_LanguageIndex, "Ch", "波形")) + n);
        controls.record->setText(Text("Record", "录制"));
    }
    m_ExportButton->setText(Text("Export Waveform", "导出波形"));

    const QSignalBlocker durationBlock(m_DurationCombo);
    m_DurationCombo->clear();
    for (const TextPair& text : kDurationTexts) m_DurationCombo->addItem(Text(text.english, text.chinese));
    m_Duration = waveform::kDurationSeconds[waveform::kDefaultDurationIndex];
    m_DurationCombo->setCurrentIndex(waveform::kDefaultDurationIndex);

    const QSignalBlocker scaleBlock(m_TimeScaleCombo);
    m_TimeScaleCombo->clear();
    for (const TextPair& text : kTimeScaleTexts) m_TimeScaleCombo->addItem(Text(text.english, text.chinese));
    m_TimeScaleIndex = waveform::kDefaultTimeScaleIndex;
    m_TimeScaleCombo->setCurrentIndex(m_TimeScaleIndex);
}

void TAB_SUB_DIALOG_CHART_STATIC::FillTraceList(platform::StopToken stop) {
    // A page of a window without a known model stays as it is.
    if (Inert() || m_Ready.load()) return;
    const bool done =
        platform::RunOnUiThread(stop, [this] {
            CTableListCtrlGroups& list = *m_TraceList;
            ParamTableModel& model = list.GetModel();
            list.DeleteAllItems();
            while (list.GetColumnCount() > 0) list.DeleteColumn(list.GetColumnCount() - 1);
            list.SetDefaultRowTrait(std::make_unique<CRowTraitThemed>());
            list.EnableVisualStyles(true);
            list.InsertHiddenLabelColumn();
            const int columns = ParamTableModel::GetColumnCount(2);
            for (int c = 0; c < columns; ++c) {
                std::unique_ptr<CColumnTrait> trait;
                if (c == Show || c == YScale || c == YOffset) {
                    auto combo = std::make_unique<CColumnTraitCombo>();
                    combo->SetStyle(grid::CBS_DROPDOWNLIST);
                    for (int k = 0; k < kComboPlaceholderItems; ++k) combo->AddItem(k, QStringLiteral("text0"));
                    trait = std::move(combo);
                }
                const int width = model.Catalogue().ChartColumnWidths[static_cast<std::size_t>(c)];
                list.InsertColumnTrait(c + 1,
                                       QString::fromStdString(ParamTableModel::GetColumnHeader(c, m_LanguageIndex, 2)),
                                       grid::LVCFMT_LEFT, width, c, std::move(trait));
            }
            model.FillRows();
            for (unsigned r = 0; r < model.GetRowCount(); ++r) {
                const int item = list.InsertItem(list.GetItemCount(), QString::fromStdString(model.GetCellText(r, 0)));
                for (int c = 0; c < columns; ++c) {
                    list.SetItemText(item, c + 1, QString::fromStdString(model.GetCellText(r, c)));
                }
            }
        }) == platform::UiCallStatus::Done;
    if (done) m_Ready = true;
}

// ---- connection ------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::OnDeviceConnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        m_Chart->setEnabled(true);
        m_TraceList->setEnabled(true);
        m_DurationCombo->setEnabled(true);
        for (int c = 0; c < kChannelCount; ++c) {
            const ChannelControls& controls = m_ChannelControls[static_cast<std::size_t>(c)];
            controls.record->setEnabled(true);
            const bool recorded = m_Channels[static_cast<std::size_t>(c)].status.load() == kRecorded;
            if (recorded) {
                controls.check->setEnabled(true);
                controls.xOffset->setEnabled(true);
            }
        }
    });
}

void TAB_SUB_DIALOG_CHART_STATIC::OnDeviceDisconnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        m_Chart->setEnabled(false);
        m_TraceList->setEnabled(false);
        m_DurationCombo->setEnabled(false);
        for (const ChannelControls& controls : m_ChannelControls) {
            controls.record->setEnabled(false);
            controls.check->setEnabled(false);
            controls.xOffset->setEnabled(false);
        }
    });
}

void TAB_SUB_DIALOG_CHART_STATIC::OnCommCycle(modbus_base& link, int result) {
    if (m_RecordingState.load() != kRecording) return;
    std::array<std::uint16_t, waveform::kTelegramRegisters> registers{};
    link.CopyRegisters(modbus_base::InputEntry(waveform::kTelegramFirstRegister), registers);
    switch (m_Feed.Feed(registers.data(), result)) {
        case waveform::FeedResult::Complete:
            SetState(kRecording, kComplete);
            break;
        case waveform::FeedResult::TimedOut:
            // The worker shows the box and gives the channel back; this
            // thread goes on polling the window.
            m_TimedOut = true;
            SetState(kRecording, kIdle);
            break;
        default:
            break;
    }
}

bool TAB_SUB_DIALOG_CHART_STATIC::SetState(int from, int to) {
    return m_RecordingState.compare_exchange_strong(from, to);
}

void TAB_SUB_DIALOG_CHART_STATIC::OnCancel() { StopWorker(); }

void TAB_SUB_DIALOG_CHART_STATIC::StopWorker() {
    if (m_Cancelled) return;
    m_Cancelled = true;
    m_Worker.RequestStop();
    platform::CloseOwnedMessageBoxes(this);
    m_Worker.Join();
}

// ---- handlers ------------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::OnRecordButton(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    m_Channels[static_cast<std::size_t>(channel)].request = 1;
}

void TAB_SUB_DIALOG_CHART_STATIC::OnChannelCheck(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    m_Channels[static_cast<std::size_t>(channel)].visible = ChannelCheck(channel)->isChecked() ? 1 : 0;
}

void TAB_SUB_DIALOG_CHART_STATIC::OnXOffsetChange(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    m_Channels[static_cast<std::size_t>(channel)].xOffset =
        waveform::ParseXOffset(XOffsetEdit(channel)->text().toStdString());
}

void TAB_SUB_DIALOG_CHART_STATIC::OnDurationChange() {
    const int index = m_DurationCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(waveform::kDurationSeconds.size())) return;
    m_Duration = waveform::kDurationSeconds[static_cast<std::size_t>(index)];
}

bool TAB_SUB_DIALOG_CHART_STATIC::eventFilter(QObject* watched, QEvent* event) {
    if (const auto answer = device::FilterPageKey(*this, watched, event, [this] { focusNextChild(); })) return *answer;
    return QWidget::eventFilter(watched, event);
}
