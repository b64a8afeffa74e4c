#pragma once

// Puts a long text (a device log of up to 16 MiB) into a plain text box a
// piece at a time, a few milliseconds' worth per pass of the event loop, so
// that the window and every other one keep drawing and taking input
// meanwhile. Pieces end at line ends; the box ends with the same text as one
// insertion at its end would give, the cursor at the end.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QTimer;

class TextBoxFeed : public QObject {
    Q_OBJECT
public:
    // Starts at once; `done` runs on the user-interface thread after the
    // last piece, unless Stop() came first. The feed is a child of the box.
    static TextBoxFeed* Start(QPlainTextEdit* box, QString text, std::function<void()> done);

    // Ends the feed where it is; `done` does not run. The feed deletes
    // itself later.
    void Stop();
    bool Running() const { return running_; }

private:
    TextBoxFeed(QPlainTextEdit* box, QString text, std::function<void()> done);
    void Pass();

    QPointer<QPlainTextEdit> box_;
    QString text_;
    qsizetype next_ = 0;
    std::function<void()> done_;
    QTimer* timer_;
    bool running_ = true;
};
