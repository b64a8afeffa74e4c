// On Wayland, under the weston compositor with its desktop shell
// (tests/support/wayland_display.sh): the main window and every kind of
// debug window lie wholly inside the output less the shell's panel, as the
// compositor has them, and show every button without being scrolled; a box of a debug window is that window's own and
// has room for its caption in the title bar that Qt draws there; a file
// dialog of a debug window opens there and returns the file chosen in it. A
// box asked to maximize keeps its size and the program lives; a dialog that
// can be resized takes the maximized size it is given. The
// program itself, started in a Wayland session, runs on Wayland without a
// word on its error output.
// The places and sizes are the compositor's, read from its scene graph.

#include "tests/app/real_display_windows.h"
#include "tests/app/window_buttons.h"
#include "device/frame/debug_window_frame.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/window_modality.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/qt_app.h"
#include "rigset_test_paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::WaitFor;

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// A surface on the compositor: what the scene graph says of its view.
struct View {
    QString description;  // "top-level window 'caption' of app-id", "panel for output ..."
    qint64 pid = 0;
    QRect rect;
};

struct Scene {
    QRect output;
    std::vector<View> views;
};

QRect RectFrom(const QRegularExpressionMatch& m, int first) {
    const int x1 = m.captured(first).toInt();
    const int y1 = m.captured(first + 1).toInt();
    return {QPoint(x1, y1), QSize(m.captured(first + 2).toInt() - x1, m.captured(first + 3).toInt() - y1)};
}

// The compositor's scene graph as weston-debug prints it; nothing when the
// tool fails.
std::optional<Scene> ReadScene() {
    QProcess tool;
    tool.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    Scene scene;
    const auto output = QRegularExpression(QStringLiteral(R"(Output 0 .*\n\s*position: \((-?\d+), (-?\d+)\) -> )"
                                                          R"(\((-?\d+), (-?\d+)\))"))
                            .match(text);
    if (!output.hasMatch()) return std::nullopt;
    scene.output = RectFrom(output, 1);
    const QRegularExpression view(
        QStringLiteral(R"(View \d+ \(role [^,]*, PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):)"
                       R"(\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    for (auto it = view.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        scene.views.push_back({m.captured(2), m.captured(1).toLongLong(), RectFrom(m, 3)});
    }
    return scene;
}

// Where windows may lie: the output less the shell's panel along its top.
QRect FreeArea(const Scene& scene) {
    QRect area = scene.output;
    for (const View& v : scene.views) {
        if (v.description.startsWith(QLatin1String("panel for output"))) area.setTop(v.rect.bottom() + 1);
    }
    return area;
}

// The views of this process's top-level windows captioned `caption`.
std::vector<View> WindowsCaptioned(const Scene& scene, const QString& caption) {
    std::vector<View> found;
    const QString label = QStringLiteral("top-level window '%1'").arg(caption);
    for (const View& v : scene.views) {
        if (v.pid == QCoreApplication::applicationPid() && v.description.startsWith(label)) found.push_back(v);
    }
    return found;
}

// The views of the top-level windows of process `pid`.
std::vector<View> WindowsOf(const Scene& scene, qint64 pid) {
    std::vector<View> found;
    for (const View& v : scene.views) {
        if (v.pid == pid && v.description.startsWith(QLatin1String("top-level window"))) found.push_back(v);
    }
    return found;
}

// Whether the compositor shows one window captioned `caption` of this
// process, wholly inside the free area.
bool ShownInside(const QString& caption, std::string& seen) {
    const std::optional<Scene> scene = ReadScene();
    if (!scene) {
        seen = "weston-debug failed";
        return false;
    }
    const std::vector<View> views = WindowsCaptioned(*scene, caption);
    seen = std::to_string(views.size()) + " windows '" + caption.toStdString() + "' in area " + Text(FreeArea(*scene));
    for (const View& v : views) seen += " at " + Text(v.rect);
    return views.size() == 1 && FreeArea(*scene).contains(views.front().rect);
}

class WaylandFitTest : public RealDisplayWindows {
protected:
    WaylandFitTest() { platform_ = "wayland"; }
};

TEST_F(WaylandFitTest, TheMainWindowAndEveryDebugWindowLieInsideTheOutputLessThePanel) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        OpenMainWindow(language);
        std::string seen;
        EXPECT_TRUE(WaitFor([&] { return dlg_->isVisible() && ShownInside(dlg_->windowTitle(), seen); })) << seen;
        ASSERT_NO_FATAL_FAILURE(OnEveryDebugWindow([&](const DebugWindowKind&, device::DebugWindowFrame* window) {
            EXPECT_TRUE(WaitFor([&] { return window->isVisible() && ShownInside(window->windowTitle(), seen); }))
                << seen;
        }));
        dlg_->OnCancel();
        dlg_.reset();
    }
}

// Every debug window shows its own buttons and those of each of its pages
// without being scrolled, inside the output less the panel.
TEST_F(WaylandFitTest, EveryDebugWindowShowsItsButtonsWithoutScrolling) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        OpenMainWindow(language);
        ASSERT_NO_FATAL_FAILURE(OnEveryDebugWindow([&](const DebugWindowKind&, device::DebugWindowFrame* window) {
            std::string seen;
            EXPECT_TRUE(WaitFor([&] { return window->isVisible() && ShownInside(window->windowTitle(), seen); }))
                << seen;
            EXPECT_EQ(window_buttons::FirstHiddenButtonOnAnyPage(
                          window, window->Tabs(), QRect(),
                          [](const std::function<bool()>& done) { return WaitFor(done, 10000); }),
                      "");
        }));
        dlg_->OnCancel();
        dlg_.reset();
    }
}

TEST_F(WaylandFitTest, ABoxStaysWithItsWindowAndAFileDialogReturns) {
    OpenMainWindow("en");
    device_->SetRegisterMap(fakes::WithParamTable(fakes::ModelRegisterMap(fakes::FakeModel::Io16), 1));
    device::DebugWindowFrame* window = OpenDebugWindow("TALOS_GRA_ONE", 1);
    ASSERT_NE(window, nullptr);
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && ShownInside(window->windowTitle(), seen); })) << seen;

    // A real box: this test's own, not the script's.
    box_script_.reset();
    std::optional<platform::BoxResult> answer;
    const platform::BoxRequest request{"Reset?", "Parameter Reset Confirm", platform::BoxButtons::YesNo,
                                       platform::BoxIcon::Question, 0};
    platform::OpenMessageBox(request, window, [&](platform::BoxResult r) { answer = r; });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = window->findChild<QMessageBox*>();
        return box && box->isVisible() && ShownInside(box->windowTitle(), seen);
    })) << seen;
    // The compositor knows the box as the window's child: its native window
    // has the window's as its parent, so the box stacks and goes with it.
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), window->windowHandle());
    // Qt draws the box's title bar itself there: the caption, in the bar's
    // bold type, beside three buttons as wide as the bar is high, has room
    // to show whole on the box as the compositor has it.
    QFont bold = box->font();
    bold.setBold(true);
    const int bar = box->windowHandle()->frameMargins().top();
    const std::optional<Scene> scene = ReadScene();
    ASSERT_TRUE(scene);
    const std::vector<View> boxes = WindowsCaptioned(*scene, box->windowTitle());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes.front().rect.width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 3 * bar)
        << "title bar " << bar << " high";
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, platform::BoxResult::Yes);

    // A file dialog: the one the program opens, answered in the dialog.
    const QString chosen = QString::fromStdString((dir_.path() / "chosen.csv").string());
    test_support::WriteFile(dir_.path() / "chosen.csv", "1\n");
    std::optional<QString> returned;
    platform::OpenFileDialog(window, platform::FileDialogKind::Open, QStringLiteral("CSV (*.csv)"), QString(),
                             [&](const QString& path) { returned = path; });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        dialog = window->findChild<QFileDialog*>();
        return dialog && dialog->isVisible() && ShownInside(dialog->windowTitle(), seen);
    })) << seen;
    // The name typed into its name field, as a user does (the field has the
    // keyboard's focus), and the dialog accepted.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(chosen);
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(WaitFor([&] { return returned.has_value(); }));
    EXPECT_EQ(*returned, chosen);
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }));
}

// A press of the pointer's first button at `at` on the compositor's output,
// through the X screen that shows the output (tests/support/wayland_display.sh):
// the compositor hands it on as a person's click. False where there is no
// such screen.
bool ClickOnOutput(QPoint at) {
    const QString display = qEnvironmentVariable("RIGSET_WESTON_X_DISPLAY");
    if (display.isEmpty()) return false;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Moves the pointer over `at` on the output, so that what lies there repaints.
void HoverOnOutput(QPoint at) {
    const QString display = qEnvironmentVariable("RIGSET_WESTON_X_DISPLAY");
    if (display.isEmpty()) return;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    tool.waitForFinished(20000);
}

// The one view of this process captioned `caption`, once the compositor shows it.
std::optional<QRect> ViewOf(const QString& caption) {
    const std::optional<Scene> scene = ReadScene();
    if (!scene) return std::nullopt;
    const std::vector<View> views = WindowsCaptioned(*scene, caption);
    if (views.size() != 1) return std::nullopt;
    return views.front().rect;
}

// Where the dark ink of the caption lies in the title bar of this process's
// window captioned `caption`, as the compositor shows it (a screenshot of the
// output): its left and right ends, measured from the window's left and
// right edges, within the bar's height below its top, right of the window's
// icon at its left end and left of its buttons at its right end. Nothing
// when the shot fails or shows no ink.
std::optional<std::pair<int, int>> CaptionInk(const QString& caption, int bar, const QString& folder) {
    const std::optional<QRect> view = ViewOf(caption);
    if (!view) return std::nullopt;
    QDir dir(folder);
    for (const QString& old : dir.entryList({QStringLiteral("wayland-screenshot*")})) dir.remove(old);
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(QStringLiteral("weston-screenshooter"), {});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return std::nullopt;
    const QStringList shots = dir.entryList({QStringLiteral("wayland-screenshot*")});
    if (shots.size() != 1) return std::nullopt;
    const QImage shot(dir.filePath(shots.front()));
    constexpr int kButtons = 80;  // the bar's three buttons with their spaces
    int left = -1, right = -1;
    for (int y = view->top() + 3; y < view->top() + bar - 3; ++y) {
        for (int x = view->left() + 3 + bar; x < view->right() - kButtons; ++x) {
            if (!shot.valid(x, y) || QColor(shot.pixel(x, y)).lightness() >= 160) continue;
            left = left < 0 ? x : std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (left < 0) return std::nullopt;
    return std::pair(left - view->left(), view->right() - right);
}

// A box's caption shows whole in the title bar that Qt draws. The bar
// centres the caption over the window's width and cuts off what reaches its
// buttons: a caption shown whole lies as far from the window's left edge as
// from its right.
TEST_F(WaylandFitTest, ABoxCaptionShowsWhole) {
    OpenMainWindow("en");
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return dlg_->isVisible() && ShownInside(dlg_->windowTitle(), seen); })) << seen;
    box_script_.reset();
    const QString folder = QString::fromStdString(dir_.path().string());
    for (const char* caption : {"Upload Confirmation", "Import Failed", "连接异常", "Apply Confirmation"}) {
        SCOPED_TRACE(caption);
        const QString title = QString::fromUtf8(caption);
        std::optional<platform::BoxResult> answer;
        platform::OpenMessageBox({"OK?", caption, platform::BoxButtons::Ok, platform::BoxIcon::Information, 0},
                                 dlg_.get(), [&](platform::BoxResult r) { answer = r; });
        QMessageBox* box = nullptr;
        std::optional<std::pair<int, int>> ink;
        EXPECT_TRUE(WaitFor([&] {
            box = nullptr;
            for (QMessageBox* open : dlg_->findChildren<QMessageBox*>()) {
                if (open->isVisible() && open->windowTitle() == title) box = open;
            }
            if (!box || !ShownInside(title, seen)) return false;
            ink = CaptionInk(title, box->windowHandle()->frameMargins().top(), folder);
            return ink && std::abs(ink->first - ink->second) <= 3;
        })) << "ink "
            << (ink ? ink->first : -1) << " from the left, " << (ink ? ink->second : -1) << " from the right of a box "
            << (box ? box->width() : 0) << " wide";
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
        ASSERT_TRUE(WaitFor([&] { return !ViewOf(title); }));
    }
}

// A box asked to maximize, by the maximize button of the title bar that Qt
// draws and by the window's own request to the compositor, stays as it is;
// then it repaints and answers its button, and the program goes on (a box
// drawn at its own size in a maximized state ends the connection to the
// compositor, and the program with it).
TEST_F(WaylandFitTest, ABoxAskedToMaximizeStaysAsItIsAndAnswers) {
    OpenMainWindow("en");
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return dlg_->isVisible() && ShownInside(dlg_->windowTitle(), seen); })) << seen;
    box_script_.reset();
    std::optional<platform::BoxResult> answer;
    const platform::BoxRequest request{"Upload the parameters?", "Upload Confirmation", platform::BoxButtons::YesNo,
                                       platform::BoxIcon::Question, 0};
    platform::OpenMessageBox(request, dlg_.get(), [&](platform::BoxResult r) { answer = r; });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = dlg_->findChild<QMessageBox*>();
        return box && box->isVisible() && ShownInside(box->windowTitle(), seen);
    })) << seen;
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const std::optional<QRect> before = ViewOf(box->windowTitle());
    ASSERT_TRUE(before);

    int maximized = 0;
    QObject::connect(box->windowHandle(), &QWindow::windowStateChanged, box, [&](Qt::WindowState state) {
        if (state == Qt::WindowMaximized) ++maximized;
    });
    // After each way of asking: the box, repainted under the pointer, keeps
    // its size as the compositor shows it.
    const auto staysAsItIs = [&] {
        QCoreApplication::processEvents();
        HoverOnOutput(before->center());
        box->repaint();
        std::optional<QRect> after;
        EXPECT_TRUE(WaitFor([&] {
            if (!box->isVisible() || box->windowHandle()->windowStates() != Qt::WindowNoState) return false;
            box->update();
            after = ViewOf(box->windowTitle());
            return after && after->size() == before->size();
        })) << Text(*before)
            << " then " << (after ? Text(*after) : std::string("none"));
    };

    // The title bar's maximize button: left of the close button at its right
    // end, in the middle of the bar's height.
    const int bar = box->windowHandle()->frameMargins().top();
    // The input tool's click goes through the X server that weston runs
    // on, and a click can be lost there: it is given again while the box
    // has not been asked.
    bool clicked = false;
    for (int click = 0; click < 3 && maximized == 0; ++click) {
        clicked = ClickOnOutput(QPoint(before->right() - 40, before->top() + bar / 2));
        if (!clicked) break;
        WaitFor([&] { return maximized > 0; }, 10000);
    }
    if (clicked) {
        EXPECT_GT(maximized, 0);
        staysAsItIs();
    } else {
        EXPECT_FALSE(qEnvironmentVariableIsSet("CI")) << "no click on the output";
    }
    // The request the button makes, as the window's own.
    box->windowHandle()->setWindowStates(Qt::WindowMaximized);
    staysAsItIs();

    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, platform::BoxResult::Yes);
    // The program still talks to the compositor: its main window repaints
    // and is shown.
    dlg_->repaint();
    EXPECT_TRUE(WaitFor([&] { return ShownInside(dlg_->windowTitle(), seen); })) << seen;
}

// A dialog that can be resized, maximized, takes the size the compositor
// gives it, a limit to its size notwithstanding, and its own size again
// when restored.
TEST_F(WaylandFitTest, AResizableDialogMaximizedTakesTheSizeItIsGiven) {
    OpenMainWindow("en");
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return dlg_->isVisible() && ShownInside(dlg_->windowTitle(), seen); })) << seen;
    auto* dialog = new QDialog;
    dialog->setWindowTitle(QStringLiteral("Resizable Dialog"));
    dialog->setMinimumSize(200, 120);
    dialog->setMaximumSize(400, 300);
    dialog->resize(300, 200);
    std::optional<int> result;
    platform::OpenOwnedDialog(dialog, dlg_.get(), [&](int r) { result = r; });
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible() && ShownInside(dialog->windowTitle(), seen); })) << seen;
    dialog->windowHandle()->setWindowStates(Qt::WindowMaximized);
    std::optional<QRect> view;
    std::optional<Scene> scene;
    EXPECT_TRUE(WaitFor([&] {
        dialog->update();
        scene = ReadScene();
        view = ViewOf(dialog->windowTitle());
        return scene && view && dialog->windowHandle()->windowStates() == Qt::WindowMaximized &&
               view->width() >= FreeArea(*scene).width();
    })) << (view ? Text(*view) : std::string("none"));
    dialog->windowHandle()->setWindowStates(Qt::WindowNoState);
    EXPECT_TRUE(WaitFor([&] {
        dialog->update();
        return dialog->windowHandle()->windowStates() == Qt::WindowNoState && dialog->width() <= 400 &&
               dialog->maximumSize() == QSize(400, 300);
    })) << dialog->width();
    dialog->reject();
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
    dlg_->repaint();
    EXPECT_TRUE(WaitFor([&] { return ShownInside(dlg_->windowTitle(), seen); })) << seen;
}

TEST_F(WaylandFitTest, TheProgramRunsOnWaylandWithoutAWord) {
    // A Wayland session as a desktop gives it; the program's own folders.
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const char* name : {"PATH", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LANG", "TSAN_OPTIONS"}) {
        if (outer.contains(QString::fromLatin1(name)))
            env.insert(QString::fromLatin1(name), outer.value(QString::fromLatin1(name)));
    }
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // A sanitizer build's leak check lists the suppressions it used.
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0"));
    const QString home = QString::fromStdString(dir_.path().string());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) env.insert(QString::fromLatin1(name), home);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(RIGSET_BINARY_DIR "/app/rigset"), {});
    ASSERT_TRUE(program.waitForStarted(20000)) << program.errorString().toStdString();

    // Its first window (the main window, or the question before it) on the
    // compositor as a window of its own process, inside the free area.
    std::string seen;
    const bool shown = WaitFor([&] {
        const std::optional<Scene> scene = ReadScene();
        if (!scene) return false;
        const std::vector<View> views = WindowsOf(*scene, program.processId());
        seen = std::to_string(views.size()) + " windows in area " + Text(FreeArea(*scene));
        for (const View& v : views) seen += " " + v.description.toStdString() + " at " + Text(v.rect);
        if (views.empty()) return false;
        for (const View& v : views) {
            if (!FreeArea(*scene).contains(v.rect)) return false;
        }
        return true;
    });
    EXPECT_TRUE(shown) << seen;
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

}  // namespace
