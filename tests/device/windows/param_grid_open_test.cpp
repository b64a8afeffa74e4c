// The 16/16 and mixed I/O windows, opened as the main window opens them,
// against the fake device on screens where the parameter grid cannot show
// all its rows: once the table is filled the grid shows its first row at the
// top, with the focus on it.

#include "device/windows/window_registry.h"
#include "grid/table_list_ctrl_groups.h"
#include "params/page/tab_sub_dialog_param.h"
#include "tests/device/windows/model_window_fixture.h"
#include "tests/support/offscreen_screens.h"
#include "tests/support/qt_app.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

// The screens: the one real screen that tests/support/real_display.sh made
// (RIGSET_REAL_DISPLAY, WIDTHxHEIGHT), or offscreen ones of these sizes.
std::optional<QSize> RealScreen() {
    const QStringList size = qEnvironmentVariable("RIGSET_REAL_DISPLAY").split('x');
    if (size.size() != 2) return std::nullopt;
    return QSize(size[0].toInt(), size[1].toInt());
}
const bool kRealDisplay = RealScreen().has_value();
const std::vector<QSize> kScreens =
    kRealDisplay ? std::vector<QSize>{*RealScreen()} : std::vector<QSize>{{1366, 768}, {1280, 720}, {1600, 900}};

struct Case {
    const char* name;
    device::WindowFamily family;
    fakes::FakeModel model;
    int table_type;
    const char* device_type;
    QSize screen;
    // The grid holds more rows than it shows at once (on the larger screens
    // the mixed I/O window shows all its rows).
    bool more_rows_than_shown;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " on " << c.screen.width() << "x" << c.screen.height();
}

class ParamGridOpen : public window_test::ModelWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        // The screens first: the fixture makes the application.
        if (kRealDisplay) {
            test_support::App();
            ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        } else {
            test_support::AppWithScreens(kScreens);
        }
        ModelWindowFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UseModel(GetParam().model);
        UseRealPageParameters(GetParam().table_type);
    }
};

TEST_P(ParamGridOpen, TheFilledGridShowsItsFirstRow) {
    const Case& c = GetParam();
    QScreen* screen = test_support::ScreenOfSize(c.screen);
    ASSERT_NE(screen, nullptr);
    ConnectionInfo info = Info();
    info.device_type = c.device_type;
    device::DebugWindowFrame* window = device::FindWindowClass(c.family)->make(info);
    window->setScreen(screen);
    Start(window);

    auto* page = dynamic_cast<TAB_SUB_DIALOG_PARAM*>(window->ParamPage());
    ASSERT_NE(page, nullptr);
    CTableListCtrlGroups& grid = page->Grid();
    ASSERT_TRUE(WaitUntil([&] { return page->TableFilled() && grid.isVisible() && grid.GetItemCount() > 0; }, 20s));
    // The window is polling; layouts and deferred scrolls have run.
    ASSERT_TRUE(WaitPolling());
    Spin(200ms);

    EXPECT_EQ(window->Tabs()->currentWidget(), page->PageWidget());
    const QScrollBar* bar = grid.verticalScrollBar();
    if (c.more_rows_than_shown) {
        ASSERT_GT(bar->maximum(), bar->minimum());
    }
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(grid.indexAt(QPoint(1, 1)).row(), 0);
    EXPECT_EQ(grid.GetFocusRow(), 0);
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const QSize& screen : kScreens) {
        cases.push_back({"16/16 I/O", device::WindowFamily::DigitalIo16, fakes::FakeModel::Io16, 1, "TALOS_GRA_ONE_A",
                         screen, true});
        cases.push_back({"mixed I/O", device::WindowFamily::MixedIo, fakes::FakeModel::MixedIo, 2, "TALOS_MIV_ONE_A",
                         screen, screen.height() <= 720});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Windows, ParamGridOpen, ::testing::ValuesIn(Cases()), [](const auto& info) {
    const Case& c = info.param;
    return std::string(c.table_type == 1 ? "Io16" : "MixedIo") + "_" + std::to_string(c.screen.width()) + "x" +
           std::to_string(c.screen.height());
});

}  // namespace
