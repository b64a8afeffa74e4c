// The parameter page inside a real 16/16 debug window: the window's
// communication thread fills the table, serves the page's requests after its
// poll cycles and re-reads the table after a reconnection.

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>

#include "device/windows/page_set.h"
#include "device/windows/io16/talos_gra_one_dialog.h"
#include "params/page/tab_sub_dialog_param.h"
#include "platform/qt/message_box.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/params/page/param_page_fixture.h"

using frame_test::FrameFixture;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

class ParamPageInWindow : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Parameter values that the 16/16 table can show.
        fakes::ModbusRegisterMap map = device_->Registers();
        const fakes::ModbusRegisterMap params = param_page_test::DeviceRegisters(1);
        for (int a = 50; a < 200; ++a) map.holding_registers[a] = params.holding_registers[a];
        device_->SetRegisterMap(map);
        script_ = std::make_unique<platform::ScopedMessageBoxScript>([this](const platform::BoxRequest& r) {
            std::lock_guard lock(mutex_);
            captions_.push_back(r.caption);
            return r.buttons == platform::BoxButtons::YesNo ? platform::BoxResult::Yes : platform::BoxResult::Ok;
        });
    }
    void TearDown() override {
        FrameFixture::TearDown();
        script_.reset();
    }

    TAB_SUB_DIALOG_PARAM* Open() {
        device::FramePages pages = StubPages();
        pages.param = device::MakeParamPage();
        auto* window = new TALOSGRAONE_DIALOG(Info(), std::move(pages));
        Start(window);
        auto* page = dynamic_cast<TAB_SUB_DIALOG_PARAM*>(window->ParamPage());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(WaitUntil([page] { return page->TableFilled(); }));
        }
        return page;
    }
    bool WaitForBox(const std::string& caption) {
        return WaitUntil([&] {
            std::lock_guard lock(mutex_);
            return std::find(captions_.begin(), captions_.end(), caption) != captions_.end();
        });
    }
    std::vector<fakes::ModbusRequest> Writes(int address) const {
        std::vector<fakes::ModbusRequest> out;
        for (const auto& r : device_->Requests()) {
            if (r.function == 16 && r.address == address) out.push_back(r);
        }
        return out;
    }

    std::mutex mutex_;
    std::vector<std::string> captions_;
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
};

TEST_F(ParamPageInWindow, TheWindowFillsThePageAndServesAnUploadClick) {
    device_->SetHoldingRegister(50, 7);
    TAB_SUB_DIALOG_PARAM* page = Open();
    ASSERT_NE(page, nullptr);
    CTableListCtrlGroups& grid = page->Grid();
    ASSERT_EQ(grid.GetItemCount(), 32);
    EXPECT_EQ(grid.GetItemText(0, 6).toStdString(), "7");
    EXPECT_EQ(grid.GetItemText(16, 6).toStdString(), "0=关闭");
    ASSERT_TRUE(WaitUntil([page] { return page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->isEnabled(); }));

    grid.SetItemText(0, 5, "9");
    QTest::mouseClick(page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD), Qt::LeftButton);
    ASSERT_TRUE(WaitForBox("上传成功"));
    EXPECT_EQ(device_->HoldingRegister(50), 9);
    ASSERT_EQ(Writes(50).size(), 1u);
    EXPECT_EQ(Writes(50)[0].count, 50);
    ASSERT_EQ(Writes(100).size(), 1u);
    EXPECT_EQ(Writes(100)[0].count, 100);
    EXPECT_EQ(grid.GetItemText(0, 6).toStdString(), "9");
    EXPECT_LT(CloseTimed(), 1000ms);
}

TEST_F(ParamPageInWindow, AFailedUploadIsNeverSaved) {
    TAB_SUB_DIALOG_PARAM* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([page] { return page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD_AND_SAVE)->isEnabled(); }));
    device_->AddExceptionReply(16, 100);
    page->Grid().SetItemText(0, 5, "11");
    QTest::mouseClick(page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD_AND_SAVE), Qt::LeftButton);
    ASSERT_TRUE(WaitForBox("上传并保存失败"));
    EXPECT_TRUE(Writes(499).empty());
    EXPECT_EQ(device_->SavedHoldingRegisters()[50], device_->FactoryRegisters().holding_registers[50]);
}

TEST_F(ParamPageInWindow, AReconnectionReadsTheValuesAgainWithoutRebuilding) {
    TAB_SUB_DIALOG_PARAM* page = Open();
    ASSERT_NE(page, nullptr);
    CTableListCtrlGroups& grid = page->Grid();
    ASSERT_EQ(grid.GetColumnCount(), 13);
    grid.SetItemText(1, 5, "200");  // typed, not uploaded: lost on the re-read
    device_->SetHoldingRegister(51, 33);
    device_->DropConnections();
    ASSERT_TRUE(WaitUntil([&] { return grid.GetItemText(1, 6).toStdString() == "33"; }));
    EXPECT_EQ(grid.GetItemText(1, 5).toStdString(), "33");
    EXPECT_EQ(grid.GetColumnCount(), 13);
    EXPECT_EQ(grid.GetItemCount(), 32);
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(captions_.empty());
}

}  // namespace

namespace {

TEST_F(ParamPageInWindow, ClosingWhileAConfirmationIsOpenSendsNothing) {
    TAB_SUB_DIALOG_PARAM* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([page] { return page->Button(TAB_SUB_DIALOG_PARAM::IDC_SAVE)->isEnabled(); }));
    std::chrono::milliseconds closing{0};
    script_.reset();
    script_ = std::make_unique<platform::ScopedMessageBoxScript>([this, &closing](const platform::BoxRequest& r) {
        captions_.push_back(r.caption);
        // The person closes the window instead of answering.
        if (window_) closing = CloseTimed();
        return platform::BoxResult::Yes;
    });
    QTest::mouseClick(page->Button(TAB_SUB_DIALOG_PARAM::IDC_SAVE), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return captions_.size() == 1; }));
    EXPECT_LT(closing, 1000ms);
    EXPECT_EQ(captions_[0], "保存确认");
    EXPECT_TRUE(Writes(499).empty());
}

}  // namespace
