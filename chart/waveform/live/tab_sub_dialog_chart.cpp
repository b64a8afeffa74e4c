#include "chart/waveform/live/tab_sub_dialog_chart.h"

#include "chart/waveform/live/live_view.h"
#include "chart/waveform/trace_list.h"
#include "device/frame/page_keys.h"
#include "grid/table_list_ctrl_groups.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using platform::U;

namespace {

const char* const kLiveTimeScaleTexts[live::kTimeScaleCount] = {"50us /格", "100us/格", "200us/格", "500us/格",
                                                                "1ms  /格", "2ms  /格", "5ms  /格", "10ms /格",
                                                                "20ms /格", "50ms /格", "100ms/格"};

struct SeriesLook {
    QColor colour;
    const char* name;
};

const SeriesLook kTwoTraces[2] = {{QColor(255, 0, 0), "参数1"}, {QColor(0, 0, 255), "参数2"}};
const SeriesLook kSixTraces[6] = {{QColor(255, 0, 0), "内部斜坡位置"},   {QColor(0, 0, 255), "内部斜坡速度"},
                                  {QColor(0, 255, 0), "内部编码器位置"}, {QColor(128, 0, 128), "内部编码器速度"},
                                  {QColor(255, 0, 255), "内部位置误差"}, {QColor(0, 255, 255), "内部速度误差"}};

}  // namespace

TAB_SUB_DIALOG_CHART::TAB_SUB_DIALOG_CHART(QWidget* parent, live::LiveEndpoints endpoints, unsigned capacity)
    : QWidget(parent),
      store_(capacity),
      receiver_(store_, endpoints,
                [this](platform::StopToken stop, const std::string& text) {
                    platform::ShowMessageBoxFromWorker(
                        stop, {text, "", platform::BoxButtons::Ok, platform::BoxIcon::None, 0}, this);
                }),
      chart_(new CPlotCtrl(this)),
      list_(new CTableListCtrlGroups(this)),
      button_(new QPushButton(QStringLiteral("启动监控"), this)),
      edit_(new QLineEdit(this)),
      time_scale_(new QComboBox(this)),
      time_scale_label_(new QLabel(QStringLiteral("时间刻度"), this)),
      control_(live::LiveChartEvents{&chart_->WheelCount, &chart_->WheelCountSeen, &chart_->LeftButtonUpEvent,
                                     &chart_->RightButtonUpEvent, &chart_->RightButtonDownEvent,
                                     &chart_->LeftButtonDownEvent},
               [this](bool receiving) { receiver_.SetReceiving(receiving); }) {
    setObjectName(QString::number(IDD));
    chart_->setObjectName(QString::number(IDC_CHART));
    list_->setObjectName(QString::number(IDC_TRACE_LIST));
    button_->setObjectName(QString::number(IDC_MONITOR));
    edit_->setObjectName(QString::number(IDC_EDIT));
    time_scale_->setObjectName(QString::number(IDC_TIME_SCALE));
    chart_->setMinimumSize(400, 250);

    auto* layout = new QGridLayout(this);
    layout->addWidget(chart_, 0, 0, 1, 4);
    layout->addWidget(list_, 1, 0, 3, 1);
    layout->addWidget(button_, 1, 1);
    layout->addWidget(edit_, 1, 2);
    layout->addWidget(time_scale_label_, 2, 1);
    layout->addWidget(time_scale_, 2, 2);
    layout->setRowStretch(0, 1);

    connect(button_, &QPushButton::clicked, this, [this] { OnMonitorButton(); });
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer1(); });

    // What the dialog's initialisation does: time scales, X window, timer,
    // the two threads. The window starts with the selected time scale.
    for (const char* text : kLiveTimeScaleTexts) time_scale_->addItem(QString::fromUtf8(text));
    time_scale_->setCurrentIndex(time_scale_index_);
    window_ = live::WindowForTimeScale(time_scale_index_);
    timer_.start(kTimerMs);
    receiver_.Start();
    control_.Start();
}

TAB_SUB_DIALOG_CHART::~TAB_SUB_DIALOG_CHART() { OnCancel(); }

void TAB_SUB_DIALOG_CHART::OnCancel() {
    if (cancelled_) return;
    cancelled_ = true;
    timer_.stop();
    control_.Stop();
    receiver_.Stop();
}

void TAB_SUB_DIALOG_CHART::keyPressEvent(QKeyEvent* event) {
    // Enter presses the push button that has the focus and moves on from
    // any other control; Escape does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!device::PressButtonOnEnter(focusWidget(), *event)) focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

// ---- set-up ----------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART::SetupSeries(int tableType) {
    ParamTableModel& model = list_->GetModel();
    model.SetModelMode(2);
    model.SetTableType(tableType);
    table_type_ = tableType;
    CPlotCtrl& chart = *chart_;
    chart.EnableRefresh(false);
    CPlotStandardAxis* bottom = chart.CreateStandardAxis(BottomAxis);
    bottom->SetAutomatic(true);
    bottom->GetGrid()->SetColor(QColor(200, 200, 200));
    CPlotStandardAxis* left = chart.CreateStandardAxis(LeftAxis);
    left->SetAutomatic(true);
    left->GetGrid()->SetColor(QColor(255, 255, 255));
    bottom->SetTextColor(QColor(255, 255, 255));
    left->SetTextColor(QColor(255, 255, 255));
    chart.GetLegend()->SetVisible(true);
    chart.SetPanEnabled(true);
    chart.SetZoomEnabled(false);
    chart.CreateCrossHairCursor()->SetColor(QColor(255, 255, 255));
    chart.SetBackColor(QColor(0, 0, 0));
    chart.SetBorderColor(QColor(255, 255, 255));

    const SeriesLook* looks = nullptr;
    int rows = 0;
    if (tableType == 3) {
        looks = kTwoTraces;
        rows = 2;
    } else if (tableType == 4) {
        looks = kSixTraces;
        rows = 6;
        // Following the newest samples: a fixed X window, a fixed Y range.
        bottom->SetTickIncrement(false, 2000);
        bottom->SetAutomatic(false);
        bottom->SetMinMax(0, 20000);
        bottom->SetPanZoomEnabled(true);
        left->SetTickIncrement(false, 1);
        left->SetAutomatic(false);
        left->SetMinMax(-5, 5);
        left->SetPanZoomEnabled(false);
        window_ = 20000;
    }
    if (looks) {
        control_.SetRowsInUse(rows);
        for (int r = 0; r < rows; ++r) {
            CPlotLineSeries* s = chart.CreateLineSeries();
            s->SetWidth(1);
            s->SetColor(looks[r].colour);
            s->SetName(QString::fromUtf8(looks[r].name));
            series_[std::size_t(r)] = s;
        }
    }
    chart.EnableRefresh(true);
}

void TAB_SUB_DIALOG_CHART::FillTraceList(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        ParamTableModel& model = list_->GetModel();
        model.SetLanguage(language_);
        waveform::FillTraceList(*list_, language_, waveform::TraceRowData::kModelRow);
        // The applied settings start from what the list shows.
        CopyTraceRows(true);
    });
}

void TAB_SUB_DIALOG_CHART::CopyTraceRows(bool apply) {
    const ParamTableModel& model = list_->GetModel();
    if (model.GetModelMode() != 2 || model.GetTableType() < 3 || model.GetTableType() > 6) return;
    const int rows = std::min(control_.RowsInUse(), list_->GetItemCount());
    std::array<live::TraceIndices, live::kTraceRows> indices{};
    const std::array<live::TraceSetting, live::kTraceRows> applied = control_.AppliedSettings();
    for (int r = 0; r < live::kTraceRows; ++r) indices[std::size_t(r)] = applied[std::size_t(r)].indices;
    auto lookup = [&](int row, int column) {
        return model.OptionIndexLookup(model.GetRowKindText(row, column),
                                       list_->GetItemText(row, column + 1).toStdString());
    };
    for (int r = 0; r < rows; ++r) indices[std::size_t(r)] = {lookup(r, Show), lookup(r, YScale), lookup(r, YOffset)};
    control_.SetTraceRows(indices, apply);
}

void TAB_SUB_DIALOG_CHART::OnDeviceConnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        button_->setEnabled(true);
        chart_->setEnabled(true);
    });
}

void TAB_SUB_DIALOG_CHART::OnDeviceDisconnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        button_->setEnabled(false);
        chart_->setEnabled(false);
    });
}

// ---- monitoring ------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART::OnMonitorButton() {
    if (!monitoring_) {
        monitoring_ = true;
        control_.RequestStart();
        receiver_.SetMonitoringStarted();
        button_->setText(QStringLiteral("关闭监控"));
        mode_ = 1;
    } else {
        monitoring_ = false;
        control_.RequestStop();
        button_->setText(QStringLiteral("启用监控"));
        mode_ = 2;
        review_shown_ = ~0u;  // the stopped view shows the whole run
    }
}

void TAB_SUB_DIALOG_CHART::ShowSpan(unsigned from, unsigned count) {
    if (count < 1 || count > live::kMaxDrawnSpan) return;
    const std::array<live::TraceSetting, live::kTraceRows> settings = control_.AppliedSettings();
    for (int r = 0; r < live::kTraceRows; ++r) {
        CPlotLineSeries* s = series_[std::size_t(r)];
        if (!s) continue;
        const live::TraceSetting& t = settings[std::size_t(r)];
        if (!t.shown()) {
            s->ClearSeries();
            continue;
        }
        s->SetPointsScaledOffset(store_.X() + from, store_.Trace(r) + from, t.yScale, t.yOffset, count);
    }
}

void TAB_SUB_DIALOG_CHART::ProcessRequest(const live::LiveRequest& request) {
    CPlotAxis* bottom = chart_->GetBottomAxis();
    switch (request.code) {
        case waveform::ChartRequestCode::kWheel: {
            const int index =
                std::clamp(time_scale_index_ + (request.direction > 0 ? 1 : -1), 0, live::kTimeScaleCount - 1);
            time_scale_index_ = index;
            time_scale_->setCurrentIndex(index);
            window_ = live::WindowForTimeScale(index);
            if (auto* standard = dynamic_cast<CPlotStandardAxis*>(bottom))
                standard->SetTickIncrement(false, live::kTimeScaleSteps[std::size_t(index)]);
            if (bottom) {
                const double centre = std::trunc(x_window_centre_);
                bottom->SetMinMax(centre - window_ / 2.0, centre + window_ / 2.0);
            }
            break;
        }
        case waveform::ChartRequestCode::kPanEnded:
            // The pan ended: the X window is where the user left the axis.
            if (bottom) {
                bottom->GetMinMax(x_window_min_, x_window_max_);
                x_window_centre_ = (x_window_max_ - x_window_min_) / 2 + x_window_min_;
            }
            break;
        default:
            break;
    }
}

void TAB_SUB_DIALOG_CHART::OnTimer1() {
    if (cancelled_) return;
    CopyTraceRows(false);
    if (mode_ != 1 && mode_ != 2) return;
    const unsigned stored = store_.WriteIndex();
    const live::LiveRequest request = control_.TakeRequest();
    const bool fresh = mode_ == 1 ? stored != drawn_index_ : stored != review_shown_;
    if (!fresh && request.code == waveform::ChartRequestCode::kNone && !redraw_wanted_) return;
    redraw_wanted_ = false;

    CPlotCtrl& chart = *chart_;
    chart.EnableRefresh(false);
    if (request.code != waveform::ChartRequestCode::kNone) ProcessRequest(request);
    if (mode_ == 1) {
        double min = 0, max = 0;
        if (CPlotAxis* bottom = chart.GetBottomAxis()) bottom->GetMinMax(min, max);
        const live::LiveSpan span =
            live::MonitoringSpan(stored, unsigned(std::max(window_, 0)), control_.IsFollowing(), max);
        ShowSpan(span.from, span.count);
        drawn_index_ = stored;
    } else {
        ShowSpan(0, stored);
        review_shown_ = stored;
    }
    // Following: the X axis shows the newest window.
    if (request.code == waveform::ChartRequestCode::kNone && control_.IsReceiving() && control_.IsFollowing() &&
        window_ > 0 && stored >= unsigned(window_)) {
        if (CPlotAxis* bottom = chart.GetBottomAxis()) bottom->SetMinMax(double(stored) - window_, double(stored));
    }
    chart.RefreshCtrl();
    chart.EnableRefresh(true);
    ++draw_count_;
}
