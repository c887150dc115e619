#include <algorithm>
#include <cstdio>
#include <string>

#include <QFile>

#include <sys/resource.h>

#include "log/RecordFile.h"
#include "tests/ui/Forms.h"

// The window reads the end of "Quorvel.txt" on its own thread as it starts, so a file that
// anyone may have filled with anything must cost it next to nothing. The windows start in
// GuiTestMain's temporary working directory, once without a results file and once beside one of
// 200 MB of line ends (no record, so nothing would stop a reader that looks for records before
// the file's start).
namespace {

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class StartupCost : public FormsTest {
protected:
    void SetUp() override {}
    void TearDown() override { QFile::remove(QString::fromLatin1(kResultsFileName)); }

    // The least of three start-ups, so that one that the machine slowed does not count.
    double startUp() {
        double least = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double before = processorSeconds();
            FormsTest::SetUp();
            least = std::min(least, processorSeconds() - before);
            FormsTest::TearDown();
        }
        return least;
    }
};

TEST_F(StartupCost, AResultsFileOf200MBOfLineEndsAddsUnderATenthOfASecond) {
    startUp();  // the first start-up loads what every later one finds loaded
    const double withoutFile = startUp();

    std::FILE* file = std::fopen(kResultsFileName, "wb");
    ASSERT_NE(file, nullptr);
    const std::string lineEnds(1 << 20, '\n');
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(std::fwrite(lineEnds.data(), 1, lineEnds.size(), file), lineEnds.size());
    ASSERT_EQ(std::fclose(file), 0);

    const double withFile = startUp();
    EXPECT_LT(withFile - withoutFile, 0.1) << withFile << " s against " << withoutFile << " s";
}

}  // namespace
