/*
 * Runs the desktop program: the parsed command line picks one action, and the process's exit code
 * says how it ended. Help, version and a bad command line only print text and return before any
 * application object exists, so they need no display. Drawing a chart and opening the window each
 * make their own application object, and prepareApplication follows it because it needs that
 * object. Only the window path goes on past the switch, to the event loop.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "bench/FloatingEnvironment.h"
#include "bench/Priority.h"
#include "common/BadCommandLine.h"
#include "ui/ChartCommand.h"
#include "ui/CommandLine.h"
#include "ui/DisplayGuard.h"
#include "ui/QuorvelApplication.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    const CommandLine commandLine =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
        case CommandLineAction::ShowHelp:
            std::fputs(usageText().c_str(), stdout);
            return kExitNormally;
        case CommandLineAction::ShowVersion:
            std::fputs(versionText().c_str(), stdout);
            return kExitNormally;
        case CommandLineAction::BadCommandLine:
            std::fputs(badCommandLineText("quorvel", commandLine.error).c_str(), stderr);
            return kExitBadDesktopCommandLine;
        case CommandLineAction::DrawChart: {
            // No window: the offscreen platform draws without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            quietenMissingRuntimeDirectory();
            // QApplication keeps a reference to this count, so it is declared first and outlives
            // the object.
            int toolkitArgc = 1;
            QuorvelApplication application(toolkitArgc, argv);
            prepareApplication();
            return drawChartCommand(commandLine.resultPath, commandLine.picturePath);
        }
        case CommandLineAction::OpenWindow:
            break;
    }

    // The window takes no arguments: Qt's own (-platform, -style, ...) are not passed on either.
    int toolkitArgc = 1;
    // Must stand before the application object, whose constructor opens the display; opened() then
    // puts the earlier message handler back.
    DisplayGuard displayGuard;
    QuorvelApplication application(toolkitArgc, argv);
    displayGuard.opened();

    setFloatingEnvironment();  // after the toolkit's start, which may set the x87 unit itself
    prepareApplication();
    // Comes after prepareApplication, so that the windows are built with its font and style.
    createForms(raisePriority);
    Form1->show();
    const int code = application.exec();
    // Widgets must be gone before the application object, which is destroyed when main returns.
    destroyForms();
    return code;
}
