#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "log/RecordFile.h"
#include "log/RecordReader.h"
#include "tests/support/ScopedEnv.h"
#include "tests/ui/Forms.h"
#include "ui/Unit1.h"

// ComboBox1 offers the last accepted runs of "Quorvel.txt" after its four processors. The tests
// run in a temporary working directory (GuiTestMain), where each writes its own file before
// the windows are created.
namespace {

// Windows-1251 puts А..я (U+0410..U+044F) at C0..FF and keeps ASCII.
QByteArray cp1251(const QString& text) {
    QByteArray out;
    for (QChar c : text)
        out += c.unicode() < 0x80 ? static_cast<char>(c.unicode())
                                  : static_cast<char>(0xc0 + (c.unicode() - 0x410));
    return out;
}

QByteArray record(const QString& stamp, int integer, int dbl, int real48) {
    return cp1251(QStringLiteral("Тест выполнен: %1\r\n"
                                 "Скорость арефметичесцих вычислений (32-битные вычисления): %2\r\n"
                                 "Скорость вычислений с плавающей точкой (64-битные вычисления): "
                                 "%3\r\n"
                                 "Скорость вычислений с плавающей точкой в ALU (48-битные "
                                 "вычисления): %4\r\n \r\n")
                      .arg(stamp)
                      .arg(integer)
                      .arg(dbl)
                      .arg(real48));
}

QStringList items() {
    QStringList texts;
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

const QStringList kProcessors{QStringLiteral("AMD K6-2 450"), QStringLiteral("Intel Pentium4 1800"),
                              QStringLiteral("AMD Athlon-XP 1700(1477)"),
                              QStringLiteral("Intel Pentium4 3000 HT")};

// The file is written before the windows exist, as it is before the program starts.
class EarlierRuns : public FormsTest {
protected:
    virtual QByteArray contents() const {
        QByteArray bytes;
        for (int day = 1; day <= 12; ++day)
            bytes += record(QStringLiteral("12/%1/26 14:05:09").arg(day, 2, 10, QChar('0')),
                            6000 + day, 4000 + day, 2000 + day);
        return bytes + "damaged\r\n" + record(QStringLiteral("xx"), 1, 2, 3);
    }
    void SetUp() override {
        QFile file(QString::fromLatin1(kResultsFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents());
        file.close();
        FormsTest::SetUp();
    }
    void TearDown() override {
        FormsTest::TearDown();
        QFile::remove(QString::fromLatin1(kResultsFileName));
        QDir().rmdir(QString::fromLatin1(kResultsFileName));
    }
};

TEST_F(EarlierRuns, TheLastTenRunsFollowTheProcessorsNewestFirst) {
    QStringList expected = kProcessors;
    expected << QString() << QStringLiteral("Прогон 13");  // its date is only text
    for (int day = 12; day >= 4; --day)
        expected << QStringLiteral("Прогон %1.12.2026 14:05:09").arg(day, 2, 10, QChar('0'));
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(control<QComboBox>(Form1, "ComboBox1")->currentIndex(), 0);
}

TEST_F(EarlierRuns, ChoosingARunSetsTheReferenceBarsToItsScores) {
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    QTest::keyClick(list, Qt::Key_End);  // the oldest of the ten
    EXPECT_EQ(list->currentText(), QStringLiteral("Прогон 04.12.2026 14:05:09"));
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{6004, 4004, 2004}));
    EXPECT_EQ(chartBars().own, (std::array<qreal, 3>{0, 0, 0}));
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));
}

TEST_F(EarlierRuns, AnAcceptedRunJoinsTheListAndTheChosenRunStaysChosen) {
    RecordFile resultsFile;  // "Quorvel.txt" in the working directory
    Form1->useLog(resultsFile);
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    QTest::keyClick(list, Qt::Key_End);
    QTest::mouseClick(control<QPushButton>(Form1, "BitBtn1"), Qt::LeftButton);

    ASSERT_TRUE(resultsFile.lastStatus().written());
    const QStringList now = items();
    ASSERT_EQ(now.size(), 15);
    EXPECT_TRUE(now[5].startsWith(QStringLiteral("Прогон "))) << now[5].toStdString();
    EXPECT_EQ(now[6], QStringLiteral("Прогон 13"));
    EXPECT_EQ(now[14], QStringLiteral("Прогон 05.12.2026 14:05:09"));
    // The run chosen before has left the ten: the list and the bars are back at the first
    // processor.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));

    // A run still among the ten moves down as the newest arrives, and stays chosen.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < 5; ++i) QTest::keyClick(list, Qt::Key_Down);  // past the separator
    ASSERT_EQ(list->currentText(), QStringLiteral("Прогон 13"));
    ASSERT_EQ(chartBars().reference, (std::array<qreal, 3>{1, 2, 3}));
    QTest::mouseClick(control<QPushButton>(Form1, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(list->currentIndex(), 7);
    EXPECT_EQ(list->currentText(), QStringLiteral("Прогон 13"));
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{1, 2, 3}));
}

class NoEarlierRuns : public EarlierRuns {
protected:
    QByteArray contents() const override { return "nothing of Quorvel's\r\n"; }
};

TEST_F(NoEarlierRuns, AFileWithoutRecordsLeavesTheListAsItWas) {
    EXPECT_EQ(items(), kProcessors);
}

// The window reads only the file's last kTailBytes as it starts, so that no file, however long,
// holds it up: a run that lies before them is not listed, though the list has room for it.
class EarlierRunsBeforeTheTail : public EarlierRuns {
protected:
    QByteArray contents() const override {
        return record(QStringLiteral("12/01/26 14:05:09"), 1, 2, 3) +
               QByteArray(static_cast<qsizetype>(kTailBytes), '\n');
    }
};

TEST_F(EarlierRunsBeforeTheTail, ARunBeforeTheFilesLastPartIsNotRead) {
    EXPECT_EQ(items(), kProcessors);
}

// Records written under other regional settings, listed by a window started in C.UTF-8: a
// day.month.year as ru_RU writes it is a date as much as the C locale's month/day/year.
class EarlierRunsOfOtherLocales : public EarlierRuns {
protected:
    QByteArray contents() const override {
        return record(QStringLiteral("23.12.2026 09:05:07"), 1, 2, 3) +
               record(QStringLiteral("12/24/26 14:05:09"), 4, 5, 6) +
               record(QStringLiteral("05.06.2026 10:00:00"), 7, 8, 9);
    }
    void SetUp() override {
        locale_.emplace("LC_ALL", "C.UTF-8");
        EarlierRuns::SetUp();
    }
    void TearDown() override {
        EarlierRuns::TearDown();
        locale_.reset();
    }

private:
    std::optional<ScopedEnv> locale_;
};

TEST_F(EarlierRunsOfOtherLocales, ARunIsNamedByItsDateWhicheverFormItWasWrittenIn) {
    QStringList expected = kProcessors;
    expected << QString() << QStringLiteral("Прогон 05.06.2026 10:00:00")
             << QStringLiteral("Прогон 24.12.2026 14:05:09")
             << QStringLiteral("Прогон 23.12.2026 09:05:07");
    EXPECT_EQ(items(), expected);
}

class EarlierRunsNotAFile : public FormsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(kResultsFileName)));
        FormsTest::SetUp();
    }
    void TearDown() override {
        FormsTest::TearDown();
        QDir().rmdir(QString::fromLatin1(kResultsFileName));
    }
};

TEST_F(EarlierRunsNotAFile, ADirectoryInTheFilesPlaceLeavesTheListAsItWas) {
    EXPECT_EQ(items(), kProcessors);
}

}  // namespace
