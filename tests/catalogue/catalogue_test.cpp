// The catalogue's value kinds, column widths, chart key columns and chart
// presets, checked against lists built independently of the catalogue source.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/param_catalogue.h"
#include "tests/catalogue/shared_catalogue.h"

namespace {

using test_support::Catalogue;

const ValueKind* FindKind(const std::string& name) {
    for (const ValueKind& kind : Catalogue().ValueKinds) {
        if (kind.name.empty()) return nullptr;
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

std::vector<std::string> Options(const std::string& name) {
    const ValueKind* kind = FindKind(name);
    return kind ? kind->options : std::vector<std::string>{};
}

size_t CountOf(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

TEST(ValueKinds, TwentySixNamedEntriesInOrderThenEmpty) {
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"io_filter", 7},
        {"io_hold", 2},
        {"enc_switch_status", 2},
        {"enc_hyst", 8},
        {"enc_bw", 8},
        {"enc_rot_dir", 2},
        {"enc_calibrator", 5},
        {"enc_auto_cal_freq", 8},
        {"chart_show_or_hide", 2},
        {"chart_y_axis_scaling", 36},
        {"chart_y_axis_offset", 19},
        {"invert_signal", 2},
        {"switch_status", 2},
        {"contact_type", 2},
        {"reset_type", 3},
        {"direction_control", 2},
        {"origin_switch_position", 2},
        {"origin_edge_detection", 2},
        {"program_step_mode", 2},
        {"ai_hold", 13},
        {"di1_func", 2},
        {"do1_func", 2},
        {"probe1_trig_mode", 2},
        {"probe1_trig_source", 2},
        {"probe1_trig_edge", 3},
        {"motor_break_cfg", 2},
    };
    const auto& kinds = Catalogue().ValueKinds;
    ASSERT_EQ(kinds.size(), 100u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kinds[i].name, expected[i].first) << i;
        EXPECT_EQ(kinds[i].options.size(), expected[i].second) << expected[i].first;
    }
    for (size_t i = expected.size(); i < kinds.size(); ++i) {
        EXPECT_TRUE(kinds[i].name.empty()) << i;
        EXPECT_TRUE(kinds[i].options.empty()) << i;
    }
}

// Every coded option begins with its own position, in the kind's code form;
// bilingual options carry the code on both sides.
TEST(ValueKinds, CodedOptionsBeginWithTheirPosition) {
    struct Form {
        std::vector<std::string> kinds;
        std::string separator;  // between code and label
        bool bilingual;
    };
    const std::vector<Form> forms = {
        {{"io_hold", "enc_switch_status", "enc_bw", "enc_rot_dir", "enc_calibrator", "invert_signal", "switch_status",
          "contact_type", "reset_type", "direction_control", "origin_switch_position", "origin_edge_detection",
          "program_step_mode"},
         "=",
         true},
        {{"ai_hold", "di1_func", "do1_func", "probe1_trig_mode", "probe1_trig_source", "probe1_trig_edge",
          "motor_break_cfg"},
         " = ",
         true},
        {{"io_filter", "enc_hyst", "enc_auto_cal_freq"}, "=", false},
    };
    for (const Form& form : forms) {
        for (const std::string& name : form.kinds) {
            const auto options = Options(name);
            ASSERT_FALSE(options.empty()) << name;
            for (size_t j = 0; j < options.size(); ++j) {
                const std::string code = std::to_string(j) + form.separator;
                const std::string& option = options[j];
                EXPECT_EQ(option.rfind(code, 0), 0u) << name << " " << option;
                EXPECT_EQ(CountOf(option, ';'), form.bilingual ? 1u : 0u) << option;
                if (form.bilingual) {
                    const std::string right = option.substr(option.find(';') + 1);
                    EXPECT_EQ(right.rfind(code, 0), 0u) << name << " " << option;
                }
            }
        }
    }
}

TEST(ValueKinds, LiteralOptionTexts) {
    EXPECT_EQ(Options("io_filter"),
              (std::vector<std::string>{"0=2ms", "1=4ms", "2=8ms", "3=16ms", "4=32ms", "5=64ms", "6=128ms"}));
    EXPECT_EQ(Options("io_hold"), (std::vector<std::string>{"0=关闭;0=OFF", "1=保持;1=Freeze"}));
    EXPECT_EQ(Options("enc_switch_status"), (std::vector<std::string>{"0=关闭;0=Off", "1=开启;1=On"}));
    EXPECT_EQ(Options("enc_hyst"), (std::vector<std::string>{"0=0.022°", "1=0.044°", "2=0.088°", "3=0.176°", "4=0°",
                                                             "5=0.003°", "6=0.006°", "7=0.011°"}));
    EXPECT_EQ(Options("enc_bw")[0], "0=基础带宽 (噪声小);0=Base Bandwidth (Low Noise)");
    EXPECT_EQ(Options("enc_bw")[3], "3=基础带宽*8;3=Base Bandwidth ×8");
    EXPECT_EQ(Options("enc_bw")[7], "7=基础带宽*128 (噪声大);7=Base Bandwidth ×128 (High Noise)");
    EXPECT_EQ(Options("enc_rot_dir"), (std::vector<std::string>{"0=不取反;0=Not Inverted", "1=取反;1=Inverted"}));
    EXPECT_EQ(Options("enc_calibrator"),
              (std::vector<std::string>{"0=关闭比较;0=Disable Comparison", "1=大于比较值0;1=Value > Threshold 0",
                                        "2=小于比较值0;2=Value < Threshold 0", "3=区间内比较;3=Within Range",
                                        "4=区间外比较;4=Outside Range"}));
    EXPECT_EQ(Options("enc_auto_cal_freq"),
              (std::vector<std::string>{"0=3200≤速度<6400", "1=1600≤速度<3200", "2=800≤速度<1600", "3=400 ≤速度< 800",
                                        "4=200≤速度<400", "5=100≤速度<200", "6=50≤速度<100", "7=25≤速度<50"}));
    EXPECT_EQ(Options("chart_show_or_hide"), (std::vector<std::string>{"显示;Show", "隐藏;Hide"}));
    EXPECT_EQ(Options("invert_signal"), Options("enc_rot_dir"));
    EXPECT_EQ(Options("switch_status"), Options("enc_switch_status"));
    EXPECT_EQ(Options("contact_type"), (std::vector<std::string>{"0=常开型信号;0=N.O. (Normally Open)",
                                                                 "1=常闭型信号;1=N.C. (Normally Closed)"}));
    EXPECT_EQ(Options("reset_type"),
              (std::vector<std::string>{"0=扭矩回零;0=Torque Homing", "1=限位回零;1=Limit Switch Homing",
                                        "2=Z相回零;2=Z-Phase Homing"}));
    EXPECT_EQ(Options("direction_control"), (std::vector<std::string>{"0=往负方向;0=Toward Negative Direction",
                                                                      "1=往正方向;1=Toward Positive Direction"}));
    EXPECT_EQ(Options("origin_switch_position"),
              (std::vector<std::string>{"0=原点开关的负方向侧;0=Negative Side of Home Switch",
                                        "1=原点开关的正方向侧;1=Positive Side of Home Switch"}));
    EXPECT_EQ(Options("origin_edge_detection"),
              (std::vector<std::string>{"0=原点下降沿;0=Falling Edge of Home Signal",
                                        "1=原点上升沿;1=Rising Edge of Home Signal"}));
    EXPECT_EQ(Options("program_step_mode"),
              (std::vector<std::string>{"0=单次运行模式;0=Single Run Mode", "1=循环运行模式;1=Cyclic Run Mode"}));
    EXPECT_EQ(Options("di1_func"),
              (std::vector<std::string>{"0 = 通用输入;0 = General Purpose Input", "1 = 探针;1 = Probe"}));
    EXPECT_EQ(Options("do1_func"),
              (std::vector<std::string>{"0 = 通用输出;0 = General Purpose Output", "1 = 电机抱闸;1 = Motor Brake"}));
    EXPECT_EQ(Options("probe1_trig_mode"),
              (std::vector<std::string>{"0 = 单次触发;0 = Single Trigger", "1 = 连续触发;1 = Continuous Trigger"}));
    EXPECT_EQ(Options("probe1_trig_source"),
              (std::vector<std::string>{"0 = di输入;0 = DI Input", "1 = z信号;1 = Z-Signal"}));
    EXPECT_EQ(Options("probe1_trig_edge"),
              (std::vector<std::string>{"0 = 上升沿触发锁存;0 = Latch on Rising Edge",
                                        "1 = 下降沿触发锁存;1 = Latch on Falling Edge",
                                        "2 = 上升沿 + 下降沿触发锁存;2 = Latch on Both Edges"}));
    EXPECT_EQ(Options("motor_break_cfg"),
              (std::vector<std::string>{"0 = 始终松开;0 = Always Released", "1 = 时序控制;1 = Sequence Controlled"}));
}

TEST(ValueKinds, AiHoldSidesAreTheSameNumber) {
    const std::vector<std::string> steps = {"0.001", "0.002", "0.004", "0.008", "0.01", "0.02", "0.04",
                                            "0.08",  "0.1",   "0.2",   "0.4",   "0.8",  "1.0"};
    std::vector<std::string> expected;
    for (size_t j = 0; j < steps.size(); ++j) {
        const std::string side = std::to_string(j) + " = " + steps[j];
        expected.push_back(side + ";" + side);
    }
    EXPECT_EQ(Options("ai_hold"), expected);
    EXPECT_EQ(Options("ai_hold")[12], "12 = 1.0;12 = 1.0");
}

// The chart kinds' positions index the recording page's scale and offset
// tables: 1, 2, 4, 8 per decade from 1 to 800M, and +4.5 to -4.5 divisions.
TEST(ValueKinds, ChartScaleAndOffsetSteps) {
    std::vector<std::string> scales;
    for (const char* decade : {"", "0", "00", "k", "0k", "00k", "M", "0M", "00M"}) {
        for (const char* digit : {"1", "2", "4", "8"}) {
            const std::string step = std::string(digit) + decade;
            scales.push_back(step + "/格;" + step + " per div");
        }
    }
    EXPECT_EQ(Options("chart_y_axis_scaling"), scales);

    std::vector<std::string> offsets;
    for (int tenths = 45; tenths >= -45; tenths -= 5) {
        std::string step;
        if (tenths == 0) {
            step = "0";
        } else {
            const int a = tenths < 0 ? -tenths : tenths;
            step = std::string(tenths > 0 ? "+" : "-") + std::to_string(a / 10) + "." + std::to_string(a % 10);
        }
        offsets.push_back(step + "格;" + step + " div");
    }
    EXPECT_EQ(Options("chart_y_axis_offset"), offsets);
}

TEST(ColumnWidths, ParameterAndChartGrids) {
    const std::array<int, 12> small{60, 80, 150, 180, 150, 150, 80, 60, 60, 60, 80, 80};
    const std::array<int, 12> wide{60, 105, 210, 215, 150, 150, 85, 90, 90, 100, 80, 80};
    EXPECT_EQ(Catalogue().ColumnWidthSets[0], small);
    EXPECT_EQ(Catalogue().ColumnWidthSets[1], small);
    EXPECT_EQ(Catalogue().ColumnWidthSets[2], wide);
    EXPECT_EQ(Catalogue().ChartColumnWidths, (std::array<int, 10>{82, 90, 90, 90, 100, 100, 100, 100, 100, 100}));
}

TEST(ChartKeys, ColumnsAndKinds) {
    const ChartKeyColumns& keys = Catalogue().ChartKeys;
    EXPECT_EQ(keys.Columns, (std::array<int, 3>{0, 2, 3}));
    const char* kinds[3] = {"chart_show_or_hide", "chart_y_axis_scaling", "chart_y_axis_offset"};
    for (size_t i = 0; i < 3; ++i) {
        for (const auto& text : keys.TwoTraceKinds[i]) EXPECT_EQ(text, kinds[i]);
        for (const auto& text : keys.SixTraceKinds[i]) EXPECT_EQ(text, kinds[i]);
        EXPECT_NE(FindKind(kinds[i]), nullptr);
    }
    EXPECT_EQ(Catalogue().RowKinds.KeyColumns, 4);
}

using Record = std::array<std::string, 5>;

Record RecordOf(const ChartPresetTable& preset, int k) {
    Record r;
    for (int c = 0; c < 5; ++c) {
        const int text = 5 * k + c;
        r[static_cast<size_t>(c)] = preset[static_cast<size_t>(text / 10)][static_cast<size_t>(text % 10)];
    }
    return r;
}

TEST(ChartPresets, RecordsPerPreset) {
    const auto& presets = Catalogue().ChartPresets;
    const std::vector<Record> encoder = {
        {"显示;Show", "编码器位置;Enc Pos", "40k/格;40k per div", "0格;0 div", ""},
        {"显示;Show", "编码器速度;Enc Vel", "200k/格;200k per div", "-4.0格;-4.0 div", ""},
    };
    const std::vector<Record> commonMotor = {
        {"显示;Show", "斜坡位置;Ramp Pos", "40k/格;40k per div", "0格;0 div", ""},
        {"显示;Show", "斜坡速度;Ramp Vel", "200k/格;200k per div", "0格;0 div", ""},
        {"显示;Show", "编码器位置;Enc Pos", "40k/格;40k per div", "0格;0 div", ""},
        {"显示;Show", "编码器速度;Enc Vel", "200k/格;200k per div", "0格;0 div", ""},
    };
    auto motor45 = commonMotor;
    motor45.push_back({"显示;Show", "位置误差;Pos Err", "40/格;40 per div", "-3.5格;-3.5 div", ""});
    motor45.push_back({"显示;Show", "速度误差;Vel Err", "2k/格;2k per div", "-4.5格;-4.5 div", ""});
    auto motor6 = commonMotor;
    motor6.push_back({"显示;Show", "A相电流;Phase A Cur", "2k/格;2k per div", "-3.5格;-3.5 div", ""});
    motor6.push_back({"显示;Show", "B相电流;Phase B Cur", "2k/格;2k per div", "-3.5格;-3.5 div", ""});

    const std::vector<Record>* expected[4] = {&encoder, &motor45, &motor45, &motor6};
    for (size_t p = 0; p < 4; ++p) {
        const auto& records = *expected[p];
        for (size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(RecordOf(presets[p], static_cast<int>(k)), records[k]) << "preset " << p << " record " << k;
        }
        // Everything after the filled records is empty.
        for (int k = static_cast<int>(records.size()); k < 200; ++k) {
            EXPECT_EQ(RecordOf(presets[p], k), Record{}) << "preset " << p << " record " << k;
        }
    }
}

}  // namespace
