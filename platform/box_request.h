#pragma once

// What a message box asks and how it can be answered, without the box: the
// windows show it (platform/qt/message_box.h), a program without windows
// answers it itself.

#include <string>

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
// Each answer keeps one fixed number; Cancelled means the box went unanswered.
enum class BoxResult { Cancelled = 0, Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

struct BoxRequest {
    std::string text;
    std::string caption;  // empty: the application's name
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    int default_button = 0;  // 0 the first button, 1 the second, 2 the third
    // A Yes/No question has no way out but its two buttons, unless this is
    // set: Escape and the close box then answer No.
    bool escape_answers_no = false;
};

}  // namespace platform
