#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "log/RecordFile.h"
#include "tests/ui/ChartSight.h"
#include "tests/ui/Forms.h"
#include "ui/ChartCommand.h"
#include "ui/ChartPicture.h"
#include "ui/CommandLine.h"
#include "ui/Unit1.h"

namespace {

const ChartContent kContent{{12807, 4284, 1623}, {654, 336, 67}, QStringLiteral("AMD K6-2 450")};

// A bar's value as the chart writes it beside the bar, in the chart's locale.
QString valueText(std::int64_t value) {
    return QLocale::system().toString(static_cast<double>(value), 'g', 19);
}

QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The texts of an SVG's <text> elements, each with its character references resolved.
QStringList svgTexts(const QString& svg) {
    QStringList texts;
    static const QRegularExpression element(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto match = element.globalMatch(svg); match.hasNext();) {
        QString text = match.next().captured(1).trimmed();
        text.replace(QStringLiteral("&laquo;"), QStringLiteral("«"))
            .replace(QStringLiteral("&raquo;"), QStringLiteral("»"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        texts << text;
    }
    return texts;
}

// The title, the subtitle and the legend are laid out as rich text, which the SVG holds in
// pieces: they are compared without their spaces.
QString spaceless(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Every picture names the three scores in its legend; `subtitle` is empty where the content
// tells neither host, time nor runs.
void expectChartTexts(const QString& svgPath, const ChartContent& content,
                      const QString& subtitle = {}) {
    const QString svg = readText(svgPath);
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 800 480\"")))
        << svg.left(400).toStdString();
    // In pixels, as it was drawn, and not in millimetres, which a renderer turns into another
    // size.
    EXPECT_EQ(QSvgRenderer(svgPath).defaultSize(), QSize(800, 480)) << svg.left(400).toStdString();
    const QStringList texts = svgTexts(svg);
    const QString joined = spaceless(texts.join(QString()));
    for (const QString& caption : {QStringLiteral("ALU (целочисленные вычисления) (32 бита)"),
                                   QStringLiteral("FPU (вычисления с плавающей точкой) (64 бита)"),
                                   QStringLiteral("Вычисления с плавающей точкой в ALU (48 бит)")})
        EXPECT_TRUE(joined.contains(spaceless(caption)))
            << caption.toStdString() << " in " << texts.join('|').toStdString();
    EXPECT_EQ(joined.contains(QStringLiteral("узел")), !subtitle.isEmpty())
        << texts.join('|').toStdString();
    EXPECT_TRUE(joined.contains(spaceless(subtitle)))
        << subtitle.toStdString() << " in " << texts.join('|').toStdString();
    for (const QString& label : {QStringLiteral("Ваш ЦП"), QStringLiteral("Эталон")})
        EXPECT_TRUE(texts.contains(label))
            << label.toStdString() << " in " << texts.join('|').toStdString();
    for (const auto& scores : {content.own, content.reference})
        for (std::int64_t value : scores)
            EXPECT_TRUE(texts.contains(valueText(value)))
                << valueText(value).toStdString() << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(texts.join(' ').contains(content.referenceName)) << texts.join('|').toStdString();
}

class ChartPicture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ChartPicture, PngAndSvgAre800By480WithTheLabelsAndEveryValue) {
    ASSERT_TRUE(saveChartPicture(kContent, path("chart.png")).written);
    const QImage png(path("chart.png"));
    EXPECT_EQ(png.size(), QSize(800, 480));
    // Drawn, not blank: the integer bar's green is there.
    bool green = false;
    for (int y = 0; y < png.height() && !green; ++y)
        for (int x = 0; x < png.width() && !green; ++x) green = png.pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_TRUE(green);

    ASSERT_TRUE(saveChartPicture(kContent, path("chart.SVG")).written);
    expectChartTexts(path("chart.SVG"), kContent);
}

TEST_F(ChartPicture, APictureThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    const QString failure = saveChartPicture(kContent, path("missing/chart.png")).failure;
    EXPECT_TRUE(failure.startsWith(QStringLiteral("не удалось записать рисунок «")))
        << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path("missing")));
}

// The picture replaces a regular file and nothing else: not what a link points to (a link
// that another user planted must not make us overwrite a file of ours), nor a FIFO.
TEST_F(ChartPicture, APictureGoesOverARegularFileButNotThroughALinkOrIntoAFifo) {
    {
        QFile victim(path("victim"));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("kept\n");
    }
    ASSERT_TRUE(QFile::link(path("victim"), path("link.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.svg")).constData(), 0600), 0);
    for (const char* name : {"link.png", "fifo.svg"}) {
        SCOPED_TRACE(name);
        const QString failure = saveChartPicture(kContent, path(name)).failure;
        EXPECT_TRUE(failure.startsWith(
            QStringLiteral("не удалось записать рисунок «%1»: не обычный файл, а ")
                .arg(path(name))))
            << failure.toStdString();
    }
    EXPECT_EQ(QFileInfo(path("link.png")).symLinkTarget(), path("victim"));
    EXPECT_EQ(readText(path("victim")), QStringLiteral("kept\n"));
    struct stat fifo {};
    ASSERT_EQ(::lstat(QFile::encodeName(path("fifo.svg")).constData(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              3);

    // Over the victim itself, a regular file, the picture goes in its place.
    ASSERT_TRUE(saveChartPicture(kContent, path("victim")).written);
    EXPECT_FALSE(QFileInfo(path("victim")).isSymLink());
}

TEST_F(ChartPicture, TheCommandLineDrawsAResultAndExitsZeroTwoOrFive) {
    {
        QFile result(path("result.json"));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly));
        result.write(R"({"version": "1.0.1.3", "timestamp": "2026-12-24T12:14:08Z",
            "host": {"hostname": "bench-07"}, "reference": {"name": "Intel Pentium4 3000 HT",
            "scores": {"integer": 2978, "double": 2313, "real48": 196}},
            "runs": [{"k": 10, "elapsed_seconds": 1.2,
                      "scores": {"integer": 6000, "double": 4000, "real48": 2000}},
                     {"k": 10, "elapsed_seconds": 1.2,
                      "scores": {"integer": 6200, "double": 4100, "real48": 2100}}]})");
        QFile text(path("Quorvel.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a result");
    }
    const std::string result = path("result.json").toStdString();
    const struct {
        std::vector<std::string> arguments;
        CommandLineAction action;
        int status;  // of drawChartCommand, for DrawChart
    } cases[] = {
        {{"--chart", result, path("out.svg").toStdString()}, CommandLineAction::DrawChart, 0},
        {{"--chart", result, path("out.png").toStdString()}, CommandLineAction::DrawChart, 0},
        {{"--chart", path("none.json").toStdString(), path("x.png").toStdString()},
         CommandLineAction::DrawChart,
         5},
        {{"--chart", path("Quorvel.txt").toStdString(), path("x.png").toStdString()},
         CommandLineAction::DrawChart,
         5},
        {{"--chart", result, path("no/dir.png").toStdString()}, CommandLineAction::DrawChart, 5},
        {{"--chart", result, path("out.jpg").toStdString()}, CommandLineAction::BadCommandLine, 0},
        {{"--chart", result}, CommandLineAction::BadCommandLine, 0},
        {{"--chart", result, path("a.png").toStdString(), "more"},
         CommandLineAction::BadCommandLine,
         0},
        {{"--version", "--chart", result, path("a.png").toStdString()},
         CommandLineAction::BadCommandLine,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << parsed.error;
        if (parsed.action != CommandLineAction::DrawChart) {
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        EXPECT_EQ(drawChartCommand(parsed.resultPath, parsed.picturePath), c.status);
        EXPECT_EQ(QFile::exists(QString::fromStdString(parsed.picturePath)), c.status == 0);
    }
    EXPECT_EQ(QImage(path("out.png")).size(), QSize(800, 480));
    // Your processor's bars stand at the medians of the runs; under the title, where and when
    // they ran, and how many runs they stand for.
    expectChartTexts(
        path("out.svg"),
        {{6100, 4050, 2050}, {2978, 2313, 196}, QStringLiteral("Intel Pentium4 3000 HT")},
        QStringLiteral("узел bench-07, 2026-12-24 12:14:08 UTC, прогонов: 2"));
    expectSvgShowsThePng(path("out.svg"), path("out.png"));
}

// A result of one run with these scores, `root` before the rest of the document.
QByteArray oneRun(const char* scores, const char* root = "") {
    return QByteArray(R"({)") + root + R"("version": "1.0.1.3", "reference": {"name": "x",
        "scores": {"integer": 654, "double": 336, "real48": 67}},
        "runs": [{"k": 10, "elapsed_seconds": 1.2, "scores": )" +
           scores + "}]}";
}

TEST_F(ChartPicture, WhatCompareRefusesIsNotDrawnAndIsOneLineExitFive) {
    const auto write = [this](const char* name, const QByteArray& contents) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path(name).toStdString();
    };
    const char* const good = R"({"integer": 1, "double": 2, "real48": 3})";
    const std::string cases[] = {
        write("overflow.json", oneRun(R"({"integer": 1e400, "double": 2, "real48": 3})")),
        write("wrapped.json",
              oneRun(R"({"integer": 18446744073709551615, "double": 2, "real48": 3})")),
        write("invalid.json", oneRun(good, R"("valid": false, )")),
        write("newer.json", oneRun(good, R"("schema_version": 99, )")),
        "/dev/zero",
        dir.path().toStdString(),
    };
    for (const std::string& result : cases) {
        SCOPED_TRACE(result);
        testing::internal::CaptureStderr();
        EXPECT_EQ(drawChartCommand(result, path("out.png").toStdString()), kExitUnreadable);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with("quorvel: " + result + ": ")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(QFile::exists(path("out.png")));
    }
}

// Scores at the top of the int64 range have medians of 2^63 as doubles: their bars are drawn
// and labelled whole, at the largest length a bar holds.
TEST_F(ChartPicture, TheLargestScoresAreDrawnAndLabelledWhole) {
    {
        QFile file(path("largest.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oneRun(R"({"integer": 9223372036854775807, "double": 2, "real48": 3})"));
    }
    ASSERT_EQ(drawChartCommand(path("largest.json").toStdString(), path("out.svg").toStdString()),
              kExitNormally);
    const QStringList texts = svgTexts(readText(path("out.svg")));
    EXPECT_TRUE(texts.contains(valueText(INT64_MAX))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("e+"))) << texts.join('|').toStdString();
}

using ChartMenu = FormsTest;

TEST_F(ChartMenu, TheChartOffersToSaveItselfAndToCopyTheResults) {
    auto* chart = control<QChartView>(Form1, "Chart1");
    EXPECT_EQ(chart->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (const QAction* action : chart->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Сохранить диаграмму…"),
                                  QStringLiteral("Копировать результаты")}));

    // A right click on the plot, which the view's viewport receives, opens the menu.
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions()) shown << action->text();
            menu->close();
        }
    });
    const QPoint at = chart->viewport()->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, chart->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(chart->viewport(), &click);
    EXPECT_EQ(shown, texts);

    // A present-day processor's times, beside which even the reference's shortest bar is wide
    // enough to show its colour.
    engine.milliseconds = [](std::uint8_t) { return std::array{1765, 3795, 1550}; };
    QTest::keyClick(control<QComboBox>(Form1, "ComboBox1"), Qt::Key_End);  // Pentium4 3000 HT
    QTest::mouseClick(control<QPushButton>(Form1, "BitBtn1"), Qt::LeftButton);
    const QString own[] = {control<QLabel>(Form1, "StaticText4")->text(),
                           control<QLabel>(Form1, "StaticText5")->text(),
                           control<QLabel>(Form1, "StaticText6")->text()};

    chart->findChild<QAction*>(QStringLiteral("CopyResultsAction"))->trigger();
    // A table for a spreadsheet: a header row and a row per score, the cells parted by tabs.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Оценка производительности ЦП\tВаш ЦП\tIntel Pentium4 3000 HT\n"
                             "ALU (целочисленные вычисления) (32 бита)\t%1\t2978\n"
                             "FPU (вычисления с плавающей точкой) (64 бита)\t%2\t2313\n"
                             "Вычисления с плавающей точкой в ALU (48 бит)\t%3\t196\n")
                  .arg(own[0], own[1], own[2]));

    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("window.svg"));
    ASSERT_TRUE(Form1->saveChart(svg).written);
    // The window's picture tells this machine's name, and the accepted run's start, whose
    // time only the run knows.
    expectChartTexts(svg,
                     {{own[0].toLongLong(), own[1].toLongLong(), own[2].toLongLong()},
                      {2978, 2313, 196},
                      QStringLiteral("Intel Pentium4 3000 HT")},
                     QStringLiteral("узел %1, ").arg(QSysInfo::machineHostName()));
    EXPECT_TRUE(spaceless(svgTexts(readText(svg)).join(QString()))
                    .contains(QStringLiteral("UTC,прогонов:1")));
    const QString png = dir.filePath(QStringLiteral("window.png"));
    ASSERT_TRUE(Form1->saveChart(png).written);
    expectSvgShowsThePng(svg, png);

    // Through the file dialog: a name without a suffix takes the chosen format's.
    QTimer::singleShot(0, [&dir] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectNameFilter(QStringLiteral("Рисунок SVG (*.svg)"));
        dialog->selectFile(dir.filePath(QStringLiteral("chosen")));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    chart->findChild<QAction*>(QStringLiteral("SaveChartAction"))->trigger();
    EXPECT_TRUE(
        readText(dir.filePath(QStringLiteral("chosen.svg"))).startsWith(QStringLiteral("<?xml")));

    // The window's own chart shows no values, and keeps its legend hidden.
    EXPECT_TRUE(chart->chart()->title().isEmpty());
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
}

}  // namespace
