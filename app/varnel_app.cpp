#include "app/varnel_app.h"

#include "app/crash_dump.h"
#include "app/varnel_dlg.h"
#include "platform/file_jobs.h"
#include "platform/qt/combo_access.h"
#include "platform/qt/line_edit_access.h"
#include "platform/qt/locale.h"
#include "platform/qt/termination_signals.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <chrono>

namespace {

// How long the program's end waits for files still being written.
constexpr std::chrono::milliseconds kFileJobsAtEnd{3000};

}  // namespace

void CVarnelApp::SetUpApplication(const QLocale& locale) {
    // No display name: the platform would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("rigset"));
    // The desktop entry's name (packaging/): a Wayland desktop finds the
    // window's icon and menu entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.norvik.rigset"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
    // Boxes label their standard buttons in the desktop's language.
    platform::LoadQtTranslations(locale);
    // A screen reader reads a combo box's choice, and hears each new one.
    platform::InstallComboBoxAccessibility();
    // ... and a field's whole text.
    platform::InstallLineEditAccessibility();
}

void CVarnelApp::ShowMainWindow(CVarnelDlg& dlg) {
    // The window shows once its start-up goes on: at once, or after Yes to
    // the question that a start without the network rights asks first.
    // Modal to nothing: the debug windows, windows of their own, take input
    // beside it.
    dlg.OnInitDialog([window = QPointer<CVarnelDlg>(&dlg)] {
        if (window) window->show();
    });
}

int CVarnelApp::RunMainWindow(CVarnelDlg& dlg) {
    // The run ends when the main window has closed, whatever else is still
    // open: its closing has closed every debug window and ended every box,
    // and a drag or menu still open goes with the event loop.
    const QMetaObject::Connection ending =
        QObject::connect(&dlg, &QDialog::finished, qApp, [] { QCoreApplication::exit(0); });
    ShowMainWindow(dlg);
    const int status = QApplication::exec();
    QObject::disconnect(ending);
    return status;
}

int CVarnelApp::Run(int argc, char** argv) {
    InstallCrashDumpFilter();
    platform::CatchTerminationSignals();
    QApplication app(argc, argv);
    SetUpApplication();

    int status = 0;
    {
        CVarnelDlg dlg;
        // A log-out, Ctrl+C or a closed terminal closes the main window as its
        // close box does.
        const platform::TerminationWatch ending([&dlg] { dlg.close(); });
        status = RunMainWindow(dlg);
    }
    // A file that a window was still writing when it closed (an export, the
    // language file) gets a while to be put in place; after that it is left
    // as it was, and only the unfinished copy beside it may remain.
    platform::EndFileJobs(kFileJobsAtEnd);
    return status;
}
