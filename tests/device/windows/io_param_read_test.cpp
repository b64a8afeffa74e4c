// The parameter page's Read in the 16/16 and mixed I/O windows: after the
// device changed its parameters, a click on Read makes the window read the
// page's blocks (50 to 99, 100 to 199) after its next poll cycle, and the
// table shows the device's current values.

#include "device/windows/io16/talos_gra_one_dialog.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "device/windows/page_set.h"
#include "grid/table_list_ctrl_groups.h"
#include "params/page/tab_sub_dialog_param.h"
#include "tests/device/windows/model_window_fixture.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

// A parameter that the device changes, and what its row shows then.
struct Change {
    int pn;
    std::uint16_t value;
    const char* shown;
};

struct ReadCase {
    const char* name;
    fakes::FakeModel model;
    int table_type;
    std::function<device::DebugWindowFrame*(const ConnectionInfo&, device::FramePages)> make;
    std::vector<Change> changes;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IoParamRead : public window_test::ModelWindowFixture, public ::testing::WithParamInterface<ReadCase> {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UseModel(GetParam().model);
        UseRealPageParameters(GetParam().table_type);
    }

    // The model row of a parameter.
    static int RowOf(const CTableListCtrlGroups& grid, int pn) {
        const ParamTableModel& model = grid.GetModel();
        for (unsigned r = 0; r < model.GetRowCount(); ++r) {
            if (model.GetParamCell(r, PN) == std::to_string(pn)) return static_cast<int>(r);
        }
        return -1;
    }
};

TEST_P(IoParamRead, ReadShowsTheDevicesCurrentValues) {
    const ReadCase& c = GetParam();
    device::FramePages pages = StubPages();
    pages.param = device::MakeParamPage();
    Start(c.make(Info(), std::move(pages)));
    auto* page = dynamic_cast<TAB_SUB_DIALOG_PARAM*>(W()->ParamPage());
    ASSERT_NE(page, nullptr);
    QPushButton* read = page->Button(TAB_SUB_DIALOG_PARAM::IDC_READ);
    ASSERT_TRUE(WaitUntil([&] { return page->TableFilled() && read->isEnabled(); }));
    ASSERT_TRUE(WaitPolling());
    CTableListCtrlGroups& grid = page->Grid();

    // Another master changes the parameters; the table still shows the old values.
    for (const Change& change : c.changes) {
        const int row = RowOf(grid, change.pn);
        ASSERT_GE(row, 0) << "PN " << change.pn;
        ASSERT_NE(grid.GetItemText(row, 6).toStdString(), change.shown) << "PN " << change.pn;
        device_->SetHoldingRegister(change.pn, change.value);
    }
    device_->ClearRequests();

    QTest::mouseClick(read, Qt::LeftButton);
    const auto shown = [&] {
        for (const Change& change : c.changes) {
            const int row = RowOf(grid, change.pn);
            if (grid.GetItemText(row, 5).toStdString() != change.shown ||
                grid.GetItemText(row, 6).toStdString() != change.shown) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(WaitUntil(shown, 10s));
    EXPECT_FALSE(page->IsRequested(device::ParamPageHooks::Request::Read));
    for (const Change& change : c.changes) {
        EXPECT_NE(grid.GetModel().GetRowState(static_cast<unsigned>(RowOf(grid, change.pn))), "highlight");
    }
    // Both blocks of the type were read, and nothing was written to them.
    std::vector<frame_test::Call> blockReads;
    for (const auto& r : device_->Requests()) {
        if (r.function == 3 && r.address >= 50 && r.address < 200)
            blockReads.push_back({r.function, r.address, r.count});
        if (r.function == 16) {
            EXPECT_TRUE(r.address >= 200 || r.address + r.count <= 50) << "write at " << r.address;
        }
    }
    EXPECT_EQ(blockReads, (std::vector<frame_test::Call>{{3, 50, 50}, {3, 100, 100}}));
    EXPECT_EQ(*boxes_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, IoParamRead,
    ::testing::Values(ReadCase{"Io16",
                               fakes::FakeModel::Io16,
                               1,
                               [](const ConnectionInfo& info, device::FramePages pages) -> device::DebugWindowFrame* {
                                   return new TALOSGRAONE_DIALOG(info, std::move(pages));
                               },
                               {{50, 9, "9"}, {97, 1, "1=保持"}}},
                      ReadCase{"MixedIo",
                               fakes::FakeModel::MixedIo,
                               2,
                               [](const ConnectionInfo& info, device::FramePages pages) -> device::DebugWindowFrame* {
                                   return new TALOSMIVONE_DIALOG(info, std::move(pages));
                               },
                               {{50, 9, "9"}, {150, 3, "3 = 0.008"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
