#include "app/varnel_app.h"

#include "app/crash_dump.h"
#include "app/varnel_dlg.h"

#include <QApplication>
#include <QStyleFactory>

int CVarnelApp::Run(int argc, char** argv) {
    InstallCrashDumpFilter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rigset"));
    QApplication::setApplicationDisplayName(QString::fromUtf8("诺维设备调试工具"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);

    CVarnelDlg dlg;
    dlg.OnInitDialog();
    dlg.exec();
    return 0;
}
