#include "app/varnel_app.h"

#include "app/crash_dump.h"
#include "app/varnel_dlg.h"
#include "platform/qt/locale.h"

#include <QApplication>
#include <QEventLoop>
#include <QStyleFactory>

void CVarnelApp::SetUpApplication(const QLocale& locale) {
    // No display name: the platform would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("rigset"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
    // Boxes label their standard buttons in the desktop's language.
    platform::LoadQtTranslations(locale);
}

void CVarnelApp::ShowMainWindow(CVarnelDlg& dlg) {
    dlg.OnInitDialog();
    // Modal to nothing: the debug windows, windows of their own, take input
    // beside it.
    dlg.show();
}

void CVarnelApp::RunMainWindow(CVarnelDlg& dlg) {
    QEventLoop loop;
    QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    ShowMainWindow(dlg);
    loop.exec();
}

int CVarnelApp::Run(int argc, char** argv) {
    InstallCrashDumpFilter();
    QApplication app(argc, argv);
    SetUpApplication();

    CVarnelDlg dlg;
    RunMainWindow(dlg);
    return 0;
}
