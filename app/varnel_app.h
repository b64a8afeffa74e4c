#pragma once

// The application object: runs the whole program from main().

#include <QLocale>

class CVarnelApp {
public:
    static int Run(int argc, char** argv);
    // Settings of the running application: its name (window titles stay
    // exactly the windows' captions), the plain style, and Qt's own texts in
    // the user's language.
    static void SetUpApplication(const QLocale& locale = QLocale::system());
};
