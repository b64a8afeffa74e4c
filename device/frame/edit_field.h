#pragma once

// One number that a debug window shows: the communication thread stores the
// new value after each read; timer 1, on the user-interface thread, puts it
// on the screen only when it differs from the value last shown.

#include <QString>
#include <atomic>
#include <cstdint>

class QWidget;

namespace device {

class EditField {
public:
    EditField() = default;
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;

    // User-interface thread, while the window is built: a QLabel or a QLineEdit.
    void SetControl(QWidget* control) { control_ = control; }
    QWidget* Control() const { return control_; }

    // Communication thread.
    void Store(std::int32_t value) { new_value_.store(value, std::memory_order_relaxed); }
    std::int32_t NewValue() const { return new_value_.load(std::memory_order_relaxed); }

    // User-interface thread: shows the new value when it changed; true then.
    bool Refresh();
    // User-interface thread: shows the new value whatever was shown before.
    void ShowNow();
    std::int32_t ShownValue() const { return shown_value_; }
    const QString& Text() const { return text_; }

private:
    void Show(std::int32_t value);

    std::atomic<std::int32_t> new_value_{0};
    std::int32_t shown_value_ = 0;
    QString text_;
    QWidget* control_ = nullptr;
};

// Sets the text of a QLabel, QLineEdit or button.
void SetControlText(QWidget* control, const QString& text);

}  // namespace device
