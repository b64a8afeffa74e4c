#pragma once

// Message boxes with the caption, buttons, icon and default button that
// each caller names. Tests answer them from a script instead of showing them.

#include <functional>
#include <string>

#include "platform/box_request.h"
#include "platform/stop.h"

class QWidget;

namespace platform {

// A box is modal to its owner's window only (see window_modality.h): that
// window takes no input while the box is open, every other window works on.
// Without an owner a box blocks the whole program. No box waits in a nested
// event loop.

// On the user-interface thread: opens the box and returns at once. `then`
// runs with the answer when the box is answered, provided `owner` still
// exists; when a script answers (tests), before this returns. A box that its
// window's closing ends answers like its close box (Cancel, No, or Ok); so
// does, before this returns, a box asked for a window that is closing, which
// does not open (see window_modality.h).
void OpenMessageBox(const BoxRequest& request, QWidget* owner, std::function<void(BoxResult)> then = {});

// From a worker: opens the box on the user-interface thread and waits for the
// answer (see ui_answer.h). The wait ends with Cancelled at once when the
// worker's stop is requested, and the box then closes. `owner` is used on the
// user-interface thread only and must outlive the worker's wait (a window
// stops and joins its workers before it goes). A box opened with a
// `closer` (a widget of the owner's window) is closed by
// CloseOwnedMessageBoxes(closer). A box that goes unanswered (its window
// went) ends the wait with Cancelled.
BoxResult ShowMessageBoxFromWorker(platform::StopToken stop, const BoxRequest& request, QWidget* owner = nullptr,
                                   const QWidget* closer = nullptr);

// Closes every box opened with `closer` that is still open; each answers like
// its close box.
void CloseOwnedMessageBoxes(const QWidget* closer);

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
