#pragma once

// Quorvel, the desktop program:
//   bench/   the kernels, the clock, the scores, and BenchmarkRun, which drives any RunWindow
//   log/     RecordFile, the RunLog that appends accepted results to "Quorvel.txt"
//   ui/      TForm1 (here): the main window, a RunWindow made of widgets, owner of k;
//            TForm2 the progress window; TForm3 and TForm4 the two information windows;
//            Startup creates the four in order and Quorvel.cpp runs the event loop.
// The layouts are .ui files under resources/; the classes only wire them to the engine.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "bench/BenchmarkRun.h"
#include "log/RecordFile.h"
#include "log/RecordReader.h"
#include "ui/ChartPicture.h"

class Announcement;
class ComparisonChart;
class QLabel;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget, public RunWindow {
    Q_OBJECT
public:
    // raisePriority is what FormCreate asks for the highest priority with; tests pass one
    // that only records the call.
    explicit TForm1(std::function<void()> raisePriority);
    ~TForm1() override;

    // What "Начать тест" measures with and logs to; the hardware and "Quorvel.txt" unless a
    // test puts its own in their place. Only a results file can tell that a record was lost.
    void useEngine(RunEngine& engine) { engine_ = &engine; }
    void useLog(RunLog& log) {
        log_ = &log;
        resultsFile_ = nullptr;
    }
    void useLog(RecordFile& file) {
        log_ = &file;
        resultsFile_ = &file;
    }

    // The workload factor: 2, 10, 50 or 250, set to 2 when the window is shown and raised by
    // the run.
    std::uint8_t k = 2;

    // RunWindow
    void setCaption(Kernel kernel, const std::string& text) override;
    std::string caption(Kernel kernel) const override;
    void setButtonEnabled(Button button, bool enabled) override;
    void showProgress() override;
    void hideProgress() override;
    void setProgress(int position) override;
    void processMessages() override;
    void setBarLength(Kernel kernel, std::int64_t length) override;
    void restartAsClick() override;

    // The chart's context menu: the picture written to `path` (PNG or SVG by its suffix),
    // and the scores as text on the clipboard.
    PictureSave saveChart(const QString& path) const;
    void copyResults() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void RaisePriority();
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void ComboBox1Change(int index);

    QLabel* captionLabel(Kernel kernel) const;
    // For a screen reader: names and relations, the chart's description of its bars, and the
    // result spoken when a run is accepted.
    void makeAccessible();
    QString scoresSummary(const std::array<QString, 3>& own) const;
    void describeChart();
    void announceResult();
    // The last accepted runs of the results file after the four processors of ComboBox1,
    // newest first.
    void refreshEarlierRuns();
    void askAndSaveChart();
    ChartContent chartContent() const;
    void reportUnwrittenRecord(const AppendStatus& status);

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<ComparisonChart> chart_;
    Announcement* announcement_ = nullptr;  // a child of the window
    std::function<void()> raisePriority_;
    HardwareEngine hardware_;
    RecordFile ownResultsFile_;
    RunEngine* engine_ = &hardware_;
    RunLog* log_ = &ownResultsFile_;
    RecordFile* resultsFile_ = &ownResultsFile_;
    std::vector<RecordedRun> earlierRuns_;  // as ComboBox1 lists them, newest first
    QString ownRunStarted_;  // the start of the run that the "Ваш ЦП " bars show, in UTC
};

extern TForm1* Form1;
