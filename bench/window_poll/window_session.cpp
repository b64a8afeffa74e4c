#include "bench/window_poll/window_session.h"

#include "platform/worker.h"

namespace window_poll {

WindowSession::WindowSession(const WindowKind& kind, const std::string& address) {
    ConnectionInfo info = kind.info;
    info.device_ip = address;
    window_ = kind.make_window(info);
    window_->Create();
    // The window's own pauses, which also tell the thread's CPU clock.
    device::DebugWindowFrame::Timing timing;
    auto clock = comm_clock_;
    timing.sleep = [clock](platform::StopToken stop, std::chrono::milliseconds d) {
        clock->Capture();
        return platform::SleepFor(stop, d);
    };
    window_->SetTiming(timing);
    window_->setWindowTitle(QString::fromStdString(info.device_type) + QStringLiteral(" 调试窗口"));
    window_->show();
    window_->Link()->SetAddressTexts(info.mac, info.device_ip);
    window_->Link()->SetDeviceTypeText(info.device_type);
    window_->StartSession();
}

WindowSession::~WindowSession() { window_->OnCancel(); }

bool WindowSession::Polling() const { return window_->State() == LinkState::Poll && comm_clock_->Known(); }

}  // namespace window_poll
