#include "tests/params/page/param_page_fixture.h"

#include <QCoreApplication>
#include <QPushButton>
#include <array>
#include <atomic>
#include <thread>

#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "platform/worker.h"
#include "tests/support/qt_app.h"

namespace param_page_test {

using namespace std::chrono_literals;

fakes::ModbusRegisterMap DeviceRegisters(int tableType) { return fakes::ParamTableRegisterMap(tableType); }

bool RunOnHarnessThread(const std::function<void(platform::StopToken)>& body) {
    std::atomic<bool> done{false};
    platform::Worker harness;
    harness.Start([&](platform::StopToken stop) {
        body(stop);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done;
}

void ParamPageFixture::Start(int tableType, int language) {
    test_support::App();
    tableType_ = tableType;
    registers_ = DeviceRegisters(tableType);
    device_.SetRegisterMap(registers_);
    ASSERT_TRUE(device_.Start()) << device_.ErrorText();
    link_.SetAddressTexts("", "127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    device_.ClearRequests();

    script_ = std::make_unique<platform::ScopedMessageBoxScript>([this](const platform::BoxRequest& request) {
        boxes_.push_back({request.caption, request.text, request.buttons});
        if (page_) importEnabledDuringBox_.push_back(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
        if (request.buttons != platform::BoxButtons::YesNo) return platform::BoxResult::Ok;
        if (answers_.empty()) return platform::BoxResult::Yes;
        const auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    });

    info_.language_index = LanguageFromIndex(language);
    info_.device_type = "VOR_K";
    page_ = std::make_unique<TAB_SUB_DIALOG_PARAM>();
    page_->SetConnectionInfo(&info_);
    page_->ApplyPageTexts(tableType);
    page_->Transfer().SetSleeper([this](platform::StopToken stop, std::chrono::milliseconds pause) {
        pauses_.push_back(pause);
        return !stop.stop_requested();
    });
    page_->resize(900, 500);
}

void ParamPageFixture::TearDown() {
    page_.reset();
    script_.reset();
    link_.Disconnect();
    device_.Stop();
}

void ParamPageFixture::ConnectLink() {
    // The first transaction after a connect must end within the connect's
    // response time-out, so it follows the connect at once. A busy machine
    // may still answer too late: then the fixture connects again.
    std::array<std::uint16_t, 1> word{};
    for (int tries = 1; link_.Connect(device_.Port()) != 1 || link_.ReadRegisters(0, 1, word) != 1; ++tries) {
        link_.Disconnect();
        ASSERT_LT(tries, 10) << "the fake device did not answer";
    }
}

void ParamPageFixture::FullReadAndFill() {
    // The window's full read only sets the scene: a block that a busy machine
    // answered after the link's response time-out is read again on a new
    // connection (on the old one its late answer would meet the next request).
    for (int a = 0; a < 500; a += 100) {
        for (int tries = 1; link_.ReadRegisters(a, 100, modbus_base::HoldingEntry(a)) != 100; ++tries) {
            ASSERT_LT(tries, 5) << "holding registers " << a << " to " << a + 99 << " could not be read";
            ASSERT_NO_FATAL_FAILURE(ConnectLink());
        }
    }
    device_.ClearRequests();
    ASSERT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->FillTable(link_, stop); }));
}

void ParamPageFixture::Serve(device::ParamPageHooks::Request request) {
    ASSERT_TRUE(RunOnHarnessThread([this, request](platform::StopToken stop) { page_->Serve(request, link_, stop); }));
}

std::string ParamPageFixture::SetText(int row) const { return page_->Grid().GetItemText(row, 5).toStdString(); }
std::string ParamPageFixture::CurrentText(int row) const { return page_->Grid().GetItemText(row, 6).toStdString(); }

void ParamPageFixture::EditSetValue(int row, const std::string& text) {
    // As the grid's editor ends an edit: the text, and the row's mark.
    CTableListCtrl& grid = page_->Grid();
    grid.SetItemText(row, 5, QString::fromStdString(text));
    grid.GetModel().SetRowState(static_cast<unsigned>(row), text != CurrentText(row) ? "highlight" : "");
}

bool ParamPageFixture::Highlighted(int row) const {
    return page_->Grid().GetModel().GetRowState(static_cast<unsigned>(row)) == "highlight";
}

int ParamPageFixture::RowOf(int pn) const {
    const ParamTableModel& model = page_->Grid().GetModel();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        if (model.GetParamCell(r, PN) == std::to_string(pn)) return static_cast<int>(r);
    }
    return -1;
}

std::vector<fakes::ModbusRequest> ParamPageFixture::Logged(int function, int address) const {
    std::vector<fakes::ModbusRequest> out;
    for (const auto& r : device_.Requests()) {
        if (r.function == function && (address < 0 || r.address == address)) out.push_back(r);
    }
    return out;
}

std::vector<std::string> ParamPageFixture::Captions() const {
    std::vector<std::string> out;
    for (const SeenBox& b : boxes_) out.push_back(b.caption);
    return out;
}

}  // namespace param_page_test
