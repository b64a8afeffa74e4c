#include "tests/support/x_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

namespace test_support::x_server {

QString ToolOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString Id(WId window) { return QString::number(window); }

bool Viewable(WId window) { return ToolOutput("xwininfo", {"-id", Id(window)}).contains("Map State: IsViewable"); }

std::optional<QMargins> FrameExtents(WId window) {
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QString text = ToolOutput("xprop", {"-id", Id(window), "_NET_FRAME_EXTENTS"});
    const auto match = QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QMargins extents(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                           match.captured(4).toInt());
    if (extents.isNull()) return std::nullopt;
    return extents;
}

bool Framed(const QWidget* window) {
    return window != nullptr && window->isVisible() && FrameExtents(window->winId()) && Viewable(window->winId());
}

QRect FrameAsTheWindowSeesIt(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    return window->geometry().marginsAdded(frame);
}

}  // namespace test_support::x_server
