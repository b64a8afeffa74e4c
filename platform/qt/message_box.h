#pragma once

// Message boxes with the caption, buttons, icon and default button that
// each caller names. Tests answer them from a script instead of showing them.

#include <functional>
#include <string>

#include "platform/stop.h"

class QWidget;

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
// The values are those of the Windows dialog ids, which the callers compare.
enum class BoxResult { Cancelled = 0, Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

struct BoxRequest {
    std::string text;
    std::string caption;  // empty: the application's name
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    int default_button = 0;  // 0 the first button, 1 the second, 2 the third
};

// On the user-interface thread: shows the box modally and returns the answer.
BoxResult ShowMessageBox(const BoxRequest& request, QWidget* parent = nullptr);

// From a worker: shows the box on the user-interface thread and waits for the
// answer; Cancelled at once when the worker's stop is requested.
BoxResult ShowMessageBoxFromWorker(platform::StopToken stop, const BoxRequest& request);

// On the user-interface thread: shows the box like ShowMessageBox, without a
// parent, and files it under `owner`, so that the owner can close it when it
// goes away while the box is open (CloseOwnedMessageBoxes: the box then
// answers like its close box).
BoxResult ShowOwnedMessageBox(const void* owner, const BoxRequest& request);
void CloseOwnedMessageBoxes(const void* owner);

// Tests: while a script is installed every box is answered by it (on the
// user-interface thread) and nothing is shown. An empty function removes it.
using BoxScript = std::function<BoxResult(const BoxRequest&)>;
void SetMessageBoxScript(BoxScript script);

class ScopedMessageBoxScript {
public:
    explicit ScopedMessageBoxScript(BoxScript script) { SetMessageBoxScript(std::move(script)); }
    ~ScopedMessageBoxScript() { SetMessageBoxScript({}); }
    ScopedMessageBoxScript(const ScopedMessageBoxScript&) = delete;
    ScopedMessageBoxScript& operator=(const ScopedMessageBoxScript&) = delete;
};

}  // namespace platform
