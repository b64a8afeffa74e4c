#include "catalogue/param_catalogue.h"

#include <cstddef>
#include <initializer_list>

namespace {

constexpr const char* kChartShowKind = "chart_show_or_hide";
constexpr const char* kChartScaleKind = "chart_y_axis_scaling";
constexpr const char* kChartOffsetKind = "chart_y_axis_offset";

struct ValueKindLiteral {
    const char* name;
    std::initializer_list<const char*> options;
};

// The value kinds in catalogue order; an option's position in its list is its
// value on the device.
const ValueKindLiteral kValueKinds[] = {
    {"io_filter",  // 0
     {"0=2ms", "1=4ms", "2=8ms", "3=16ms", "4=32ms", "5=64ms", "6=128ms"}},
    {"io_hold",  // 1
     {"0=关闭;0=OFF", "1=保持;1=Freeze"}},
    {"enc_switch_status",  // 2
     {"0=关闭;0=Off", "1=开启;1=On"}},
    {"enc_hyst",  // 3
     {"0=0.022°", "1=0.044°", "2=0.088°", "3=0.176°", "4=0°", "5=0.003°", "6=0.006°", "7=0.011°"}},
    {"enc_bw",  // 4
     {"0=基础带宽 (噪声小);0=Base Bandwidth (Low Noise)", "1=基础带宽*2;1=Base Bandwidth ×2",
      "2=基础带宽*4;2=Base Bandwidth ×4", "3=基础带宽*8;3=Base Bandwidth ×8", "4=基础带宽*16;4=Base Bandwidth ×16",
      "5=基础带宽*32;5=Base Bandwidth ×32", "6=基础带宽*64;6=Base Bandwidth ×64",
      "7=基础带宽*128 (噪声大);7=Base Bandwidth ×128 (High Noise)"}},
    {"enc_rot_dir",  // 5
     {"0=不取反;0=Not Inverted", "1=取反;1=Inverted"}},
    {"enc_calibrator",  // 6
     {"0=关闭比较;0=Disable Comparison", "1=大于比较值0;1=Value > Threshold 0", "2=小于比较值0;2=Value < Threshold 0",
      "3=区间内比较;3=Within Range", "4=区间外比较;4=Outside Range"}},
    {"enc_auto_cal_freq",  // 7
     {"0=3200≤速度<6400", "1=1600≤速度<3200", "2=800≤速度<1600", "3=400 ≤速度< 800", "4=200≤速度<400", "5=100≤速度<200",
      "6=50≤速度<100", "7=25≤速度<50"}},
    {"chart_show_or_hide",  // 8
     {"显示;Show", "隐藏;Hide"}},
    {"chart_y_axis_scaling",  // 9
     {"1/格;1 per div",       "2/格;2 per div",       "4/格;4 per div",       "8/格;8 per div",
      "10/格;10 per div",     "20/格;20 per div",     "40/格;40 per div",     "80/格;80 per div",
      "100/格;100 per div",   "200/格;200 per div",   "400/格;400 per div",   "800/格;800 per div",
      "1k/格;1k per div",     "2k/格;2k per div",     "4k/格;4k per div",     "8k/格;8k per div",
      "10k/格;10k per div",   "20k/格;20k per div",   "40k/格;40k per div",   "80k/格;80k per div",
      "100k/格;100k per div", "200k/格;200k per div", "400k/格;400k per div", "800k/格;800k per div",
      "1M/格;1M per div",     "2M/格;2M per div",     "4M/格;4M per div",     "8M/格;8M per div",
      "10M/格;10M per div",   "20M/格;20M per div",   "40M/格;40M per div",   "80M/格;80M per div",
      "100M/格;100M per div", "200M/格;200M per div", "400M/格;400M per div", "800M/格;800M per div"}},
    {"chart_y_axis_offset",  // 10
     {"+4.5格;+4.5 div", "+4.0格;+4.0 div", "+3.5格;+3.5 div", "+3.0格;+3.0 div", "+2.5格;+2.5 div", "+2.0格;+2.0 div",
      "+1.5格;+1.5 div", "+1.0格;+1.0 div", "+0.5格;+0.5 div", "0格;0 div", "-0.5格;-0.5 div", "-1.0格;-1.0 div",
      "-1.5格;-1.5 div", "-2.0格;-2.0 div", "-2.5格;-2.5 div", "-3.0格;-3.0 div", "-3.5格;-3.5 div", "-4.0格;-4.0 div",
      "-4.5格;-4.5 div"}},
    {"invert_signal",  // 11
     {"0=不取反;0=Not Inverted", "1=取反;1=Inverted"}},
    {"switch_status",  // 12
     {"0=关闭;0=Off", "1=开启;1=On"}},
    {"contact_type",  // 13
     {"0=常开型信号;0=N.O. (Normally Open)", "1=常闭型信号;1=N.C. (Normally Closed)"}},
    {"reset_type",  // 14
     {"0=扭矩回零;0=Torque Homing", "1=限位回零;1=Limit Switch Homing", "2=Z相回零;2=Z-Phase Homing"}},
    {"direction_control",  // 15
     {"0=往负方向;0=Toward Negative Direction", "1=往正方向;1=Toward Positive Direction"}},
    {"origin_switch_position",  // 16
     {"0=原点开关的负方向侧;0=Negative Side of Home Switch", "1=原点开关的正方向侧;1=Positive Side of Home Switch"}},
    {"origin_edge_detection",  // 17
     {"0=原点下降沿;0=Falling Edge of Home Signal", "1=原点上升沿;1=Rising Edge of Home Signal"}},
    {"program_step_mode",  // 18
     {"0=单次运行模式;0=Single Run Mode", "1=循环运行模式;1=Cyclic Run Mode"}},
    {"ai_hold",  // 19
     {"0 = 0.001;0 = 0.001", "1 = 0.002;1 = 0.002", "2 = 0.004;2 = 0.004", "3 = 0.008;3 = 0.008", "4 = 0.01;4 = 0.01",
      "5 = 0.02;5 = 0.02", "6 = 0.04;6 = 0.04", "7 = 0.08;7 = 0.08", "8 = 0.1;8 = 0.1", "9 = 0.2;9 = 0.2",
      "10 = 0.4;10 = 0.4", "11 = 0.8;11 = 0.8", "12 = 1.0;12 = 1.0"}},
    {"di1_func",  // 20
     {"0 = 通用输入;0 = General Purpose Input", "1 = 探针;1 = Probe"}},
    {"do1_func",  // 21
     {"0 = 通用输出;0 = General Purpose Output", "1 = 电机抱闸;1 = Motor Brake"}},
    {"probe1_trig_mode",  // 22
     {"0 = 单次触发;0 = Single Trigger", "1 = 连续触发;1 = Continuous Trigger"}},
    {"probe1_trig_source",  // 23
     {"0 = di输入;0 = DI Input", "1 = z信号;1 = Z-Signal"}},
    {"probe1_trig_edge",  // 24
     {"0 = 上升沿触发锁存;0 = Latch on Rising Edge", "1 = 下降沿触发锁存;1 = Latch on Falling Edge",
      "2 = 上升沿 + 下降沿触发锁存;2 = Latch on Both Edges"}},
    {"motor_break_cfg",  // 25
     {"0 = 始终松开;0 = Always Released", "1 = 时序控制;1 = Sequence Controlled"}},
};

// Parameter-grid column widths by cell, one set per table family.
constexpr std::array<std::array<int, 12>, 3> kColumnWidthSets{{
    {60, 80, 150, 180, 150, 150, 80, 60, 60, 60, 80, 80},    // I/O modules
    {60, 80, 150, 180, 150, 150, 80, 60, 60, 60, 80, 80},    // encoder
    {60, 105, 210, 215, 150, 150, 85, 90, 90, 100, 80, 80},  // motor drivers
}};

constexpr std::array<int, 10> kChartColumnWidths{82, 90, 90, 90, 100, 100, 100, 100, 100, 100};

struct TraceLiteral {
    const char* seriesName;
    const char* yScale;
    const char* yOffset;
};

constexpr TraceLiteral kEncoderTraces[] = {
    {"编码器位置;Enc Pos", "40k/格;40k per div", "0格;0 div"},
    {"编码器速度;Enc Vel", "200k/格;200k per div", "-4.0格;-4.0 div"},
};

// The first four traces of every motor driver.
constexpr TraceLiteral kMotorDriverTraces[] = {
    {"斜坡位置;Ramp Pos", "40k/格;40k per div", "0格;0 div"},
    {"斜坡速度;Ramp Vel", "200k/格;200k per div", "0格;0 div"},
    {"编码器位置;Enc Pos", "40k/格;40k per div", "0格;0 div"},
    {"编码器速度;Enc Vel", "200k/格;200k per div", "0格;0 div"},
};

// The last two traces of the first two motor-driver families.
constexpr TraceLiteral kFollowingErrorTraces[] = {
    {"位置误差;Pos Err", "40/格;40 per div", "-3.5格;-3.5 div"},
    {"速度误差;Vel Err", "2k/格;2k per div", "-4.5格;-4.5 div"},
};

// The last two traces of the third motor-driver family.
constexpr TraceLiteral kPhaseCurrentTraces[] = {
    {"A相电流;Phase A Cur", "2k/格;2k per div", "-3.5格;-3.5 div"},
    {"B相电流;Phase B Cur", "2k/格;2k per div", "-3.5格;-3.5 div"},
};

// Writes trace record `record` of a preset: five texts from text 5 * record
// on, taken row by row.
void SetTraceRecord(ChartPresetTable& preset, int record, const TraceLiteral& trace) {
    const char* texts[5] = {"显示;Show", trace.seriesName, trace.yScale, trace.yOffset, ""};
    for (int c = 0; c < 5; ++c) {
        const int text = record * 5 + c;
        preset[static_cast<std::size_t>(text / kChartPresetCells)][static_cast<std::size_t>(text % kChartPresetCells)] =
            texts[c];
    }
}

template <std::size_t N>
int AppendTraceRecords(ChartPresetTable& preset, int record, const TraceLiteral (&traces)[N]) {
    for (const TraceLiteral& trace : traces) SetTraceRecord(preset, record++, trace);
    return record;
}

}  // namespace

RowKindTable::RowKindTable() = default;

ChartKeyColumns::ChartKeyColumns() {
    const char* kinds[3] = {kChartShowKind, kChartScaleKind, kChartOffsetKind};
    for (std::size_t i = 0; i < 3; ++i) {
        TwoTraceKinds[i].fill(kinds[i]);
        SixTraceKinds[i].fill(kinds[i]);
    }
}

ParamCatalogue::ParamCatalogue() {
    ColumnWidthSets = kColumnWidthSets;

    FillIoModuleTables(*this);
    FillEncoderTable(*this);
    FillMotorDriverTables45(*this);
    FillMotorDriverTable6(*this);

    ChartColumnWidths = kChartColumnWidths;

    AppendTraceRecords(ChartPresets[0], 0, kEncoderTraces);
    for (std::size_t p = 1; p <= 3; ++p) {
        const int next = AppendTraceRecords(ChartPresets[p], 0, kMotorDriverTraces);
        if (p < 3) {
            AppendTraceRecords(ChartPresets[p], next, kFollowingErrorTraces);
        } else {
            AppendTraceRecords(ChartPresets[p], next, kPhaseCurrentTraces);
        }
    }

    std::size_t k = 0;
    for (const ValueKindLiteral& literal : kValueKinds) {
        ValueKind& kind = ValueKinds[k++];
        kind.name = literal.name;
        for (const char* option : literal.options) kind.options.emplace_back(option);
    }
}
