#pragma once

// The application object: runs the whole program from main().

#include <QLocale>

class CVarnelDlg;

class CVarnelApp {
public:
    static int Run(int argc, char** argv);
    // Settings of the running application: its name (window titles stay
    // exactly the windows' captions), the plain style, and Qt's own texts in
    // the user's language.
    static void SetUpApplication(const QLocale& locale = QLocale::system());
    // The main window's start-up, then the window shown as the program shows
    // it: at once, or after Yes to the start-up question, which comes alone
    // before it. The caller runs the event loop.
    static void ShowMainWindow(CVarnelDlg& dlg);
    // The program's run: the main window's start-up, then the application's
    // event loop until the main window has closed; the program's exit status
    // (0).
    static int RunMainWindow(CVarnelDlg& dlg);
};
