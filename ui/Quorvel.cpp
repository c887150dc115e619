#include "FloatingEnvironment.h"
#include "Priority.h"
#include "QuorvelApplication.h"
#include "Startup.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
    QuorvelApplication application(argc, argv);
    setFloatingEnvironment();  // after the toolkit's start, which may set the x87 unit itself
    prepareApplication();
    createForms(raisePriority);
    Form1->show();
    const int code = application.exec();
    destroyForms();
    return code;
}
