// The program: one application object, its start-up, its message loop and
// the exit code the calling suite reads.

#include "app/TessaroApp.h"
#include "res/Resources.h"

int main(int argc, char** argv)
{
    CTessaroApp app;
    app.SetCommandLine(argc, argv);
    RegisterProgramResources();
    CWinApp::EnsureGuiApplication();
    int code;
    if (app.InitInstance())
        code = app.Run();
    else
        code = app.ExitInstance();
    return code;
}
