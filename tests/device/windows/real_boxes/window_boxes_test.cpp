// Debug windows' boxes on a real X screen under a window manager, with real
// boxes and real pauses: the windows are opened by the main window against
// fake devices across a veth pair, and a person's clicks, keys and close
// requests come through xdotool and wmctrl.
//
// - After the link is lost, the motor-driver and encoder windows ask whether
//   to reconnect once the five attempts have failed, whatever broke it.
// - A box belongs to its window: while one window's box is open the main
//   window and the other debug windows take clicks, keys and close requests,
//   and a box answered in one window lets that window's thread go on while
//   another window's box is still open.
//
// Every step runs from a timer, so that the script goes on whatever a box
// does; at the end the script answers every box left.

#include "tests/device/windows/real_boxes/real_desktop.h"

using namespace std::chrono_literals;
using namespace real_desktop;

namespace {

TEST_F(WindowBoxes, MotorAndEncoderWindowsAskAfterTheFifthFailedAttemptWhateverBrokeTheLink) {
    struct Case {
        const DeviceSetup* setup;
        const char* breaker;
    };
    const std::vector<Case> cases = {
        {&kMotor, "host link down"},     {&kEncoder, "host link down"}, {&kMotor, "route removed"},
        {&kEncoder, "device link down"}, {&kMotor, "host drops SYNs"},  {&kEncoder, "reset"},
    };
    std::map<std::string, network_breakers::Breaker> breakers;
    for (const auto& [name, breaker] : network_breakers::All()) breakers[name] = breaker;
    OpenMainWindow();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup->type) + " / " + c.breaker);
        // Each case on a fresh network with its own device.
        ASSERT_NO_FATAL_FAILURE(FreshNetwork());
        fakes::FakeModbusDevice& device = StartDevice(*c.setup);
        const std::string mac = "00:11:22:33:44:" + std::to_string(10 + n++);
        QPointer<device::DebugWindowFrame> window = OpenWindow(*c.setup, mac.c_str());
        ASSERT_TRUE(window);

        Script script;
        script.Add(
            "polling", [&] { return Polling(window, device); }, 20s);
        script.Add("link broken", [&] {
            breakers.at(c.breaker)(*net_, device);
            return true;
        });
        ExpectQuestionThenStop(script, window);
    }
}

// A link lost during a recording: the recording page's worker and its feed
// go on, and the question still comes once the five attempts have failed.
TEST_F(WindowBoxes, DuringARecordingTheQuestionStillComesAfterTheFifthFailedAttempt) {
    OpenMainWindow();
    int n = 0;
    for (const DeviceSetup* setup : {&kMotor, &kEncoder}) {
        SCOPED_TRACE(setup->type);
        fakes::FakeModbusDevice& device = StartDevice(*setup);
        device.EnableTelegrams();
        const std::string mac = "00:11:22:33:55:" + std::to_string(10 + n++);
        QPointer<device::DebugWindowFrame> window = OpenWindow(*setup, mac.c_str());
        ASSERT_TRUE(window);
        auto* page = dynamic_cast<TAB_SUB_DIALOG_CHART_STATIC*>(window->RecordingPage());
        ASSERT_NE(page, nullptr);

        Script script;
        script.Add(
            "polling", [&] { return Polling(window, device) && page->Ready() && page->RecordButton(0)->isEnabled(); },
            20s);
        script.Add("recording", [&] {
            page->RecordButton(0)->click();
            return true;
        });
        script.Add(
            "recording runs", [&] { return page->ChannelStatus(0) == TAB_SUB_DIALOG_CHART_STATIC::kRecordingChannel; },
            10s);
        script.Add("host link down", [&] {
            network_breakers::Ip(net_->Host(), {"link", "set", "rig0", "down"});
            return true;
        });
        ExpectQuestionThenStop(script, window);
        // The next window gets a link that works.
        ASSERT_NO_FATAL_FAILURE(FreshNetwork());
    }
}

// Two devices, each with its window; one device goes away.
class TwoWindows : public WindowBoxes {
protected:
    void SetUp() override {
        WindowBoxes::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        discovery_ = std::make_unique<fake_discovery::FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
        std::string error;
        ASSERT_TRUE(discovery_->Start(&error)) << error;
        motor_ = &StartDevice(kMotor);
        encoder_ = &StartDevice(kEncoder);
        OpenMainWindow();
        a_ = OpenWindow(kMotor, "00:11:22:33:44:01");
        b_ = OpenWindow(kEncoder, "00:11:22:33:44:02");
        ASSERT_TRUE(a_ && b_);
        ASSERT_TRUE(frame_test::WaitUntil([&] { return Polling(a_, *motor_) && Polling(b_, *encoder_); }, 30s));
        LayOut();
    }

    // The debug windows side by side below the main window's Search button,
    // so that each of them, and the button, can be clicked.
    void LayOut() {
        const QRect area = dlg_->screen()->availableGeometry();
        const QRect search(dlg_->search_button_->mapToGlobal(QPoint(0, 0)), dlg_->search_button_->size());
        const int w = area.width() / 2 - 40;
        const int h = 300;
        // Below the button when there is room, else above it.
        const int top = search.bottom() + 60 + h + 40 <= area.bottom() ? search.bottom() + 60 : area.top() + 40;
        a_->setGeometry(area.left() + 10, top, w, h);
        b_->setGeometry(area.left() + w + 40, top, w, h);
        ASSERT_TRUE(frame_test::WaitUntil(
            [&] { return a_->geometry().size() == QSize(w, h) && b_->geometry().size() == QSize(w, h); }, 5s));
        const QRect frame_a = test_support::x_server::FrameAsTheWindowSeesIt(a_),
                    frame_b = test_support::x_server::FrameAsTheWindowSeesIt(b_);
        ASSERT_FALSE(frame_a.intersects(search.adjusted(-5, -5, 5, 5)) ||
                     frame_b.intersects(search.adjusted(-5, -5, 5, 5)))
            << "no room for the windows beside the Search button";
        frame_test::Spin(300ms);
    }

    // The first box with the question that is new since `known`.
    std::function<bool()> QuestionUp(Script& script, QMessageBox*& box, const std::set<QMessageBox*>& known = {}) {
        return [&script, &box, known] {
            box = script.Boxes().NewQuestion(known);
            return box != nullptr;
        };
    }

    static void DeviceGone(fakes::FakeModbusDevice& device) {
        device.RefuseConnections();
        device.DropConnections();
    }

    // A point inside `w` that no box covers: its bottom-left corner area.
    static QPoint FreePoint(const QWidget* w) { return w->mapToGlobal(QPoint(20, w->height() - 20)); }

    fakes::FakeModbusDevice* motor_ = nullptr;
    fakes::FakeModbusDevice* encoder_ = nullptr;
    QPointer<device::DebugWindowFrame> a_;
    QPointer<device::DebugWindowFrame> b_;
};

TEST_F(TwoWindows, WhileOneWindowAsksTheMainWindowAndTheOtherWindowTakeInputAndCloseRequests) {
    InputCounter b_input(b_);
    Script script;
    QMessageBox* question = nullptr;
    std::size_t searches = 0;
    int presses = 0, keys = 0;
    script.Add("device A gone", [&] {
        DeviceGone(*motor_);
        return true;
    });
    script.Add("A asks", QuestionUp(script, question), 15s);
    // A click on the main window's Search button sends a search.
    script.Add("Search clicked", [&] {
        searches = SearchCount();
        return ClickAt(dlg_->search_button_->mapToGlobal(dlg_->search_button_->rect().center()));
    });
    script.Check(
        "search sent", [&] { return SearchCount() > searches; }, 5s);
    script.Add(
        "search over", [&] { return dlg_->search_button_->isEnabled(); }, 10s);
    // A click and a key reach the other debug window, once it is in front
    // again: the click on the main window brought the main window in front.
    script.Add("B activated", [&] {
        return RunTool("xdotool", {"windowactivate", "--sync", QString::number(b_->winId())});
    });
    script.Add("B clicked", [&] {
        presses = b_input.presses;
        keys = b_input.keys;
        return ClickAt(FreePoint(b_));
    });
    script.Check(
        "B got the click", [&] { return b_input.presses > presses; }, 3s);
    script.Check(
        "B got a key",
        [&] {
            RunTool("xdotool", {"key", "--clearmodifiers", "Right"});
            return b_input.keys > keys;
        },
        3s);
    // The desktop's close request closes the other window at once.
    std::chrono::steady_clock::time_point asked;
    script.Add("B asked to close", [&] {
        asked = std::chrono::steady_clock::now();
        return RunTool("wmctrl", {"-i", "-c", QString::number(b_->winId())});
    });
    script.Check(
        "B closed in a second", [&] { return !b_ || b_->Closed(); }, 1s);
    script.Check("A still asks", [&] { return question->isVisible() && a_->State() == LinkState::AskUser; });
    EXPECT_EQ(script.Run(), "");
}

TEST_F(TwoWindows, AnAnswerInOneWindowGoesOnWhileTheOtherWindowsBoxIsOpen) {
    Script script;
    QMessageBox* question_a = nullptr;
    QMessageBox* question_b = nullptr;
    script.Add("device A gone", [&] {
        DeviceGone(*motor_);
        return true;
    });
    script.Add("A asks", QuestionUp(script, question_a), 15s);
    script.Add("device B gone", [&] {
        DeviceGone(*encoder_);
        return true;
    });
    script.Add(
        "B asks",
        [&] {
            question_b = script.Boxes().NewQuestion({question_a});
            return question_b != nullptr;
        },
        15s);
    // A's No ends A's reconnecting while B's question stays open.
    script.Add("A answered No", [&] {
        question_a->button(QMessageBox::No)->click();
        return true;
    });
    script.Check(
        "A stopped", [&] { return a_->StatusStatic()->text() == kStopped; }, 5s);
    script.Check("B still asks", [&] { return question_b->isVisible() && b_->State() == LinkState::AskUser; });
    // Closing B with its box open closes the box too, at once.
    std::chrono::steady_clock::time_point closing;
    script.Add("B closed with its box open", [&] {
        closing = std::chrono::steady_clock::now();
        b_->OnCancel();
        return std::chrono::steady_clock::now() - closing < 1s;
    });
    script.Check(
        "B's box gone", [&] { return script.Boxes().Visible().empty(); }, 1s);
    EXPECT_EQ(script.Run(), "");
    // The main window's closing closes A at once.
    const auto t0 = std::chrono::steady_clock::now();
    dlg_->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_TRUE(!a_ || a_->Closed());
}

}  // namespace
