#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "bench/FloatingEnvironment.h"
#include "tests/support/OwnHome.h"
#include "ui/QuorvelApplication.h"
#include "ui/Startup.h"

int main(int argc, char** argv) {
    const OwnHome home;  // before Qt reads where its settings and caches go
    // ctest sets the platform; test discovery runs this program outside ctest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuorvelApplication application(argc, argv);
    setFloatingEnvironment();
    prepareApplication();

    // Nothing here may write "Quorvel.txt" where it matters.
    QTemporaryDir workingDirectory;
    if (!workingDirectory.isValid() || !QDir::setCurrent(workingDirectory.path())) return 2;

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
