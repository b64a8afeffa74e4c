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
#include <QUrl>

namespace platform {

namespace {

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
void ShowSidebarMenu(QAbstractItemView* sidebar, const QPoint& position) {
    const QModelIndex index = sidebar->indexAt(position);
    if (!index.isValid()) return;
    QMenu* menu = NewPopupMenu(sidebar);
    QAction* remove = menu->addAction(QFileDialog::tr("Remove"));
    remove->setEnabled(!index.data(kUrlRole).toUrl().path().isEmpty());
    QObject::connect(remove, &QAction::triggered, sidebar,
                     [sidebar] { QMetaObject::invokeMethod(sidebar, "removeEntry"); });
    menu->popup(sidebar->mapToGlobal(position));
}

// The look-in box: a folder that is gone by now is told in a box modal to
// the dialog alone.
void GoToFolder(QFileDialog* dialog, QComboBox* combo, const QString& text) {
    const QModelIndex index =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    const QString path = index.isValid() ? index.data(kUrlRole).toUrl().toLocalFile() : text;
    if (path.isEmpty()) {
        // The computer's own entry, not a folder.
        QMetaObject::invokeMethod(dialog, "_q_goToDirectory", Q_ARG(QString, text));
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

void UseOwnedFileDialogActions(QFileDialog* dialog) {
    // Delete: off in the views' keys and gone from their menus.
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
        if (QObject::disconnect(shortcut, SIGNAL(activated()), dialog, SLOT(_q_deleteCurrent())))
            shortcut->setEnabled(false);
    }
    if (auto* remove = dialog->findChild<QAction*>(QStringLiteral("qt_delete_action"))) {
        QObject::disconnect(remove, SIGNAL(triggered()), dialog, SLOT(_q_deleteCurrent()));
        remove->setEnabled(false);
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
                         [sidebar](const QPoint& position) { ShowSidebarMenu(sidebar, position); });
        sidebar->setDragEnabled(false);
    }

    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        QObject::disconnect(combo, SIGNAL(textActivated(QString)), dialog, SLOT(_q_goToDirectory(QString)));
        QObject::connect(combo, &QComboBox::textActivated, dialog,
                         [dialog, combo](const QString& text) { GoToFolder(dialog, combo, text); });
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
