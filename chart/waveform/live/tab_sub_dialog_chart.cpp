#include "chart/waveform/live/tab_sub_dialog_chart.h"

#include "chart/waveform/live/live_view.h"
#include "grid/column_trait_combo.h"
#include "grid/row_trait.h"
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

const char* const kTimeScaleTexts[live::kTimeScaleCount] = {"50us /格", "100us/格", "200us/格", "500us/格",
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

constexpr int kComboPlaceholderItems = 100;

}  // namespace

TAB_SUB_DIALOG_CHART::TAB_SUB_DIALOG_CHART(QWidget* parent, live::LiveEndpoints endpoints, unsigned capacity)
    : QWidget(parent),
      m_Store(capacity),
      m_Receiver(m_Store, endpoints,
                 [](platform::StopToken stop, const std::string& text) {
                     platform::ShowMessageBoxFromWorker(
                         stop, {text, "", platform::BoxButtons::Ok, platform::BoxIcon::None, 0});
                 }),
      m_Chart(new CPlotCtrl(this)),
      m_List(new CTableListCtrlGroups(this)),
      m_Button(new QPushButton(QStringLiteral("启动监控"), this)),
      m_Edit(new QLineEdit(this)),
      m_TimeScale(new QComboBox(this)),
      m_TimeScaleLabel(new QLabel(QStringLiteral("时间刻度"), this)),
      m_Control(live::LiveChartEvents{&m_Chart->WheelCount, &m_Chart->WheelCountSeen, &m_Chart->LeftButtonUpEvent,
                                      &m_Chart->RightButtonUpEvent, &m_Chart->RightButtonDownEvent,
                                      &m_Chart->LeftButtonDownEvent},
                [this](bool receiving) { m_Receiver.SetReceiving(receiving); }) {
    setObjectName(QString::number(IDD));
    m_Chart->setObjectName(QString::number(IDC_CHART));
    m_List->setObjectName(QString::number(IDC_TRACE_LIST));
    m_Button->setObjectName(QString::number(IDC_MONITOR));
    m_Edit->setObjectName(QString::number(IDC_EDIT));
    m_TimeScale->setObjectName(QString::number(IDC_TIME_SCALE));
    m_Chart->setMinimumSize(400, 250);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_Chart, 0, 0, 1, 4);
    layout->addWidget(m_List, 1, 0, 3, 1);
    layout->addWidget(m_Button, 1, 1);
    layout->addWidget(m_Edit, 1, 2);
    layout->addWidget(m_TimeScaleLabel, 2, 1);
    layout->addWidget(m_TimeScale, 2, 2);
    layout->setRowStretch(0, 1);

    connect(m_Button, &QPushButton::clicked, this, [this] { OnMonitorButton(); });
    connect(&m_Timer, &QTimer::timeout, this, [this] { OnTimer1(); });

    // What the dialog's initialisation does: time scales, X window, timer,
    // the two threads. The window starts with the selected time scale.
    for (const char* text : kTimeScaleTexts) m_TimeScale->addItem(QString::fromUtf8(text));
    m_TimeScale->setCurrentIndex(m_TimeScaleIndex);
    m_Window = live::WindowForTimeScale(m_TimeScaleIndex);
    m_Timer.start(kTimerMs);
    m_Receiver.Start();
    m_Control.Start();
}

TAB_SUB_DIALOG_CHART::~TAB_SUB_DIALOG_CHART() { OnCancel(); }

void TAB_SUB_DIALOG_CHART::OnCancel() {
    if (m_Cancelled) return;
    m_Cancelled = true;
    m_Timer.stop();
    m_Control.Stop();
    m_Receiver.Stop();
}

void TAB_SUB_DIALOG_CHART::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape move on to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- set-up ----------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART::SetupSeries(int tableType) {
    ParamTableModel& model = m_List->GetModel();
    model.SetModelMode(2);
    model.SetTableType(tableType);
    m_TableType = tableType;
    CPlotCtrl& chart = *m_Chart;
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
        m_Window = 20000;
    }
    if (looks) {
        m_Control.SetRowsInUse(rows);
        for (int r = 0; r < rows; ++r) {
            CPlotLineSeries* s = chart.CreateLineSeries();
            s->SetWidth(1);
            s->SetColor(looks[r].colour);
            s->SetName(QString::fromUtf8(looks[r].name));
            m_Series[std::size_t(r)] = s;
        }
    }
    chart.EnableRefresh(true);
}

void TAB_SUB_DIALOG_CHART::FillTraceList(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        ParamTableModel& model = m_List->GetModel();
        model.SetLanguage(m_Language);
        m_List->DeleteAllItems();
        while (m_List->GetColumnCount() > 0) m_List->DeleteColumn(m_List->GetColumnCount() - 1);
        auto rowTrait = std::make_unique<CRowTraitThemed>();
        m_RowTrait = rowTrait.get();
        m_List->SetDefaultRowTrait(std::move(rowTrait));
        m_List->EnableVisualStyles(true);
        m_List->InsertHiddenLabelColumn();
        const int columns = ParamTableModel::GetColumnCount(2);
        const auto& widths = model.Catalogue().ChartColumnWidths;
        for (int c = 0; c < columns; ++c) {
            std::unique_ptr<CColumnTrait> trait;
            if (c == Show || c == YScale || c == YOffset) {
                auto combo = std::make_unique<CColumnTraitCombo>();
                combo->SetStyle(grid::CBS_DROPDOWNLIST);
                for (int k = 0; k < kComboPlaceholderItems; ++k) combo->AddItem(k, QStringLiteral("text0"));
                trait = std::move(combo);
            }
            m_List->InsertColumnTrait(c + 1, U(ParamTableModel::GetColumnHeader(c, m_Language, 2)), grid::LVCFMT_LEFT,
                                      widths[std::size_t(c)], c, std::move(trait));
        }
        model.FillRows();
        for (unsigned r = 0; r < model.GetRowCount(); ++r) {
            const int item = m_List->InsertItem(m_List->GetItemCount(), U(model.GetCellText(r, 0)));
            for (int c = 0; c < columns; ++c) m_List->SetItemText(item, c + 1, U(model.GetCellText(r, c)));
            m_List->SetItemData(item, static_cast<std::intptr_t>(r));
        }
        // The applied settings start from what the list shows.
        CopyTraceRows(true);
    });
}

void TAB_SUB_DIALOG_CHART::CopyTraceRows(bool apply) {
    const ParamTableModel& model = m_List->GetModel();
    if (model.GetModelMode() != 2 || model.GetTableType() < 3 || model.GetTableType() > 6) return;
    const int rows = std::min(m_Control.RowsInUse(), m_List->GetItemCount());
    std::array<live::TraceIndices, live::kTraceRows> indices{};
    const std::array<live::TraceSetting, live::kTraceRows> applied = m_Control.AppliedSettings();
    for (int r = 0; r < live::kTraceRows; ++r) indices[std::size_t(r)] = applied[std::size_t(r)].indices;
    auto lookup = [&](int row, int column) {
        return model.OptionIndexLookup(model.GetRowKindText(row, column),
                                       m_List->GetItemText(row, column + 1).toStdString());
    };
    for (int r = 0; r < rows; ++r) indices[std::size_t(r)] = {lookup(r, Show), lookup(r, YScale), lookup(r, YOffset)};
    m_Control.SetTraceRows(indices, apply);
}

void TAB_SUB_DIALOG_CHART::OnDeviceConnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        m_Button->setEnabled(true);
        m_Chart->setEnabled(true);
    });
}

void TAB_SUB_DIALOG_CHART::OnDeviceDisconnected(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        m_Button->setEnabled(false);
        m_Chart->setEnabled(false);
    });
}

// ---- monitoring ------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART::OnMonitorButton() {
    if (!m_Monitoring) {
        m_Monitoring = true;
        m_Control.RequestStart();
        m_Receiver.SetMonitoringStarted();
        m_Button->setText(QStringLiteral("关闭监控"));
        m_Mode = 1;
    } else {
        m_Monitoring = false;
        m_Control.RequestStop();
        m_Button->setText(QStringLiteral("启用监控"));
        m_Mode = 2;
        m_ReviewShown = ~0u;  // the stopped view shows the whole run
    }
}

void TAB_SUB_DIALOG_CHART::ShowSpan(unsigned from, unsigned count) {
    if (count < 1 || count > live::kMaxDrawnSpan) return;
    const std::array<live::TraceSetting, live::kTraceRows> settings = m_Control.AppliedSettings();
    for (int r = 0; r < live::kTraceRows; ++r) {
        CPlotLineSeries* s = m_Series[std::size_t(r)];
        if (!s) continue;
        const live::TraceSetting& t = settings[std::size_t(r)];
        if (!t.shown()) {
            s->ClearSeries();
            continue;
        }
        s->SetPointsScaledOffset(m_Store.X() + from, m_Store.Trace(r) + from, t.yScale, t.yOffset, count);
    }
}

void TAB_SUB_DIALOG_CHART::ProcessRequest(const live::LiveRequest& request) {
    CPlotAxis* bottom = m_Chart->GetBottomAxis();
    switch (request.code) {
        case live::kWheelRequest: {
            const int index =
                std::clamp(m_TimeScaleIndex + (request.direction > 0 ? 1 : -1), 0, live::kTimeScaleCount - 1);
            m_TimeScaleIndex = index;
            m_TimeScale->setCurrentIndex(index);
            m_Window = live::WindowForTimeScale(index);
            if (auto* standard = dynamic_cast<CPlotStandardAxis*>(bottom))
                standard->SetTickIncrement(false, live::kTimeScaleSteps[std::size_t(index)]);
            if (bottom) {
                const double centre = std::trunc(m_XWindowCentre);
                bottom->SetMinMax(centre - m_Window / 2.0, centre + m_Window / 2.0);
            }
            break;
        }
        case live::kPanRequest:
            // The pan ended: the X window is where the user left the axis.
            if (bottom) {
                bottom->GetMinMax(m_XWindowMin, m_XWindowMax);
                m_XWindowCentre = (m_XWindowMax - m_XWindowMin) / 2 + m_XWindowMin;
            }
            break;
        default:
            break;
    }
}

void TAB_SUB_DIALOG_CHART::OnTimer1() {
    if (m_Cancelled) return;
    CopyTraceRows(false);
    if (m_Mode != 1 && m_Mode != 2) return;
    const unsigned stored = m_Store.WriteIndex();
    const live::LiveRequest request = m_Control.TakeRequest();
    const bool fresh = m_Mode == 1 ? stored != m_DrawnIndex : stored != m_ReviewShown;
    if (!fresh && request.code == 0 && !m_RedrawWanted) return;
    m_RedrawWanted = false;

    CPlotCtrl& chart = *m_Chart;
    chart.EnableRefresh(false);
    if (request.code != 0) ProcessRequest(request);
    if (m_Mode == 1) {
        double min = 0, max = 0;
        if (CPlotAxis* bottom = chart.GetBottomAxis()) bottom->GetMinMax(min, max);
        const live::LiveSpan span =
            live::MonitoringSpan(stored, unsigned(std::max(m_Window, 0)), m_Control.IsFollowing(), max);
        ShowSpan(span.from, span.count);
        m_DrawnIndex = stored;
    } else {
        ShowSpan(0, stored);
        m_ReviewShown = stored;
    }
    // Following: the X axis shows the newest window.
    if (request.code == 0 && m_Control.IsReceiving() && m_Control.IsFollowing() && m_Window > 0 &&
        stored >= unsigned(m_Window)) {
        if (CPlotAxis* bottom = chart.GetBottomAxis()) bottom->SetMinMax(double(stored) - m_Window, double(stored));
    }
    chart.RefreshCtrl();
    chart.EnableRefresh(true);
    ++m_DrawCount;
}
