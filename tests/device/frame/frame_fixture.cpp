#include "tests/device/frame/frame_fixture.h"

#include "platform/worker.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <thread>

namespace frame_test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Spin(std::chrono::milliseconds duration) {
    WaitUntil([] { return false; }, duration);
}

void FrameFixture::SetUp() {
    test_support::App();
    default_box_script_ = std::make_unique<platform::ScopedMessageBoxScript>([this](const platform::BoxRequest& r) {
        unexpected_boxes_.push_back(r.caption + ": " + r.text);
        return r.buttons == platform::BoxButtons::YesNo ? platform::BoxResult::No : platform::BoxResult::Ok;
    });
    std::string error;
    ns_ = netns_fixture::CreateNamespace(&error);
    RIGSET_NETNS_REQUIRE(ns_, error);
    scope_ = std::make_unique<platform::NetNamespace::Scope>(*ns_);
    ASSERT_TRUE(scope_->Entered());
    device_ = std::make_unique<fakes::FakeModbusDevice>(fakes::ModelRegisterMap(fakes::FakeModel::Io16));
    ASSERT_TRUE(device_->Start("127.0.0.1", 50002)) << device_->ErrorText();
}

void FrameFixture::TearDown() {
    if (window_) {
        window_->OnCancel();
        delete window_.data();
    }
    device_.reset();
    scope_.reset();
    ns_.reset();
    default_box_script_.reset();
    for (const std::string& box : unexpected_boxes_) ADD_FAILURE() << "unexpected box: " << box;
}

ConnectionInfo FrameFixture::Info() const {
    ConnectionInfo info;
    info.device_ip = "127.0.0.1";
    info.mac = "00:1A:2B:3C:4D:5E";
    info.device_type = "TALOS_GRA_ONE_A";
    info.firmware_version = "1.0.3";
    info.language_index = Language::Chinese;
    return info;
}

device::FramePages FrameFixture::StubPages(bool recording, bool process_data) {
    device::FramePages pages;
    auto param = std::make_unique<StubParamPage>(log_);
    param_ = param.get();
    pages.param = std::move(param);
    auto firmware = std::make_unique<StubFirmwarePage>(log_);
    firmware_ = firmware.get();
    pages.firmware = std::move(firmware);
    auto administrator = std::make_unique<TAB_SUB_DIALOG_ADMINISTRATOR>();
    admin_ = administrator.get();
    pages.administrator = std::move(administrator);
    if (recording) {
        auto page = std::make_unique<StubRecordingPage>(log_);
        recording_ = page.get();
        pages.recording = std::move(page);
    }
    if (process_data) {
        auto page = std::make_unique<StubProcessDataPage>(log_);
        process_ = page.get();
        pages.process_data = std::move(page);
    }
    return pages;
}

void FrameFixture::Start(device::DebugWindowFrame* window) {
    window_ = window;
    device::DebugWindowFrame::Timing timing;
    auto pauses = pauses_;
    QPointer<device::DebugWindowFrame> w(window);
    modbus_base* link = nullptr;
    window->Create();
    link = window->Link();
    timing.sleep = [pauses, link](platform::StopToken stop, std::chrono::milliseconds d) {
        pauses->Add({d, link->StatusText()});
        // Pauses of the state machine are cut to a few milliseconds.
        return platform::SleepFor(stop, std::min(d, std::chrono::milliseconds(3)));
    };
    window->SetTiming(timing);
    window->setWindowTitle(QString::fromStdString(Info().device_type) + QStringLiteral(" Debug Window"));
    window->show();
    link->SetAddressTexts(Info().mac, Info().device_ip);
    link->SetDeviceTypeText(Info().device_type);
    window->StartSession();
}

std::chrono::milliseconds FrameFixture::CloseTimed() {
    const auto t0 = std::chrono::steady_clock::now();
    window_->close();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
}

bool FrameFixture::WaitDeviceSawClose() {
    return WaitUntil([this] { return device_->OpenConnections() == 0; }, std::chrono::seconds(30));
}

}  // namespace frame_test
