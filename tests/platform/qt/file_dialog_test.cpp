// The file dialogs on Qt's offscreen platform: every way into a box or a
// menu of Qt's own, the replace question's Escape, and names that are shown
// or typed but never opened.

#include "platform/qt/file_dialog.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::App;
using test_support::TempDir;
using test_support::VisibleWindow;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A file dialog of `owner`'s, open on `folder`; `chosen` gets its answer.
QFileDialog* OpenOn(QWidget* owner, platform::FileDialogKind kind, const std::filesystem::path& folder,
                    std::optional<QString>* chosen) {
    platform::OpenFileDialog(owner, kind, QStringLiteral("All files (*)"), QStringLiteral("parameter1"),
                             [chosen](const QString& path) { *chosen = path; });
    auto* dialog = VisibleWindow<QFileDialog>();
    if (dialog == nullptr) return nullptr;
    dialog->setDirectory(Q(folder));
    return dialog;
}

// Waits until the dialog's model lists `name` in the folder it shows.
bool Listed(QFileDialog* dialog, const std::filesystem::path& file) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    return model && QTest::qWaitFor(
                        [&] {
                            const QModelIndex index = model->index(Q(file));
                            return index.isValid() && !model->type(index).isEmpty();
                        },
                        10000);
}

QPoint CenterOf(QAbstractItemView* view, const QModelIndex& index) { return view->visualRect(index).center(); }

// A right click as the platform sends it.
void RightClick(QWidget* target, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

// What a route into the dialog did before it returned: any box or menu that
// it waited for in a loop of its own (closed here, so that the route ends).
struct Waits {
    std::vector<std::string> seen;
};

void RunRoute(const std::function<void()>& route, Waits& waits) {
    bool running = true;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!running) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                waits.seen.push_back("box: " + box->text().toStdString());
                box->reject();
            } else if (auto* menu = qobject_cast<QMenu*>(w)) {
                waits.seen.push_back("menu");
                menu->close();
            }
        }
    });
    // Only a loop inside the route runs the watcher.
    watcher.start(20);
    route();
    running = false;
}

std::vector<std::string> ActionTexts(const QMenu* menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts.push_back(action->text().remove('&').toStdString());
    }
    return texts;
}

class FileDialogRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        test_support::WriteFile(dir_.path() / "kept.txt", "kept");
        std::filesystem::create_directory(dir_.path() / "sub");
        owner_ = std::make_unique<QWidget>();
        owner_->show();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
        }
        if (dialog_) dialog_->reject();
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog_.isNull(); }, 5000));
    }

    void Open(platform::FileDialogKind kind) {
        chosen_.reset();
        dialog_ = OpenOn(owner_.get(), kind, dir_.path(), &chosen_);
        ASSERT_TRUE(dialog_);
        ASSERT_TRUE(Listed(dialog_, dir_.path() / "kept.txt"));
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    }
    QListView* List() const { return dialog_->findChild<QListView*>(QStringLiteral("listView")); }
    QTreeView* Tree() const { return dialog_->findChild<QTreeView*>(QStringLiteral("treeView")); }
    QModelIndex Kept(QAbstractItemView* view) const {
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        return model->index(Q(dir_.path() / "kept.txt"));
    }
    // Selects kept.txt in `view` and presses Delete there.
    void DeleteKept(QAbstractItemView* view) {
        view->setCurrentIndex(Kept(view));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
    }
    // The visible menu shown without a loop, or null.
    static QMenu* OpenMenu() { return VisibleWindow<QMenu>(); }

    TempDir dir_;
    std::unique_ptr<QWidget> owner_;
    QPointer<QFileDialog> dialog_;
    std::optional<QString> chosen_;
};

// Every way into one of Qt's own boxes or waiting menus: none waits, and the
// boxes that are left are ours, modal to the dialog alone.
TEST_F(FileDialogRoutes, NoneWaitsInALoopOrOpensABoxOfQtsOwn) {
    struct Route {
        const char* name;
        platform::FileDialogKind kind;
        std::function<void()> run;
        // What is open afterwards: a menu with these entries, or a box with
        // this text ending, or nothing.
        std::vector<std::string> menu;
        const char* box;
    };
    using platform::FileDialogKind;
    const std::vector<Route> routes = {
        {"Delete in the list", FileDialogKind::Save, [&] { DeleteKept(List()); }, {}, nullptr},
        {"Delete in the details",
         FileDialogKind::Save,
         [&] {
             dialog_->setViewMode(QFileDialog::Detail);
             DeleteKept(Tree());
         },
         {},
         nullptr},
        {"the list's menu",
         FileDialogKind::Save,
         [&] {
             List()->setCurrentIndex(Kept(List()));
             RightClick(List()->viewport(), CenterOf(List(), Kept(List())));
         },
         {"Rename", "Show hidden files", "New Folder"},
         nullptr},
        {"the details' menu",
         FileDialogKind::Save,
         [&] {
             dialog_->setViewMode(QFileDialog::Detail);
             Tree()->setCurrentIndex(Kept(Tree()));
             RightClick(Tree()->viewport(), CenterOf(Tree(), Kept(Tree())));
         },
         {"Rename", "Show hidden files", "New Folder"},
         nullptr},
        {"the menu off the files",
         FileDialogKind::Open,
         [&] { RightClick(List()->viewport(), List()->viewport()->rect().bottomRight() - QPoint(2, 2)); },
         {"Show hidden files", "New Folder"},
         nullptr},
        {"the sidebar's menu",
         FileDialogKind::Save,
         [&] {
             auto* sidebar = dialog_->findChild<QListView*>(QStringLiteral("sidebar"));
             RightClick(sidebar->viewport(), CenterOf(sidebar, sidebar->model()->index(0, 0)));
         },
         {"Remove"},
         nullptr},
        {"the column header's menu",
         FileDialogKind::Save,
         [&] {
             dialog_->setViewMode(QFileDialog::Detail);
             RightClick(Tree()->header()->viewport(), QPoint(5, 5));
         },
         {"Show Size", "Show Type", "Show Date Modified"},
         nullptr},
        {"a scroll bar's menu",
         FileDialogKind::Save,
         [&] { RightClick(List()->horizontalScrollBar(), QPoint(5, 5)); },
         {},
         nullptr},
        {"a folder that is gone",
         FileDialogKind::Save,
         [&] {
             dialog_->setDirectory(Q(dir_.path() / "sub"));
             std::filesystem::remove(dir_.path() / "sub");
             auto* combo = dialog_->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
             emit combo->textActivated(combo->currentText());
         },
         {},
         "Directory not found.\nPlease verify the correct directory name was given."},
        {"a name that is not there",
         FileDialogKind::Open,
         [&] {
             dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("missing.txt"));
             QMetaObject::invokeMethod(dialog_, "accept");
         },
         {},
         "File not found.\nPlease verify the correct file name was given."},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        std::filesystem::create_directories(dir_.path() / "sub");
        if (!std::filesystem::exists(dir_.path() / "kept.txt"))
            test_support::WriteFile(dir_.path() / "kept.txt", "kept");
        ASSERT_NO_FATAL_FAILURE(Open(route.kind));
        Waits waits;
        RunRoute(route.run, waits);
        EXPECT_EQ(waits.seen, std::vector<std::string>{});
        // Nothing was deleted.
        EXPECT_TRUE(std::filesystem::exists(dir_.path() / "kept.txt"));
        QMenu* menu = OpenMenu();
        if (route.menu.empty()) {
            EXPECT_EQ(menu, nullptr);
        } else if (menu == nullptr) {
            ADD_FAILURE() << "no menu";
        } else {
            EXPECT_EQ(ActionTexts(menu), route.menu);
            menu->close();
        }
        auto* box = VisibleWindow<QMessageBox>();
        if (route.box == nullptr) {
            EXPECT_EQ(box, nullptr);
        } else if (box == nullptr) {
            ADD_FAILURE() << "no box";
        } else {
            EXPECT_TRUE(box->text().endsWith(QString::fromUtf8(route.box))) << box->text().toStdString();
            EXPECT_EQ(box->parentWidget(), dialog_.data());
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            box->button(QMessageBox::Ok)->click();
        }
        EXPECT_FALSE(chosen_);
        ASSERT_NO_FATAL_FAILURE(TearDown());
    }
}

// The replace question answers No to Escape: the dialog stays open; Yes
// then takes the file.
TEST_F(FileDialogRoutes, EscapeAnswersNoToTheReplaceQuestion) {
    ASSERT_NO_FATAL_FAILURE(Open(platform::FileDialogKind::Save));
    const QString kept = Q(dir_.path() / "kept.txt");
    dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("kept.txt"));
    QMetaObject::invokeMethod(dialog_, "accept");
    auto* question = VisibleWindow<QMessageBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), "kept.txt already exists.\nDo you want to replace it?");
    QTest::keyClick(question, Qt::Key_Escape);
    const bool answered = QTest::qWaitFor([] { return VisibleWindow<QMessageBox>() == nullptr; }, 5000);
    if (!answered) question->button(QMessageBox::No)->click();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_FALSE(chosen_);
    QMetaObject::invokeMethod(dialog_, "accept");
    question = VisibleWindow<QMessageBox>();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(chosen_);
    EXPECT_EQ(*chosen_, kept);
}

// A save dialog with a default suffix adds it to a typed name without an
// extension, before it asks about replacing a file of that name; a name
// with an extension stays as typed.
TEST_F(FileDialogRoutes, ASaveDialogAddsItsSuffixToANameWithoutExtension) {
    struct Case {
        const char* typed;
        const char* chosen;
        bool asks;
    };
    const Case cases[] = {{"kept", "kept.txt", true}, {"fresh", "fresh.txt", false}, {"fresh.csv", "fresh.csv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        chosen_.reset();
        platform::OpenSaveFileDialog(owner_.get(), QStringLiteral("Text (*.txt)"), QStringLiteral("parameter1"),
                                     QStringLiteral("txt"), [this](const QString& path) { chosen_ = path; });
        dialog_ = VisibleWindow<QFileDialog>();
        ASSERT_TRUE(dialog_);
        EXPECT_EQ(dialog_->defaultSuffix(), "txt");
        dialog_->setDirectory(Q(dir_.path()));
        dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(c.typed));
        QMetaObject::invokeMethod(dialog_, "accept");
        if (c.asks) {
            auto* question = VisibleWindow<QMessageBox>();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->text().toStdString(), "kept.txt already exists.\nDo you want to replace it?");
            question->button(QMessageBox::Yes)->click();
        }
        ASSERT_TRUE(chosen_);
        EXPECT_EQ(*chosen_, Q(dir_.path() / c.chosen));
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog_.isNull(); }, 5000));
    }
}

// The user's folders, made in a temporary one for one test: home, its
// documents folder (where `documents` is true) and the settings' folder.
class UserFolders {
public:
    explicit UserFolders(bool documents) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            if (const char* v = std::getenv(name))
                kept_.emplace_back(name, std::string(v));  // NOLINT(concurrency-mt-unsafe)
            else
                kept_.emplace_back(name, std::nullopt);
        }
        std::filesystem::create_directories(dir_.path() / "home" / ".config");
        if (documents) std::filesystem::create_directories(dir_.path() / "home" / "Documents");
        setenv("HOME", (dir_.path() / "home").c_str(), 1);  // NOLINT(concurrency-mt-unsafe): one thread here
        setenv("XDG_CONFIG_HOME", (dir_.path() / "home" / ".config").c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        unsetenv("XDG_DOCUMENTS_DIR");                                             // NOLINT(concurrency-mt-unsafe)
    }
    ~UserFolders() {
        for (const auto& [name, value] : kept_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
            else
                unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
        }
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;
    std::filesystem::path Home() const { return dir_.path() / "home"; }

private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// The folder a dialog of `folder`'s kind opens in; the dialog is then
// answered with `answer` (a file's path) or cancelled (empty).
QString StartsIn(QWidget* owner, platform::FolderKind folder, platform::FileDialogKind kind, const QString& answer) {
    std::optional<QString> chosen;
    platform::OpenFileDialog(
        owner, kind, QStringLiteral("All files (*)"), QString(), [&chosen](const QString& path) { chosen = path; },
        folder);
    QPointer<QFileDialog> dialog = VisibleWindow<QFileDialog>();
    if (!dialog) return QStringLiteral("no dialog");
    const QString start = dialog->directory().absolutePath();
    if (answer.isEmpty()) {
        dialog->reject();
    } else {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(answer);
        QMetaObject::invokeMethod(dialog, "accept");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen.has_value() && dialog.isNull(); }, 5000));
    return start;
}

// Each kind of file's dialog starts in the folder of the file last chosen for
// that kind, kept across the program's runs in its settings; before any, and
// for a kept folder that is gone, in the documents folder (the home folder
// without one). A cancelled dialog changes nothing.
TEST(FileDialogFolders, EachKindStartsWhereItsLastFileWasChosen) {
    App();
    for (bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "with a documents folder" : "without a documents folder");
        UserFolders user(documents);
        const QString first = Q(user.Home() / (documents ? "Documents" : ""));
        QWidget owner;
        owner.show();
        using platform::FileDialogKind;
        using platform::FolderKind;
        std::filesystem::create_directories(user.Home() / "params");
        std::filesystem::create_directories(user.Home() / "waves");
        test_support::WriteFile(user.Home() / "params" / "a.par", "1");
        EXPECT_EQ(
            StartsIn(&owner, FolderKind::ParameterFile, FileDialogKind::Open, Q(user.Home() / "params" / "a.par")),
            QDir(first).absolutePath());
        EXPECT_EQ(StartsIn(&owner, FolderKind::ParameterFile, FileDialogKind::Save, QString()),
                  Q(user.Home() / "params"));
        EXPECT_EQ(StartsIn(&owner, FolderKind::WaveformCsv, FileDialogKind::Save, Q(user.Home() / "waves" / "w.csv")),
                  QDir(first).absolutePath());
        EXPECT_EQ(StartsIn(&owner, FolderKind::Firmware, FileDialogKind::Open, QString()), QDir(first).absolutePath());
        EXPECT_EQ(StartsIn(&owner, FolderKind::ParameterFile, FileDialogKind::Open, QString()),
                  Q(user.Home() / "params"));
        EXPECT_EQ(StartsIn(&owner, FolderKind::WaveformCsv, FileDialogKind::Save, QString()), Q(user.Home() / "waves"));
        std::filesystem::remove_all(user.Home() / "waves");
        EXPECT_EQ(StartsIn(&owner, FolderKind::WaveformCsv, FileDialogKind::Save, QString()),
                  QDir(first).absolutePath());
    }
}

TEST(FileDialogSuffix, OnlyANameWithoutADotGetsTheSuffix) {
    EXPECT_EQ(platform::WithDefaultSuffix("/a/enc1", "VOR_K"), "/a/enc1.VOR_K");
    EXPECT_EQ(platform::WithDefaultSuffix("/a.b/enc1", "VOR_K"), "/a.b/enc1.VOR_K");
    EXPECT_EQ(platform::WithDefaultSuffix("/a/enc1.VOR_K", "VOR_K"), "/a/enc1.VOR_K");
    EXPECT_EQ(platform::WithDefaultSuffix("/a/enc1.bak", "VOR_K"), "/a/enc1.bak");
    EXPECT_EQ(platform::WithDefaultSuffix("/a/enc1", ""), "/a/enc1");
}

// The files that the list shows, enabled, in the folder it shows.
std::set<std::string> ShownFiles(QFileDialog* dialog) {
    std::set<std::string> shown;
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    const QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    auto* files = qobject_cast<const QFileSystemModel*>(model);
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (list->isRowHidden(row) || !(model->flags(index) & Qt::ItemIsEnabled)) continue;
        if (files != nullptr && files->isDir(index)) continue;
        shown.insert(index.data().toString().toStdString());
    }
    return shown;
}

// A wildcard pattern typed into the name field and Enter: the list shows the
// names that match, and nothing is chosen or asked.
TEST_F(FileDialogRoutes, AWildcardPatternFiltersTheList) {
    test_support::WriteFile(dir_.path() / "a.csv", "a");
    test_support::WriteFile(dir_.path() / "bb.csv", "b");
    test_support::WriteFile(dir_.path() / "sub" / "c.csv", "c");
    struct Case {
        const char* typed;
        std::set<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"*.csv", {"a.csv", "bb.csv"}},
        {"?.csv", {"a.csv"}},
        {"*", {"a.csv", "bb.csv", "kept.txt"}},
        {"*.txt;*.csv", {"a.csv", "bb.csv", "kept.txt"}},
        {"sub/*.csv", {"c.csv"}},
    };
    for (const auto kind : {platform::FileDialogKind::Save, platform::FileDialogKind::Open}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind == platform::FileDialogKind::Save ? "Save " : "Open ") + c.typed);
            ASSERT_NO_FATAL_FAILURE(Open(kind));
            auto* edit = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setFocus();
            // Set rather than typed: the completer's list, which comes when
            // the folder's names have been read, would take the Enter.
            edit->setText(QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_FALSE(chosen_) << chosen_.value_or(QString()).toStdString();
            if (auto* box = VisibleWindow<QMessageBox>()) {
                ADD_FAILURE() << box->text().toStdString();
                box->reject();
            }
            if (!dialog_ || !dialog_->isVisible()) {
                ADD_FAILURE() << "the dialog closed";
                continue;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFiles(dialog_) == c.shown; }, 10000));
            EXPECT_EQ(ShownFiles(dialog_), c.shown);
            // Another name chooses as before.
            const bool in_sub = std::string(c.typed).starts_with("sub/");
            const char* name = kind == platform::FileDialogKind::Save ? "new.csv" : in_sub ? "c.csv" : "a.csv";
            edit->setText(QString::fromUtf8(name));
            QTest::keyClick(edit, Qt::Key_Return);
            if (auto* box = VisibleWindow<QMessageBox>()) {
                ADD_FAILURE() << box->text().toStdString();
                box->reject();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return chosen_.has_value(); }, 5000));
            EXPECT_EQ(chosen_.value_or(QString()), Q((in_sub ? dir_.path() / "sub" : dir_.path()) / name));
            ASSERT_NO_FATAL_FAILURE(TearDown());
        }
    }
}

// Names that the dialog shows or a person types into it, a pipe among
// them, are never opened: the user-interface thread never waits on them.
TEST(FileDialog, NamesShownOrTypedAreNeverOpened) {
    App();
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path pipe = dir.path() / "pipe";
    test_support::WriteFile(data, std::string(64, 'x'));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_OPEN | IN_ACCESS), 0);

    QWidget owner;
    owner.show();
    std::optional<QString> chosen;
    QPointer<QFileDialog> dialog = OpenOn(&owner, platform::FileDialogKind::Save, dir.path(), &chosen);
    ASSERT_TRUE(dialog);
    dialog->setViewMode(QFileDialog::Detail);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    for (const QString& typed : {Q(dir.path()) + "/", Q(data), Q(pipe), QStringLiteral("data"), QStringLiteral("pi")}) {
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    ASSERT_TRUE(Listed(dialog, data));
    ASSERT_TRUE(Listed(dialog, pipe));
    dialog->grab();

    std::set<std::string> touched;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0) touched.insert(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(touched, std::set<std::string>{});

    // Still answering: Escape closes it.
    QTest::keyClick(edit, Qt::Key_Escape);
    if (dialog && dialog->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 5000));
    EXPECT_EQ(chosen.value_or(QStringLiteral("none")), QString());
}

}  // namespace
