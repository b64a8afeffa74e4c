#include "app/varnel_app.h"

int main(int argc, char** argv) { return CVarnelApp::Run(argc, argv); }
