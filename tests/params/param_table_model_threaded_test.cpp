// The model is shared by a window's communication thread (fills, reads,
// option placeholders) and the user-interface thread (drawing, editing).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "params/param_table_model.h"

namespace {

TEST(ParamTableModelThreads, FillAndEditWhileAnotherThreadReads) {
    ParamTableModel model;
    model.SetLanguage(Language::English);
    model.SetModelMode(1);
    model.SetTableType(2);
    model.FillRows();

    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::thread communication([&] {
        for (int i = 0; i < kRounds; ++i) {
            model.FillRows();
            model.SetParamCell(static_cast<unsigned>(i % 24), SetValue, std::to_string(i));
            model.AppendKindOption("ai_hold", std::to_string(13 + i) + "=(Unknown parameter)");
        }
        done = true;
    });

    int reads = 0;
    while (!done || reads == 0) {
        const unsigned count = model.GetRowCount();
        EXPECT_TRUE(count == 24u) << count;
        const unsigned row = static_cast<unsigned>(reads % 24);
        EXPECT_FALSE(model.GetCellText(row, PN).empty());
        model.SetRowState(row, reads % 2 ? "highlight" : "");
        EXPECT_EQ(model.OptionIndexLookup("io_hold", "1=Freeze"), 1);
        EXPECT_EQ(model.GetRowKindText(static_cast<int>(row), SetValue), row < 8                 ? "edit_style"
                                                                         : row < 16 || row >= 20 ? "io_hold"
                                                                                                 : "ai_hold");
        (void)model.KindOptions("ai_hold");
        ++reads;
    }
    communication.join();
    EXPECT_EQ(model.KindOptionCount("ai_hold"), 13 + kRounds);
    EXPECT_EQ(model.OptionIndexLookup("ai_hold", "212=(Unknown parameter)"), 212);
}

}  // namespace
