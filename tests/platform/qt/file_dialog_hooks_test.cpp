// The file dialog reaches some of Qt's private slots by name. Every one is
// found on the Qt this is built with; where one is missing (forced here
// through the lookup's seam), Delete still deletes nothing, and a folder
// that is gone is told in our box alone, with one warning on stderr.

#include "platform/qt/file_dialog.h"
#include "platform/qt/file_dialog_actions.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::VisibleWindow;

QString QPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

class FileDialogHooks : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        test_support::WriteFile(dir_.path() / "kept.txt", "kept");
        std::filesystem::create_directory(dir_.path() / "sub");
        owner_ = std::make_unique<QWidget>();
        owner_->show();
    }
    void TearDown() override {
        Close();
        platform::SetFileDialogHookLookup({});
    }

    // A file dialog of the owner's, open on the folder, kept.txt listed.
    void Open() {
        chosen_.reset();
        platform::OpenFileDialog(owner_.get(), platform::FileDialogKind::Save, QStringLiteral("All files (*)"),
                                 QStringLiteral("parameter1"), [this](const QString& path) { chosen_ = path; });
        dialog_ = VisibleWindow<QFileDialog>();
        ASSERT_TRUE(dialog_);
        dialog_->setDirectory(QPath(dir_.path()));
        auto* model = dialog_->findChild<QFileSystemModel*>();
        ASSERT_TRUE(model);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QModelIndex index = model->index(QPath(dir_.path() / "kept.txt"));
                return index.isValid() && !model->type(index).isEmpty();
            },
            10000));
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    }
    void Close() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
        }
        if (dialog_) dialog_->reject();
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog_.isNull(); }, 5000));
    }

    // Runs `route`; any box or menu that it waited for in a loop of its own
    // (closed here, so that the route ends).
    static std::vector<std::string> Waited(const std::function<void()>& route) {
        std::vector<std::string> seen;
        bool running = true;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!running) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    seen.push_back("box: " + box->text().toStdString());
                    box->reject();
                } else if (auto* menu = qobject_cast<QMenu*>(w)) {
                    seen.push_back("menu");
                    menu->close();
                }
            }
        });
        watcher.start(20);
        route();
        running = false;
        return seen;
    }

    // Selects kept.txt in `view` and presses Delete there.
    void DeleteKept(QAbstractItemView* view) {
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        view->setCurrentIndex(model->index(QPath(dir_.path() / "kept.txt")));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::qWait(50);
    }

    test_support::TempDir dir_;
    std::unique_ptr<QWidget> owner_;
    QPointer<QFileDialog> dialog_;
    std::optional<QString> chosen_;
};

TEST_F(FileDialogHooks, EveryHookIsFoundOnThisQt) {
    platform::SetFileDialogHookLookup({});
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string warned = testing::internal::GetCapturedStderr();
    const std::optional<std::vector<std::string>> missing = platform::MissingFileDialogHooks();
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, std::vector<std::string>{});
    EXPECT_EQ(warned.find("lacks"), std::string::npos) << warned;
}

TEST_F(FileDialogHooks, WithoutThemDeleteStaysOutAndNoBoxOfQtsOwnOpens) {
    std::vector<std::string> asked;
    platform::SetFileDialogHookLookup([&asked](const QObject*, const char* slot) {
        asked.emplace_back(slot);
        return false;
    });
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(Open());
    Close();
    // A second dialog checks nothing again and warns no more.
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, (std::vector<std::string>{"_q_deleteCurrent()", "_q_goToDirectory(QString)", "removeEntry()"}));
    EXPECT_EQ(platform::MissingFileDialogHooks(), asked);
    EXPECT_NE(warned.find("_q_deleteCurrent()"), std::string::npos) << warned;
    EXPECT_EQ(warned.find("lacks"), warned.rfind("lacks")) << "one warning: " << warned;

    auto* list = dialog_->findChild<QListView*>(QStringLiteral("listView"));
    auto* tree = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(list && tree);
    EXPECT_EQ(Waited([&] { DeleteKept(list); }), std::vector<std::string>{});
    dialog_->setViewMode(QFileDialog::Detail);
    EXPECT_EQ(Waited([&] { DeleteKept(tree); }), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "kept.txt"));
    EXPECT_EQ(VisibleWindow<QMessageBox>(), nullptr);

    // The sidebar offers no Remove without Qt's slot.
    auto* sidebar = dialog_->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(sidebar);
    const QPoint at = sidebar->visualRect(sidebar->model()->index(0, 0)).center();
    EXPECT_EQ(Waited([&] {
                  QContextMenuEvent event(QContextMenuEvent::Mouse, at, sidebar->viewport()->mapToGlobal(at));
                  QApplication::sendEvent(sidebar->viewport(), &event);
              }),
              std::vector<std::string>{});
    EXPECT_EQ(VisibleWindow<QMenu>(), nullptr);

    // A folder that is gone: our box, modal to the dialog alone.
    dialog_->setDirectory(QPath(dir_.path() / "sub"));
    std::filesystem::remove(dir_.path() / "sub");
    auto* combo = dialog_->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    EXPECT_EQ(Waited([&] { emit combo->textActivated(combo->currentText()); }), std::vector<std::string>{});
    auto* box = VisibleWindow<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().endsWith("Directory not found.\nPlease verify the correct directory name was given."));
    EXPECT_EQ(box->parentWidget(), dialog_.data());
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(chosen_);
}

}  // namespace
