#include "chart/waveform/tab_sub_dialog_chart_static.h"

#include "chart/waveform/trace_list.h"
#include "device/frame/led_access.h"
#include "platform/qt/accessible_names.h"
#include "device/frame/led_images.h"
#include "device/frame/page_keys.h"
#include "device/frame/scroll_box.h"
#include "device/frame/edit_ex.h"
#include "device/link/modbus_base.h"
#include "discovery/connection_info.h"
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
    x_window_min_ = 0;
    x_window_max_ = 5000;
    x_window_centre_ = 2500;
    for (auto& row : readouts_)
        for (QLineEdit* edit : row) edit->clear();
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
        channels_[static_cast<std::size_t>(c)].xOffset = 0;
        controls.xOffset->setText(QStringLiteral("0"));
        controls.check->setEnabled(false);
        controls.xOffset->setEnabled(false);
        DescribeStatusIcon(c);
        device::SetLed(controls.icon, device::Led::Grey);
    }
    qApp->installEventFilter(this);
    worker_.Start([this](platform::StopToken stop) { RecordingThreadProc(std::move(stop)); });
}

TAB_SUB_DIALOG_CHART_STATIC::~TAB_SUB_DIALOG_CHART_STATIC() {
    StopWorker();
    qApp->removeEventFilter(this);
}

void TAB_SUB_DIALOG_CHART_STATIC::BuildControls() {
    chart_ = new CPlotCtrl(this);
    chart_->setObjectName(Id(IDC_CHART));
    chart_->setMinimumSize(400, 240);
    trace_list_ = new CTableListCtrlGroups(this);
    trace_list_->setObjectName(Id(IDC_TRACE_LIST));
    trace_list_->ModifyStyle(0, grid::LVS_SHOWSELALWAYS);
    trace_list_->setMinimumWidth(300);

    duration_combo_ = new QComboBox(this);
    duration_combo_->setObjectName(Id(IDC_DURATION));
    time_scale_combo_ = new QComboBox(this);
    time_scale_combo_->setObjectName(Id(IDC_TIME_SCALE));
    time_scale_combo_->setEnabled(false);
    export_button_ = new QPushButton(QString::fromUtf8("导出波形"), this);
    export_button_->setObjectName(Id(IDC_EXPORT));
    export_button_->setAutoDefault(false);
    cursor_x_edit_ = new QLineEdit(this);
    cursor_x_edit_->setObjectName(Id(IDC_CURSOR_X));
    cursor_x_edit_->setReadOnly(true);
    const std::array<int, 4> captionIds{IDC_CAPTION_DURATION, IDC_CAPTION_X_OFFSET, IDC_CAPTION_TIME_SCALE,
                                        IDC_CAPTION_CURSOR_X};
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        captions_[i] = new QLabel(this);
        captions_[i]->setObjectName(Id(captionIds[i]));
    }
    for (int t = 0; t < kTraceCount; ++t) {
        auto* caption = new QLabel(this);
        caption->setObjectName(Id(IDC_TRACE_CAPTION_1 + t));
        trace_captions_[static_cast<std::size_t>(t)] = caption;
    }
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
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
            readouts_[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = edit;
        }
        connect(controls.record, &QPushButton::clicked, this, [this, c] { OnRecordButton(c); });
        connect(controls.check, &QCheckBox::clicked, this, [this, c] { OnChannelCheck(c); });
        connect(controls.xOffset, &QLineEdit::textChanged, this, [this, c] { OnXOffsetChange(c); });
    }
    connect(duration_combo_, &QComboBox::activated, this, [this] { OnDurationChange(); });
    connect(export_button_, &QPushButton::clicked, this, [this] { ExportWaveformCsv(); });

    // Chart and trace list side by side; below them the settings, then one
    // row per channel with its read-out.
    auto* top = new QHBoxLayout;
    top->addWidget(chart_, 3);
    top->addWidget(trace_list_, 1);

    auto* settings = new QHBoxLayout;
    settings->addWidget(captions_[0]);
    settings->addWidget(duration_combo_);
    settings->addSpacing(16);
    settings->addWidget(captions_[2]);
    settings->addWidget(time_scale_combo_);
    settings->addSpacing(16);
    settings->addWidget(captions_[3]);
    settings->addWidget(cursor_x_edit_);
    settings->addStretch(1);
    settings->addWidget(export_button_);

    auto* channels = new QGridLayout;
    channels->addWidget(captions_[1], 0, 1);
    for (int t = 0; t < kTraceCount; ++t) channels->addWidget(trace_captions_[static_cast<std::size_t>(t)], 0, 4 + t);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
        channels->addWidget(controls.check, 1 + c, 0);
        channels->addWidget(controls.xOffset, 1 + c, 1);
        channels->addWidget(controls.record, 1 + c, 2);
        channels->addWidget(controls.icon, 1 + c, 3);
        for (int t = 0; t < kTraceCount; ++t) {
            channels->addWidget(readouts_[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)], 1 + c, 4 + t);
        }
    }
    channels->setColumnStretch(10, 1);

    // The page scrolls inside its tab where the tab is lower or narrower than
    // the page's least size, so that the window around it keeps its own
    // controls and the other pages' buttons in view.
    auto* body = new QWidget(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new device::ScrollBox(body, Qt::Horizontal | Qt::Vertical, this));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 1);
    layout->addLayout(settings);
    layout->addLayout(channels);
}

QString TAB_SUB_DIALOG_CHART_STATIC::Text(const char* english, const char* chinese) const {
    return QString::fromUtf8(Pick(language_index_, english, chinese));
}

bool TAB_SUB_DIALOG_CHART_STATIC::Inert() const {
    const int type = table_type_.load();
    return type < 3 || type > 6;
}

// ---- accessors ---------------------------------------------------------------------------------

int TAB_SUB_DIALOG_CHART_STATIC::ChannelStatus(int channel) const {
    if (channel < 0 || channel >= kChannelCount) return kEmpty;
    return channels_[static_cast<std::size_t>(channel)].status.load();
}

bool TAB_SUB_DIALOG_CHART_STATIC::RecordRequest(int channel) const {
    if (channel < 0 || channel >= kChannelCount) return false;
    return channels_[static_cast<std::size_t>(channel)].request.load();
}

void TAB_SUB_DIALOG_CHART_STATIC::SetFeedClock(waveform::TelegramFeed::Clock clock) {
    feed_.SetClock(std::move(clock));
}

CPlotLineSeries* TAB_SUB_DIALOG_CHART_STATIC::TraceSeries(int channel, int trace) const {
    if (channel < 0 || channel >= kChannelCount || trace < 0 || trace >= kTraceCount) return nullptr;
    return series_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(trace)];
}

QCheckBox* TAB_SUB_DIALOG_CHART_STATIC::ChannelCheck(int channel) const {
    return channel_controls_.at(static_cast<std::size_t>(channel)).check;
}
CEditEx* TAB_SUB_DIALOG_CHART_STATIC::XOffsetEdit(int channel) const {
    return channel_controls_.at(static_cast<std::size_t>(channel)).xOffset;
}
QPushButton* TAB_SUB_DIALOG_CHART_STATIC::RecordButton(int channel) const {
    return channel_controls_.at(static_cast<std::size_t>(channel)).record;
}
QLabel* TAB_SUB_DIALOG_CHART_STATIC::StatusIcon(int channel) const {
    return channel_controls_.at(static_cast<std::size_t>(channel)).icon;
}
QLineEdit* TAB_SUB_DIALOG_CHART_STATIC::ReadoutEdit(int channel, int trace) const {
    return readouts_.at(static_cast<std::size_t>(channel)).at(static_cast<std::size_t>(trace));
}
QLabel* TAB_SUB_DIALOG_CHART_STATIC::TraceCaption(int trace) const {
    return trace_captions_.at(static_cast<std::size_t>(trace));
}

// ---- set-up ------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::ApplyPageTexts(int tableType) {
    if (tableType > 6) std::abort();  // no window has such a table type
    language_index_ = connection_info_ ? connection_info_->language_index : Language::Chinese;
    ParamTableModel& model = trace_list_->GetModel();
    model.SetLanguage(language_index_);
    UpdateControlTexts();
    model.SetModelMode(2);
    model.SetTableType(tableType);
    table_type_ = tableType;

    bottom_axis_ = chart_->CreateStandardAxis(BottomAxis);
    bottom_axis_->SetAutomatic(true);
    bottom_axis_->GetGrid()->SetColor(QColor(200, 200, 200));
    left_axis_ = chart_->CreateStandardAxis(LeftAxis);
    left_axis_->SetAutomatic(true);
    left_axis_->GetGrid()->SetColor(QColor(200, 200, 200));
    bottom_axis_->SetTextColor(QColor(255, 255, 255));
    left_axis_->SetTextColor(QColor(255, 255, 255));

    CPlotLegend* legend = chart_->GetLegend();
    legend->SetVisible(true);
    legend->SetBackgroundColor(QColor(255, 255, 255));
    legend->UndockLegend(0, 0);
    legend->EnableShadow(false);
    chart_->SetPanEnabled(false);
    chart_->SetZoomEnabled(false);
    chart_->SetBorderColor(QColor(255, 255, 255));
    cursor_ = chart_->CreateCrossHairCursor();
    cursor_->SetColor(QColor(255, 255, 255));
    chart_->SetBackColor(QColor(0, 0, 0));

    if (tableType < 3) return;
    const int traces = tableType == 3 ? 2 : 6;
    traces_per_channel_ = traces;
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
            CPlotLineSeries* series = chart_->CreateLineSeries();
            series->SetWidth(1);
            series->SetColor(QColor(kTraceColours[static_cast<std::size_t>(t)]));
            // Only channel 1's series carry names, so the legend lists each trace once.
            if (c == 0)
                series->SetName(
                    Text(names[static_cast<std::size_t>(t)].english, names[static_cast<std::size_t>(t)].chinese));
            series_[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = series;
        }
    }
    for (int t = 0; t < kTraceCount; ++t) {
        QLabel* caption = trace_captions_[static_cast<std::size_t>(t)];
        if (t < traces) {
            caption->setText(
                Text(names[static_cast<std::size_t>(t)].english, names[static_cast<std::size_t>(t)].chinese));
            for (int c = 0; c < kChannelCount; ++c) NameReadout(c, t, caption->text());
            continue;
        }
        caption->setEnabled(false);
        caption->hide();
        for (int c = 0; c < kChannelCount; ++c) {
            QLineEdit* edit = readouts_[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
            edit->setEnabled(false);
            edit->hide();
        }
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::UpdateControlTexts() {
    captions_[0]->setText(Text("Recording Duration", "录制时长"));
    captions_[1]->setText(Text("X Offset", "X轴偏移"));
    captions_[2]->setText(Text("Time Scale", "时间刻度"));
    captions_[3]->setText(Text("Cursor X Value", "光标所在X值"));
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
        const QString n = QString::number(c + 1);
        controls.check->setText(QString::fromUtf8(Pick(language_index_, "Ch", "波形")) + n);
        controls.record->setText(Text("Record", "录制"));
    }
    export_button_->setText(Text("Export Waveform", "导出波形"));
    NameControls();

    const QSignalBlocker durationBlock(duration_combo_);
    duration_combo_->clear();
    for (const TextPair& text : kDurationTexts) duration_combo_->addItem(Text(text.english, text.chinese));
    duration_ = waveform::kDurationSeconds[waveform::kDefaultDurationIndex];
    duration_combo_->setCurrentIndex(waveform::kDefaultDurationIndex);

    const QSignalBlocker scaleBlock(time_scale_combo_);
    time_scale_combo_->clear();
    for (const TextPair& text : kTimeScaleTexts) time_scale_combo_->addItem(Text(text.english, text.chinese));
    time_scale_index_ = waveform::kDefaultTimeScaleIndex;
    time_scale_combo_->setCurrentIndex(time_scale_index_);
}

void TAB_SUB_DIALOG_CHART_STATIC::DescribeStatusIcon(int channel) {
    const QString n = QString::number(channel + 1);
    device::DescribeLed(StatusIcon(channel), Text("Recording state, channel ", "录制状态，通道") + n, language_index_,
                        {{device::Led::Grey, Text("no waveform", "无波形")},
                         {device::Led::Amber, Text("recording", "录制中")},
                         {device::Led::Green, Text("recorded", "已录制")}});
}

void TAB_SUB_DIALOG_CHART_STATIC::NameReadout(int channel, int trace, const QString& trace_name) {
    const QString n = QString::number(channel + 1);
    platform::SetAccessibleName(ReadoutEdit(channel, trace), language_index_ == Language::English
                                                                 ? trace_name + QStringLiteral(", channel ") + n
                                                                 : QString::fromUtf8("通道") + n + trace_name);
}

// Names of the controls that their shown texts do not name: the repeated
// buttons and fields by their channel, the rest by the caption beside them.
void TAB_SUB_DIALOG_CHART_STATIC::NameControls() {
    captions_[0]->setBuddy(duration_combo_);
    captions_[2]->setBuddy(time_scale_combo_);
    captions_[3]->setBuddy(cursor_x_edit_);
    platform::SetAccessibleName(chart_, language_index_, "Waveform chart", "波形图");
    chart_->SetAccessibleLanguage(language_index_);
    chart_->SetReadoutProvider([this] { return ReadoutForChart(); });
    platform::SetAccessibleName(trace_list_, language_index_, "Trace list", "波形列表");
    for (int c = 0; c < kChannelCount; ++c) {
        const QString n = QString::number(c + 1);
        platform::SetAccessibleName(RecordButton(c), Text("Record channel ", "录制通道") + n);
        platform::SetAccessibleName(XOffsetEdit(c), Text("X Offset, channel ", "X轴偏移，通道") + n);
        DescribeStatusIcon(c);
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::FillTraceList(platform::StopToken stop) {
    // A page of a window without a known model stays as it is.
    if (Inert() || ready_.load()) return;
    const bool done = platform::RunOnUiThread(stop, [this] {
                          waveform::FillTraceList(*trace_list_, language_index_, waveform::TraceRowData::kNone);
                      }) == platform::UiCallStatus::Done;
    if (done) ready_ = true;
}

// ---- connection ------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::OnDeviceConnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        chart_->setEnabled(true);
        trace_list_->setEnabled(true);
        duration_combo_->setEnabled(true);
        for (int c = 0; c < kChannelCount; ++c) {
            const ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
            controls.record->setEnabled(true);
            const bool recorded = channels_[static_cast<std::size_t>(c)].status.load() == kRecorded;
            if (recorded) {
                controls.check->setEnabled(true);
                controls.xOffset->setEnabled(true);
            }
        }
    });
}

void TAB_SUB_DIALOG_CHART_STATIC::OnDeviceDisconnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        chart_->setEnabled(false);
        trace_list_->setEnabled(false);
        duration_combo_->setEnabled(false);
        for (const ChannelControls& controls : channel_controls_) {
            controls.record->setEnabled(false);
            controls.check->setEnabled(false);
            controls.xOffset->setEnabled(false);
        }
    });
}

void TAB_SUB_DIALOG_CHART_STATIC::OnCommCycle(modbus_base& link, int result) {
    if (recording_state_.load() != State::kRecording) return;
    std::array<std::uint16_t, waveform::kTelegramRegisters> registers{};
    link.CopyRegisters(modbus_base::InputEntry(waveform::kTelegramFirstRegister), registers);
    switch (feed_.Feed(registers.data(), result)) {
        case waveform::FeedResult::Complete:
            SetState(State::kRecording, State::kComplete);
            break;
        case waveform::FeedResult::TimedOut:
            // The worker shows the box and gives the channel back; this
            // thread goes on polling the window.
            timed_out_ = true;
            SetState(State::kRecording, State::kIdle);
            break;
        default:
            break;
    }
}

bool TAB_SUB_DIALOG_CHART_STATIC::SetState(State from, State to) {
    return recording_state_.compare_exchange_strong(from, to);
}

void TAB_SUB_DIALOG_CHART_STATIC::OnCancel() { StopWorker(); }

void TAB_SUB_DIALOG_CHART_STATIC::StopWorker() {
    if (cancelled_) return;
    cancelled_ = true;
    worker_.RequestStop();
    platform::CloseOwnedMessageBoxes(this);
    worker_.Join();
}

// ---- handlers ------------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::OnRecordButton(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    channels_[static_cast<std::size_t>(channel)].request = true;
}

void TAB_SUB_DIALOG_CHART_STATIC::OnChannelCheck(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    channels_[static_cast<std::size_t>(channel)].visible = ChannelCheck(channel)->isChecked();
}

void TAB_SUB_DIALOG_CHART_STATIC::OnXOffsetChange(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    channels_[static_cast<std::size_t>(channel)].xOffset =
        waveform::ParseXOffset(XOffsetEdit(channel)->text().toStdString());
}

void TAB_SUB_DIALOG_CHART_STATIC::OnDurationChange() {
    const int index = duration_combo_->currentIndex();
    if (index < 0 || index >= static_cast<int>(waveform::kDurationSeconds.size())) return;
    duration_ = waveform::kDurationSeconds[static_cast<std::size_t>(index)];
}

bool TAB_SUB_DIALOG_CHART_STATIC::eventFilter(QObject* watched, QEvent* event) {
    if (const auto answer = device::FilterPageKey(*this, watched, event, [this] { focusNextChild(); })) return *answer;
    return QWidget::eventFilter(watched, event);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_chart_static.cpp"  // NOLINT(bugprone-suspicious-include)
