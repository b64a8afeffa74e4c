#include "platform/qt/file_dialog.h"

#include "platform/qt/file_dialog_actions.h"
#include "platform/qt/file_icon_provider.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_answer.h"
#include "platform/qt/window_modality.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
FileDialogSeam g_seam;

FileDialogSeam CurrentSeam() {
    std::lock_guard lock(g_mutex);
    return g_seam;
}

// Qt's dialog asks its own questions (replace a file, a file not found) in
// boxes that run a nested event loop; this one asks them in boxes modal to the
// dialog alone and takes the answer when it comes (see also
// file_dialog_actions.h). Its icons and types come from names and stat(2)
// alone, so that no name seen or typed in it is ever opened.
class OwnedFileDialog final : public QFileDialog {
public:
    OwnedFileDialog(const QString& filter, FileDialogKind kind) : QFileDialog(nullptr, QString(), QString(), filter) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite);
        setOption(QFileDialog::DontUseCustomDirectoryIcons);
        setIconProvider(&FileIconProvider::Shared());
        setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        UseOwnedFileDialogActions(this);
    }

    void accept() override {
        if (FilterByTypedPattern()) return;
        const QStringList files = selectedFiles();
        const QFileInfo info(files.isEmpty() ? QString() : files.front());
        if (acceptMode() == QFileDialog::AcceptOpen) {
            // Qt's dialog tells of any typed name that is missing in a box of
            // its own.
            for (const QString& file : files) {
                if (!QFileInfo::exists(file)) {
                    TellNotFound(QFileInfo(file).fileName());
                    return;
                }
            }
        }
        if (files.isEmpty() || info.isDir() || confirmed_ == info.absoluteFilePath()) {
            QFileDialog::accept();
            return;
        }
        if (acceptMode() == QFileDialog::AcceptSave && info.exists()) {
            // Escape and the close box answer No, as in Qt's own question.
            BoxRequest ask{tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()).toStdString(),
                           windowTitle().toStdString(), BoxButtons::YesNo, BoxIcon::Warning, 1};
            ask.escape_answers_no = true;
            OpenMessageBox(ask, this, [this, path = info.absoluteFilePath()](BoxResult answer) {
                if (answer != BoxResult::Yes) return;
                confirmed_ = path;
                QFileDialog::accept();
            });
            return;
        }
        QFileDialog::accept();
    }

protected:
    // QDialog's "What's This?" menu would wait in a loop of its own.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

private:
    // A name with a wildcard typed into the name field ("*", "*.csv",
    // "logs/*.txt;*.csv") filters the list instead of naming a file: its
    // folder, if it names one, is entered, and the list shows the names that
    // match. Nothing is chosen.
    bool FilterByTypedPattern() {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* model = findChild<QFileSystemModel*>();
        if (edit == nullptr || model == nullptr) return false;
        const QString typed = edit->text().trimmed();
        static const QRegularExpression kWildcard(QStringLiteral("[*?]"));
        if (!typed.contains(kWildcard)) return false;
        const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
        const QString folder = typed.left(slash + 1);
        const QStringList patterns = typed.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (folder.contains(kWildcard) || patterns.isEmpty()) return true;
        if (!folder.isEmpty()) {
            const QDir dir(QDir::isAbsolutePath(folder) ? folder : directory().absoluteFilePath(folder));
            if (!dir.exists()) {
                TellFolderNotFound(dir.absolutePath());
                return true;
            }
            setDirectory(dir.absolutePath());
        }
        model->setNameFilters(patterns);
        edit->setText(patterns.join(QLatin1Char(';')));
        edit->selectAll();
        return true;
    }

    void TellFolderNotFound(const QString& path) {
        BoxRequest tell{
            tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.").arg(path).toStdString(),
            windowTitle().toStdString(), BoxButtons::Ok, BoxIcon::Warning, 0};
        OpenMessageBox(tell, this);
    }

    void TellNotFound(const QString& name) {
        BoxRequest tell{
            tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(name).toStdString(),
            windowTitle().toStdString(), BoxButtons::Ok, BoxIcon::Warning, 0};
        OpenMessageBox(tell, this);
    }

    QString confirmed_;
};

// Opens the dialog, or answers at once through the seam; returns the dialog
// it opened.
QDialog* Open(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName,
              std::function<void(const QString&)> then, FolderKind folder, const QString& suffix = {}) {
    if (const FileDialogSeam seam = CurrentSeam()) {
        const QString path = seam(owner, kind, filter, defaultName);
        if (then) then(path.isEmpty() ? path : WithDefaultSuffix(path, suffix));
        return nullptr;
    }
    // Qt's own dialog: it lives in this process, so that it blocks only its
    // owner's window like every other dialog. It adds the default suffix to
    // the typed name before it asks about replacing a file.
    auto* dialog = new OwnedFileDialog(filter, kind);
    if (const QString start = StartFolder(folder); !start.isEmpty()) dialog->setDirectory(start);
    if (kind == FileDialogKind::Save) {
        dialog->setDefaultSuffix(suffix);
        dialog->selectFile(defaultName);
    }
    // A window that is closing gets no dialog: OpenOwnedDialog answers and
    // deletes it at once, and nothing is returned.
    const QPointer<QDialog> opened(dialog);
    OpenOwnedDialog(dialog, owner, [dialog, folder, then = std::move(then)](int result) {
        const QStringList files = dialog->selectedFiles();
        const QString chosen = result == QDialog::Accepted && !files.isEmpty() ? files.front() : QString();
        RememberFolder(folder, chosen);
        if (then) then(chosen);
    });
    return opened.data();
}
}  // namespace

void SetFileDialogSeam(FileDialogSeam seam) {
    std::lock_guard lock(g_mutex);
    g_seam = std::move(seam);
}

void OpenFileDialog(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName,
                    std::function<void(const QString& path)> then, FolderKind folder) {
    Open(owner, kind, filter, defaultName, std::move(then), folder);
}

void OpenSaveFileDialog(QWidget* owner, const QString& filter, const QString& defaultName, const QString& suffix,
                        std::function<void(const QString& path)> then, FolderKind folder) {
    Open(owner, FileDialogKind::Save, filter, defaultName, std::move(then), folder, suffix);
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    if (suffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.'))) return path;
    return path + QLatin1Char('.') + suffix;
}

QString ChooseFileFromWorker(StopToken stop, std::function<QWidget*()> owner, FileDialogKind kind,
                             const QString& filter, const QString& defaultName, FolderKind folder) {
    const std::optional<QString> path = AwaitUiAnswer<QString>(
        stop,
        [owner = std::move(owner), kind, filter, defaultName, folder](const std::function<void(QString)>& answer) {
            return Open(
                owner(), kind, filter, defaultName, [answer](const QString& chosen) { answer(chosen); }, folder);
        });
    return path.value_or(QString());
}

std::filesystem::path LocalFilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace platform
