#include "tests/guide/scene_capture.h"

#include "tests/support/x_server.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace guide {

namespace x = test_support::x_server;

// The narrowest picture of the guide.
constexpr int kMinimumWidth = 640;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Spin(std::chrono::milliseconds duration) {
    WaitUntil([] { return false; }, duration);
}

QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

QMessageBox* WaitForBox() {
    QMessageBox* box = nullptr;
    WaitUntil([&] {
        box = OpenBox();
        return box != nullptr && x::Framed(box);
    });
    return box;
}

void AnswerBox(QMessageBox* box, bool yes) {
    if (box == nullptr) return;
    QAbstractButton* pick = nullptr;
    for (QAbstractButton* b : box->buttons()) {
        const QMessageBox::ButtonRole role = box->buttonRole(b);
        const bool positive = role == QMessageBox::YesRole || role == QMessageBox::AcceptRole;
        const bool negative = role == QMessageBox::NoRole || role == QMessageBox::RejectRole;
        if ((yes && positive) || (!yes && negative)) pick = b;
    }
    if (pick == nullptr && !box->buttons().isEmpty()) pick = box->buttons().first();
    if (pick != nullptr) pick->click();
    WaitUntil([] { return OpenBox() == nullptr; }, std::chrono::seconds(5));
}

bool MovePointer(int x_pos, int y_pos) {
    return x::RunTool("xdotool", {"mousemove", "--sync", QString::number(x_pos), QString::number(y_pos)});
}

namespace {

// The window's place on the screen as the X server has it.
std::optional<QRect> XGeometry(WId window) {
    const QString text = x::ToolOutput("xwininfo", {"-id", x::Id(window)});
    const auto number = [&](const char* label) -> std::optional<int> {
        const auto m = QRegularExpression(QString::fromLatin1(label) + R"(:\s*(-?\d+))").match(text);
        if (!m.hasMatch()) return std::nullopt;
        return m.captured(1).toInt();
    };
    const auto left = number("Absolute upper-left X"), top = number("Absolute upper-left Y");
    const auto width = number("Width"), height = number("Height");
    if (!left || !top || !width || !height) return std::nullopt;
    return QRect(*left, *top, *width, *height);
}

// The picture with a palette of 256 colours kept exactly; every other
// colour (pixels of smoothed text edges) becomes the nearest of them. A
// window is drawn in few colours, so the file is a fraction of the size and
// shows the same.
QImage WithPalette(const QImage& source) {
    const QImage in = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < in.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        for (int x = 0; x < in.width(); ++x) ++counts[line[x] | 0xff000000u];
    }
    std::vector<std::pair<int, QRgb>> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) ranked.emplace_back(it.value(), it.key());
    // Most frequent first; a tie by colour, so that a run gives the same file.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // The palette: first every colour that stands apart from those already
    // taken (so a small orange light or a red row keeps its colour), then
    // the most frequent of the rest while there is room.
    const auto distance = [](QRgb a, QRgb b) {
        const int dr = qRed(a) - qRed(b);
        const int dg = qGreen(a) - qGreen(b);
        const int db = qBlue(a) - qBlue(b);
        return dr * dr + dg * dg + db * db;
    };
    constexpr int kApart = 3 * 20 * 20;
    constexpr qsizetype kColours = 256;
    QList<QRgb> table;
    std::vector<bool> taken(ranked.size(), false);
    for (std::size_t i = 0; i < ranked.size() && table.size() < kColours; ++i) {
        const QRgb c = ranked[i].second;
        if (std::all_of(table.cbegin(), table.cend(), [&](QRgb t) { return distance(t, c) > kApart; })) {
            table.push_back(c);
            taken[i] = true;
        }
    }
    for (std::size_t i = 0; i < ranked.size() && table.size() < kColours; ++i)
        if (!taken[i]) table.push_back(ranked[i].second);
    QHash<QRgb, int> index;
    const auto nearest = [&](QRgb c) {
        const auto found = index.constFind(c);
        if (found != index.cend()) return found.value();
        int best = 0;
        int best_distance = -1;
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            const int d = distance(c, table[i]);
            if (best_distance < 0 || d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        index.insert(c, best);
        return best;
    };
    QImage out(in.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < in.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        uchar* row = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x) row[x] = static_cast<uchar>(nearest(line[x] | 0xff000000u));
    }
    return out;
}

}  // namespace

bool CaptureWindow(QWidget* window, const QString& path, bool keep_pointer) {
    if (!WaitUntil([&] { return x::Framed(window); })) return false;
    // Asked without waiting for it: the window manager may keep the focus
    // where it is, and the window is on top either way.
    x::RunTool("xdotool", {"windowactivate", x::Id(window->winId())});
    x::RunTool("xdotool", {"windowraise", x::Id(window->winId())});
    if (!keep_pointer) MovePointer(0, 0);
    // Every pending paint done, and the window manager's frame drawn.
    Spin(std::chrono::milliseconds(600));
    const auto place = XGeometry(window->winId());
    const auto frame = x::FrameExtents(window->winId());
    if (!place || !frame) return false;
    const QRect r = place->marginsAdded(*frame).intersected(window->screen()->geometry());
    const QPixmap shot = window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    if (shot.isNull()) return false;
    // A window narrower than the guide's pictures (a box on its own) stands
    // in the middle of a white picture of that width.
    QImage image(std::max(r.width(), kMinimumWidth), r.height(), QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap((image.width() - r.width()) / 2, 0, shot);
    painter.end();
    // The strongest compression (quality 0).
    return WithPalette(image).save(path, "PNG", 0);
}

}  // namespace guide
