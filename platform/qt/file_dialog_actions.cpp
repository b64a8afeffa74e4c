#include "platform/qt/file_dialog_actions.h"

#include "platform/qt/message_box.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>
#include <QKeyEvent>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// Qt's private slots that the dialog's own actions are wired to, reached by
// name: a Qt without one of them gets the fallback that needs no internals.
struct Hook {
    const char* object;  // the object name of the slot's owner; empty: the dialog
    const char* slot;
};
constexpr Hook kDelete{"", "_q_deleteCurrent()"};
constexpr Hook kGoToDirectory{"", "_q_goToDirectory(QString)"};
constexpr Hook kRemoveEntry{"sidebar", "removeEntry()"};
constexpr Hook kHooks[] = {kDelete, kGoToDirectory, kRemoveEntry};

std::mutex g_hooks_mutex;
FileDialogHookLookup g_lookup;                      // tests' seam
std::optional<std::vector<std::string>> g_missing;  // checked on the first dialog

bool QtHas(const QObject* target, const char* slot) {
    return target != nullptr && target->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)) >= 0;
}

const QObject* OwnerOf(QFileDialog* dialog, const Hook& hook) {
    if (*hook.object == '\0') return dialog;
    return dialog->findChild<QObject*>(QLatin1String(hook.object));
}

// The hooks this Qt lacks, found on the first dialog; one warning names them.
std::vector<std::string> CheckHooks(QFileDialog* dialog) {
    std::lock_guard lock(g_hooks_mutex);
    if (g_missing) return *g_missing;
    const FileDialogHookLookup lookup = g_lookup ? g_lookup : FileDialogHookLookup(QtHas);
    std::vector<std::string> missing;
    std::string names;
    for (const Hook& hook : kHooks) {
        if (lookup(OwnerOf(dialog, hook), hook.slot)) continue;
        missing.emplace_back(hook.slot);
        names += (names.empty() ? "" : ", ") + std::string(hook.slot);
    }
    if (!missing.empty())
        (void)std::fprintf(stderr,
                           "rigset: Qt's file dialog lacks %s; its Delete, folder and sidebar actions are handled "
                           "without them\n",
                           names.c_str());
    g_missing = missing;
    return missing;
}

bool Found(const std::vector<std::string>& missing, const Hook& hook) {
    return std::find(missing.begin(), missing.end(), hook.slot) == missing.end();
}

bool IsDeleteKey(const QKeySequence& key) { return QKeySequence::keyBindings(QKeySequence::Delete).contains(key); }

// The Delete key does nothing in a view: neither the view nor a shortcut of
// the dialog's takes it.
class NoDeleteKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsDeleteKey(QKeySequence(key->keyCombination()))) {
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Delete without Qt's slot: no shortcut or action of the dialog bound to the
// key acts, and the views ignore the key.
void KeepDeleteOut(QFileDialog* dialog) {
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
        bool bound = false;
        for (const QKeySequence& key : shortcut->keys()) bound = bound || IsDeleteKey(key);
        if (!bound) continue;
        QObject::disconnect(shortcut, &QShortcut::activated, dialog, nullptr);
        shortcut->setEnabled(false);
    }
    for (QAction* action : dialog->findChildren<QAction*>()) {
        bool bound = action->objectName() == QLatin1String("qt_delete_action");
        for (const QKeySequence& key : action->shortcuts()) bound = bound || IsDeleteKey(key);
        if (!bound) continue;
        QObject::disconnect(action, &QAction::triggered, dialog, nullptr);
        action->setEnabled(false);
    }
    auto* filter = new NoDeleteKey(dialog);
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) view->installEventFilter(filter);
}

// The role under which the dialog's folder lists (the look-in box, the
// sidebar) keep each entry's address.
constexpr int kUrlRole = Qt::UserRole + 1;

// A menu that shows and returns at once, and goes when it closes.
QMenu* NewPopupMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// The views' menu: Qt's own entries but Delete.
void ShowViewMenu(QFileDialog* dialog, QAbstractItemView* view, const QPoint& position) {
    QMenu* menu = NewPopupMenu(view);
    const QModelIndex index = view->indexAt(position);
    if (index.isValid()) {
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        const QFile::Permissions permissions(
            index.sibling(index.row(), 0).parent().data(QFileSystemModel::FilePermissions).toInt());
        if (auto* rename = dialog->findChild<QAction*>(QStringLiteral("qt_rename_action"))) {
            rename->setEnabled(model != nullptr && !model->isReadOnly() && (permissions & QFile::WriteUser));
            menu->addAction(rename);
            menu->addSeparator();
        }
    }
    if (auto* hidden = dialog->findChild<QAction*>(QStringLiteral("qt_show_hidden_action"))) menu->addAction(hidden);
    auto* new_folder_button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    auto* new_folder = dialog->findChild<QAction*>(QStringLiteral("qt_new_folder_action"));
    if (new_folder != nullptr && new_folder_button != nullptr && new_folder_button->isVisible()) {
        new_folder->setEnabled(new_folder_button->isEnabled());
        menu->addAction(new_folder);
    }
    menu->popup(view->viewport()->mapToGlobal(position));
}

// The sidebar's menu: Remove an entry (the dialog's list of places only).
// Without Qt's slot the menu offers nothing.
void ShowSidebarMenu(QAbstractItemView* sidebar, const QPoint& position, bool can_remove) {
    const QModelIndex index = sidebar->indexAt(position);
    if (!index.isValid() || !can_remove) return;
    QMenu* menu = NewPopupMenu(sidebar);
    QAction* remove = menu->addAction(QFileDialog::tr("Remove"));
    remove->setEnabled(!index.data(kUrlRole).toUrl().path().isEmpty());
    QObject::connect(remove, &QAction::triggered, sidebar,
                     [sidebar] { QMetaObject::invokeMethod(sidebar, "removeEntry"); });
    menu->popup(sidebar->mapToGlobal(position));
}

// The look-in box: a folder that is gone by now is told in a box modal to
// the dialog alone.
void GoToFolder(QFileDialog* dialog, QComboBox* combo, const QString& text, bool qt_goes) {
    const QModelIndex index =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    const QString path = index.isValid() ? index.data(kUrlRole).toUrl().toLocalFile() : text;
    if (path.isEmpty()) {
        // The computer's own entry, not a folder.
        if (qt_goes) {
            QMetaObject::invokeMethod(dialog, "_q_goToDirectory", Q_ARG(QString, text));
        } else {
            dialog->setDirectory(QDir::rootPath());
        }
        return;
    }
    if (QDir(path).exists()) {
        if (dialog->directory().absolutePath() == QDir(path).absolutePath()) return;
        dialog->setDirectory(path);
        emit dialog->directoryEntered(path);
        return;
    }
    BoxRequest tell{QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                        .arg(path)
                        .toStdString(),
                    dialog->windowTitle().toStdString(), BoxButtons::Ok, BoxIcon::Warning, 0};
    OpenMessageBox(tell, dialog);
}

}  // namespace

void SetFileDialogHookLookup(FileDialogHookLookup lookup) {
    std::lock_guard lock(g_hooks_mutex);
    g_lookup = std::move(lookup);
    g_missing.reset();
}

std::optional<std::vector<std::string>> MissingFileDialogHooks() {
    std::lock_guard lock(g_hooks_mutex);
    return g_missing;
}

void UseOwnedFileDialogActions(QFileDialog* dialog) {
    const std::vector<std::string> missing = CheckHooks(dialog);
    // Delete: off in the views' keys and gone from their menus.
    if (Found(missing, kDelete)) {
        for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
            if (QObject::disconnect(shortcut, SIGNAL(activated()), dialog, SLOT(_q_deleteCurrent())))
                shortcut->setEnabled(false);
        }
        if (auto* remove = dialog->findChild<QAction*>(QStringLiteral("qt_delete_action"))) {
            QObject::disconnect(remove, SIGNAL(triggered()), dialog, SLOT(_q_deleteCurrent()));
            remove->setEnabled(false);
        }
    } else {
        KeepDeleteOut(dialog);
    }

    // The file views: our menu, and no drags (a drag waits in a loop of its
    // own, and a drop moves files without a word).
    for (const char* name : {"listView", "treeView"}) {
        auto* view = dialog->findChild<QAbstractItemView*>(QLatin1String(name));
        if (view == nullptr) continue;
        QObject::disconnect(view, &QWidget::customContextMenuRequested, nullptr, nullptr);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, dialog,
                         [dialog, view](const QPoint& position) { ShowViewMenu(dialog, view, position); });
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
        view->setDragEnabled(false);
    }
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(header, &QWidget::customContextMenuRequested, dialog, [header](const QPoint& position) {
            QMenu* menu = NewPopupMenu(header);
            menu->addActions(header->actions());
            menu->popup(header->mapToGlobal(position));
        });
    }
    if (auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"))) {
        QObject::disconnect(sidebar, &QWidget::customContextMenuRequested, nullptr, nullptr);
        sidebar->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(sidebar, &QWidget::customContextMenuRequested, dialog,
                         [sidebar, can_remove = Found(missing, kRemoveEntry)](const QPoint& position) {
                             ShowSidebarMenu(sidebar, position, can_remove);
                         });
        sidebar->setDragEnabled(false);
    }

    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        if (Found(missing, kGoToDirectory)) {
            QObject::disconnect(combo, SIGNAL(textActivated(QString)), dialog, SLOT(_q_goToDirectory(QString)));
        } else {
            QObject::disconnect(combo, &QComboBox::textActivated, dialog, nullptr);
        }
        QObject::connect(combo, &QComboBox::textActivated, dialog,
                         [dialog, combo, qt_goes = Found(missing, kGoToDirectory)](const QString& text) {
                             GoToFolder(dialog, combo, text, qt_goes);
                         });
    }

    // Scroll bars' menus, also in the drop-down lists and the completer's
    // list (made here, so that their scroll bars exist).
    std::vector<QWidget*> roots{dialog};
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) combo->view();
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (QCompleter* completer = edit->completer()) roots.push_back(completer->popup());
    }
    for (QWidget* root : roots) {
        for (QScrollBar* bar : root->findChildren<QScrollBar*>()) bar->setContextMenuPolicy(Qt::PreventContextMenu);
    }
}

}  // namespace platform
