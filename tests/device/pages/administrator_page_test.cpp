// The hidden administrator page on its own: momentary button records, the
// keys that never close it, the identity box on F2 and the reset after a
// lost connection.

#include "device/pages/administrator_page.h"
#include "platform/paths.h"
#include "platform/qt/message_box.h"
#include "platform/worker.h"
#include "tests/support/qt_app.h"

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using AdminPage = TAB_SUB_DIALOG_ADMINISTRATOR;

class AdministratorPage : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        page_ = std::make_unique<AdminPage>();
        page_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    }
    std::vector<int> Flags() const {
        std::vector<int> out;
        for (int i = 0; i < AdminPage::kButtonCount; ++i) out.push_back(page_->Pressed(i));
        return out;
    }
    std::unique_ptr<AdminPage> page_;
};

TEST_F(AdministratorPage, AButtonsFlagIsSetOnlyWhileTheLeftButtonHoldsIt) {
    // The records follow the left column top to bottom, then the right one.
    for (int i : {0, 1, 7, 8, 15}) {
        SCOPED_TRACE(i);
        QPushButton* button = page_->Button(i);
        EXPECT_EQ(button->objectName().toInt(), AdminPage::kButtonIds[static_cast<size_t>(i)]);
        EXPECT_EQ(button->text().toStdString(), "预留");
        QTest::mousePress(button, Qt::LeftButton);
        std::vector<int> want(AdminPage::kButtonCount, 0);
        want[static_cast<size_t>(i)] = 1;
        EXPECT_EQ(Flags(), want);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(Flags(), std::vector<int>(AdminPage::kButtonCount, 0));
    }
    // Another mouse button records nothing.
    QTest::mousePress(page_->Button(3), Qt::RightButton);
    EXPECT_EQ(page_->Pressed(3), 0);
    QTest::mouseRelease(page_->Button(3), Qt::RightButton);
}

TEST_F(AdministratorPage, EnterEscapeAndAltF4NeverCloseIt) {
    platform::ScopedMessageBoxScript no_box([](const platform::BoxRequest&) {
        ADD_FAILURE() << "no box expected";
        return platform::BoxResult::Ok;
    });
    for (QWidget* target : {static_cast<QWidget*>(page_.get()), static_cast<QWidget*>(page_->Edit(0)),
                            static_cast<QWidget*>(page_->Button(2))}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
    }
    EXPECT_TRUE(page_->isVisible());
    EXPECT_EQ(page_->result(), 0);
    EXPECT_EQ(Flags(), std::vector<int>(AdminPage::kButtonCount, 0));
}

TEST_F(AdministratorPage, F2ShowsTheProgramsIdentity) {
    std::vector<platform::BoxRequest> boxes;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        boxes.push_back(r);
        return platform::BoxResult::Ok;
    });
    QTest::keyClick(page_->Edit(1), Qt::Key_F2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "");  // the application's name
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(boxes[0].text, platform::ProgramPath().filename().string() +
                                 "\nCopyright (C) Tesmar Norvik Kelda Technology Co., Ltd. All rights reserved.");
    EXPECT_TRUE(page_->isVisible());
    // On the page itself (no control has the key first): once as well.
    QTest::keyClick(page_.get(), Qt::Key_F2);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(AdministratorPage, ResetFromTheCommunicationThreadEmptiesTheEditsAndButtonImages) {
    for (int i = 0; i < 4; ++i) page_->Edit(i)->setText(QString::number(40 + i));
    QPixmap dot(8, 8);
    dot.fill(Qt::green);
    page_->Button(5)->setIcon(QIcon(dot));
    bool done = false;
    platform::Worker worker;
    worker.Start([&](platform::StopToken stop) {
        page_->Reset(stop);
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return page_->Edit(3)->text().isEmpty(); }, 2000));
    worker.Join();
    EXPECT_TRUE(done);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(page_->Edit(i)->text().isEmpty()) << i;
    EXPECT_TRUE(page_->Button(5)->icon().isNull());

    // A reset whose window is closing is dropped at once.
    page_->Edit(0)->setText("1");
    platform::StopSource closing;
    closing.request_stop();
    std::jthread late([&] { page_->Reset(closing.get_token()); });
    late.join();
    QTest::qWait(20);
    EXPECT_EQ(page_->Edit(0)->text().toStdString(), "1");
}

}  // namespace
