// On a real X screen under a window manager, with the main window run as the
// program runs it: the desktop's close request (wmctrl) reaches a window while
// one of its menus or a drag of its grid is open. The window closes at once,
// the rest of the program goes on, and a close request to the main window
// ends the run within a second with status 0. The start-up question comes
// alone, before the main window. Clicks and keys come through xdotool.
//
// Every step runs from a timer, so that the steps go on whatever event loop
// is running (a menu's or a drag's own loop, where a fault would keep one).

#include "tests/app/real_display_main_window.h"

#include "app/ip_address_edit.h"
#include "device/frame/debug_window_frame.h"
#include "discovery/connection_info.h"
#include "grid/table_list_ctrl_groups.h"
#include "params/page/tab_sub_dialog_param.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "rigset_test_paths.h"
#include "tests/support/program_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::x_server::Framed;
using test_support::x_server::Id;
using test_support::x_server::Viewable;

using test_support::x_server::RunTool;

// A person's press of the right button on a widget's point (its centre when
// none is given).
bool RightClick(const QWidget* widget, std::optional<QPoint> at = {}) {
    const QPoint global = widget->mapToGlobal(at.value_or(widget->rect().center()));
    return RunTool("xdotool",
                   {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "3"});
}

// The desktop's close request, as the window manager's close box sends it.
bool SendCloseRequest(const QWidget* window) { return RunTool("wmctrl", {"-i", "-c", Id(window->winId())}); }

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Steps run one after the other from a timer, whatever event loop runs. A step
// that does not hold within its limit fails the test and ends the steps.
class Steps {
public:
    void Add(std::string name, std::function<bool()> done, std::chrono::milliseconds limit = 20s) {
        steps_.push_back({std::move(name), std::move(done), limit});
    }
    // Starts them; `finish` runs after the last step or the first failure.
    void Start(std::function<void()> finish) {
        finish_ = std::move(finish);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        start_ = Clock::now();
        timer_.start();
    }
    bool Finished() const { return finished_; }
    const std::string& Failure() const { return failure_; }

private:
    struct Step {
        std::string name;
        std::function<bool()> done;
        std::chrono::milliseconds limit;
    };
    void Tick() {
        if (finished_ || busy_) return;
        busy_ = true;  // a step that runs a tool does not run twice
        if (next_ < steps_.size()) {
            Step& step = steps_[next_];
            if (step.done()) {
                ++next_;
                start_ = Clock::now();
            } else if (Clock::now() - start_ > step.limit) {
                failure_ = step.name + ": not within " + std::to_string(step.limit.count()) + " ms";
                next_ = steps_.size();
            }
        }
        busy_ = false;
        if (next_ >= steps_.size()) {
            finished_ = true;
            timer_.stop();
            if (finish_) finish_();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    Clock::time_point start_;
    bool busy_ = false;
    bool finished_ = false;
    std::string failure_;
    std::function<void()> finish_;
    QTimer timer_;
};

class CloseRequest : public RealDisplayMainWindow {
protected:
    void SetUp() override {
        RealDisplayMainWindow::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        device_ = std::make_unique<fakes::FakeModbusDevice>(
            fakes::WithParamTable(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver), 4));
        ASSERT_TRUE(device_->Start("127.0.0.1", 50002)) << device_->ErrorText();
        MakeMainWindow("en");
    }

    void TearDown() override {
        CloseMainWindow();
        device_.reset();
        RealDisplayMainWindow::TearDown();
    }

    // Runs the main window as the program does, with `steps` from its start.
    // When the steps end, `after` runs, and the main window, if still open,
    // is closed, so the run ends either way. The run's status.
    int Run(Steps& steps, const std::function<void()>& after = {}) {
        steps.Start([this, after] {
            if (after) after();
            QTimer::singleShot(0, dlg_.get(), [this] {
                if (dlg_->isVisible()) dlg_->OnCancel();
            });
        });
        const int status = CVarnelApp::RunMainWindow(*dlg_);
        EXPECT_TRUE(steps.Finished()) << "the run ended before its steps";
        EXPECT_EQ(steps.Failure(), "");
        return status;
    }

    // The motor driver's window on its parameter page, the grid filled.
    void AddOpenDebugWindow(Steps& steps) {
        steps.Add("main window framed", [this] { return Framed(dlg_.get()); });
        steps.Add("debug window opened", [this] {
            ConnectionInfo info;
            info.device_ip = "127.0.0.1";
            info.mac = "00:11:22:33:44:01";
            info.device_type = "VOR_K42_MBTCP";
            info.firmware_version = "1.0.3";
            info.language_index = dlg_->LanguageIndex();
            window_ = qobject_cast<device::DebugWindowFrame*>(dlg_->CreateDebugWindow(info));
            return window_ != nullptr;
        });
        steps.Add("parameter grid filled", [this] {
            if (!window_) return false;
            page_ = dynamic_cast<TAB_SUB_DIALOG_PARAM*>(window_->ParamPage());
            if (!page_) return false;
            window_->Tabs()->setCurrentWidget(page_->PageWidget());
            grid_ = &page_->Grid();
            return page_->TableFilled() && grid_->isVisible() && grid_->GetItemCount() > 0 && Framed(window_);
        });
        steps.Add("debug window active", [this] {
            window_->activateWindow();
            return RunTool("xdotool", {"windowactivate", "--sync", Id(window_->winId())});
        });
    }

    // A drag of the grid's first row, started as the grid starts it, with
    // the button held and the pointer moving.
    void AddStartDrag(Steps& steps) {
        steps.Add("button held over the grid", [this] {
            grid_->SelectRow(0, true);
            const QPoint at = grid_->viewport()->mapToGlobal(grid_->GetItemRect(0).center());
            return RunTool("xdotool",
                           {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        });
        steps.Add("drag started", [this] {
            QTimer::singleShot(0, grid_, [this] { grid_->OnBeginDrag(); });
            return true;
        });
        steps.Add("drag runs", [this] {
            const QPoint at = grid_->viewport()->mapToGlobal(grid_->GetItemRect(0).center()) + QPoint(0, 40);
            RunTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
            return grid_->IsDragSourceSelf();
        });
    }

    // After the steps, whatever they found: the button goes up and a drag
    // that still runs is cancelled, so that the run ends.
    static void EndDrag() {
        RunTool("xdotool", {"mouseup", "1"});
        QDrag::cancel();
    }

    // The close request reaches the debug window: it is gone within a
    // second, its menu with it, while the main window goes on.
    void AddCloseDebugWindow(Steps& steps) {
        steps.Add("close request sent", [this] { return SendCloseRequest(window_); });
        steps.Add(
            "debug window closed",
            [this] { return !window_ || (window_->Closed() && !window_->isVisible() && OpenMenu() == nullptr); }, 1s);
        steps.Add("main window goes on", [this] { return dlg_->isVisible() && dlg_->ThreadsRunning(); });
    }

    // The desktop's close request to the main window, then the main window
    // run as the program runs it: the run ends with status 0 within a second
    // of the request, the window hidden. The run ends by itself, so the last
    // step is never done; should the run go on to its limit, `at_limit`
    // undoes what the steps left open, so that it ends. The second counts
    // from the tool's return, as the closing of a debug window does: until
    // then the step holds the user-interface thread, and on a busy machine
    // starting the tool alone can take much of a second.
    void ExpectTheCloseRequestEndsTheRun(Steps& steps, std::function<void()> at_limit) {
        Clock::time_point asked{};
        steps.Add("close request sent", [&] {
            const bool sent = SendCloseRequest(dlg_.get());
            asked = Clock::now();
            return sent;
        });
        steps.Add(
            "run ended", [] { return false; }, 10s);
        steps.Start(std::move(at_limit));
        const int status = CVarnelApp::RunMainWindow(*dlg_);
        const auto took = Clock::now() - asked;
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(steps.Finished()) << steps.Failure();
        EXPECT_NE(asked, Clock::time_point{}) << "the run ended before the close request";
        EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_FALSE(dlg_->isVisible());
    }

    std::unique_ptr<fakes::FakeModbusDevice> device_;
    QPointer<device::DebugWindowFrame> window_;
    TAB_SUB_DIALOG_PARAM* page_ = nullptr;
    QPointer<CTableListCtrlGroups> grid_;
};

TEST_F(CloseRequest, ClosesADebugWindowWhoseGridMenuIsOpen) {
    Steps steps;
    AddOpenDebugWindow(steps);
    steps.Add("right click on the grid's header",
              [this] { return RightClick(grid_->header()->viewport(), QPoint(20, grid_->header()->height() / 2)); });
    steps.Add("grid's menu open", [] { return OpenMenu() != nullptr; });
    AddCloseDebugWindow(steps);
    EXPECT_EQ(Run(steps), 0);
}

TEST_F(CloseRequest, ClosesADebugWindowWhileItsGridDragRuns) {
    Steps steps;
    AddOpenDebugWindow(steps);
    AddStartDrag(steps);
    AddCloseDebugWindow(steps);
    EXPECT_EQ(Run(steps, EndDrag), 0);
}

TEST_F(CloseRequest, EndsTheRunWhileADebugWindowsGridDragRuns) {
    Steps steps;
    AddOpenDebugWindow(steps);
    AddStartDrag(steps);
    ExpectTheCloseRequestEndsTheRun(steps, EndDrag);
    EXPECT_TRUE(!grid_ || !grid_->IsDragSourceSelf()) << "the drag still runs";
    EndDrag();
}

// The main window's own menu and an address field's menu: the close request
// ends the run within a second, with status 0.
TEST_F(CloseRequest, EndsTheRunWhileAMenuOfTheMainWindowIsOpen) {
    for (const char* which : {"window", "address field"}) {
        SCOPED_TRACE(which);
        if (!dlg_) MakeMainWindow("en");
        const bool field = std::string(which) == "address field";
        Steps steps;
        steps.Add("main window framed", [this] { return Framed(dlg_.get()); });
        steps.Add("right click", [this, field] {
            return RightClick(field ? static_cast<const QWidget*>(dlg_->ip_edit_->Field(0)) : dlg_->language_label_);
        });
        steps.Add("menu open", [] { return OpenMenu() != nullptr; });
        ExpectTheCloseRequestEndsTheRun(steps, [] {
            if (QMenu* menu = OpenMenu()) menu->hide();
        });
        EXPECT_EQ(OpenMenu(), nullptr);
        CloseMainWindow();
    }
}

// Without the network rights the question comes alone, before the main
// window: Yes shows the main window, No ends with status 0 and shows nothing.
TEST_F(CloseRequest, TheStartUpQuestionComesBeforeTheMainWindow) {
    box_script_.reset();  // the real box
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        MainWindowEnvironment env;
        env.is_elevated = [] { return false; };
        env.language_file = {dir_.path() / "bin", dir_.path() / "config", [] { return std::string("en-US"); }};
        int exit_code = -1;
        env.exit_process = [&exit_code](int code) { exit_code = code; };
        env.raise_priority = [] {};
        dlg_ = std::make_unique<CVarnelDlg>(env);
        CVarnelApp::ShowMainWindow(*dlg_);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test_support::WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* b = qobject_cast<QMessageBox*>(w);
                if (b && b->windowTitle() == "Feature Limited" && Framed(b)) box = b;
            }
            return box != nullptr;
        })) <<
            [] {
                std::string seen;
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible())
                        seen +=
                            w->metaObject()->className() + std::string(" '") + w->windowTitle().toStdString() + "' ";
                }
                return seen;
            }();
        // The box alone is on the screen: the main window is neither shown
        // nor mapped.
        EXPECT_FALSE(dlg_->isVisible());
        EXPECT_FALSE(dlg_->testAttribute(Qt::WA_WState_Created) && Viewable(dlg_->winId()));
        EXPECT_EQ(box->parentWidget(), nullptr);
        ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", Id(box->winId())}));
        QAbstractButton* button = box->button(answer);
        ASSERT_NE(button, nullptr);
        // The point within the box, as the X server places the box now.
        const QPoint at = button->mapTo(box, button->rect().center());
        ASSERT_TRUE(RunTool("xdotool", {"mousemove", "--window", Id(box->winId()), "--sync", QString::number(at.x()),
                                        QString::number(at.y()), "click", "1"}));
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(test_support::WaitFor([&] { return exit_code == 0; }));
            EXPECT_FALSE(dlg_->isVisible());
            EXPECT_FALSE(dlg_->ThreadsRunning());
        } else {
            EXPECT_TRUE(test_support::WaitFor([&] { return Framed(dlg_.get()); }));
            EXPECT_TRUE(dlg_->ThreadsRunning());
            EXPECT_EQ(exit_code, -1);
        }
        CloseMainWindow();
    }
}

// The program itself, without the network rights: the question is the only
// window on the screen, and No (its default button, by Return) ends the
// process with status 0.
TEST(StartUpQuestion, NoEndsTheProgramWithStatusZero) {
    test_support::App();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs the real-display runner";
    test_support::TempDir dir;
    QProcess program;
    program.setProcessEnvironment(test_support::ProgramEnvironment(dir.path()));
    // The program's crash report stands beside it (or, where that cannot be
    // written, in the state folder given above).
    const std::filesystem::path report = RIGSET_BINARY_DIR "/app/crash.dmp";
    const auto report_time = [&] {
        std::error_code ec;
        return std::filesystem::last_write_time(report, ec);
    };
    const auto report_before = report_time();
    // Root loses the network capabilities with the bounding set.
    program.start("setpriv", {"--bounding-set", "-net_admin,-net_raw", "--inh-caps", "-all",
                              QStringLiteral(RIGSET_BINARY_DIR "/app/rigset")});
    ASSERT_TRUE(program.waitForStarted(20000));
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^(Feature Limited|功能受限)$"});
    ASSERT_TRUE(search.waitForFinished(60000));
    const QString box = QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(box.isEmpty());
    // Nothing else of the program is on the screen.
    QProcess others;
    others.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", "."});
    ASSERT_TRUE(others.waitForFinished(20000));
    EXPECT_EQ(QString::fromLocal8Bit(others.readAllStandardOutput()).trimmed(), box);
    ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", box}));
    ASSERT_TRUE(RunTool("xdotool", {"key", "Return"}));
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(report_time(), report_before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "rigset" / "crash.dmp"));
}

}  // namespace
