#pragma once

// The application object: runs the whole program from main().
class CVarnelApp {
public:
    static int Run(int argc, char** argv);
};
