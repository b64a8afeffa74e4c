#include "device/pages/text_box_feed.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

namespace {

// The time one pass may take before the event loop has its turn again.
constexpr qint64 kPassBudgetMs = 8;
// Characters put in with one insertion: about a few thousand lines.
constexpr qsizetype kPieceChars = qsizetype{64} * 1024;

}  // namespace

TextBoxFeed* TextBoxFeed::Start(QPlainTextEdit* box, QString text, std::function<void()> done) {
    return new TextBoxFeed(box, std::move(text), std::move(done));
}

TextBoxFeed::TextBoxFeed(QPlainTextEdit* box, QString text, std::function<void()> done)
    : QObject(box), box_(box), text_(std::move(text)), done_(std::move(done)), timer_(new QTimer(this)) {
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &TextBoxFeed::Pass);
    timer_->start();
}

void TextBoxFeed::Stop() {
    if (!running_) return;
    running_ = false;
    timer_->stop();
    done_ = nullptr;
    deleteLater();
}

void TextBoxFeed::Pass() {
    if (!running_) return;
    if (!box_) {
        Stop();
        return;
    }
    QElapsedTimer pass;
    pass.start();
    while (next_ < text_.size() && pass.elapsed() < kPassBudgetMs) {
        // A piece ends after a line feed where there is one, so that no
        // character is split.
        qsizetype end = std::min(text_.size(), next_ + kPieceChars);
        if (end < text_.size()) {
            const qsizetype feed = text_.lastIndexOf(QLatin1Char('\n'), end - 1);
            if (feed >= next_) {
                end = feed + 1;
            } else if (text_.at(end - 1).isHighSurrogate()) {
                ++end;
            }
        }
        QTextCursor cursor(box_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text_.mid(next_, end - next_));
        next_ = end;
    }
    if (next_ < text_.size()) return;
    box_->moveCursor(QTextCursor::End);
    std::function<void()> done = std::move(done_);
    Stop();
    if (done) done();
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_text_box_feed.cpp"  // NOLINT(bugprone-suspicious-include)
