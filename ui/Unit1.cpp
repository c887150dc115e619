// Before the window's own header: uic names setupUi's parameter Form1, after the window,
// which would shadow the global Form1.
#include "ui_Unit1.h"

#include "ui/Unit1.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSysInfo>

#include "bench/ReferenceProcessors.h"
#include "ui/Announcement.h"
#include "ui/ChartAccessible.h"
#include "ui/ComparisonChart.h"
#include "ui/QuorvelApplication.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/WindowPlacement.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kOwnPoint = 0;        // "Ваш ЦП ", above
constexpr int kReferencePoint = 1;  // "Эталон "
constexpr int kOwnPosition = 2;
constexpr int kReferencePosition = 1;

constexpr Kernel kAddingOrder[] = {Kernel::Real48, Kernel::Double, Kernel::Integer};

// ComboBox1: the four processors, a separator, then the earlier runs.
constexpr int kProcessorItems = static_cast<int>(kReferenceProcessors.size());
constexpr int kFirstEarlierRun = kProcessorItems + 1;
constexpr std::size_t kEarlierRuns = 10;

// Long enough for any window system that answers at all; a progress window that is never
// exposed (its main window minimised, say) costs each run this much once.
constexpr std::chrono::milliseconds kProgressPaintWait{500};

std::int64_t referenceScore(const ReferenceProcessor& processor, Kernel kernel) {
    return processor.scores()[kernelIndex(kernel)];
}

}  // namespace

TForm1::TForm1(std::function<void()> raisePriority)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()),
      raisePriority_(std::move(raisePriority)) {
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    chart_ = std::make_unique<ComparisonChart>(*ui->Chart1);
    for (const ReferenceProcessor& processor : kReferenceProcessors)
        ui->ComboBox1->addItem(QString::fromUtf8(processor.name.data(),
                                                 static_cast<qsizetype>(processor.name.size())));
    ui->ComboBox1->setCurrentIndex(0);
    refreshEarlierRuns();

    auto* saveAction = new QAction(QStringLiteral("Сохранить диаграмму…"), ui->Chart1);
    saveAction->setObjectName(QStringLiteral("SaveChartAction"));
    connect(saveAction, &QAction::triggered, this, &TForm1::askAndSaveChart);
    auto* copyAction = new QAction(QStringLiteral("Копировать результаты"), ui->Chart1);
    copyAction->setObjectName(QStringLiteral("CopyResultsAction"));
    connect(copyAction, &QAction::triggered, this, &TForm1::copyResults);
    ui->Chart1->addActions({saveAction, copyAction});
    ui->Chart1->setContextMenuPolicy(Qt::ActionsContextMenu);
    makeAccessible();

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    // activated, not currentIndexChanged: only the user's choice, by mouse or by typed
    // letters, moves the reference bars.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    RaisePriority();
}

void TForm1::RaisePriority() {
    if (raisePriority_) raisePriority_();
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {  // shown by the program, not brought back from the taskbar
        centreOnFirstShow(*this, screen()->availableGeometry());
        FormShow();
    }
    QWidget::showEvent(event);
}

void TForm1::FormShow() {
    k = 2;
    const ComparisonChart::Batch batch(*chart_);  // drawn once, with all twelve changes
    for (Kernel kernel : kAddingOrder)
        chart_->addPoint(kernel, 1, kOwnPosition, QStringLiteral("Ваш ЦП "));
    for (Kernel kernel : kKernels) chart_->setBarLength(kernel, kOwnPoint, 0);
    for (Kernel kernel : kAddingOrder)
        chart_->addPoint(kernel, 1, kReferencePosition, QStringLiteral("Эталон "));
    for (Kernel kernel : kKernels)
        chart_->setBarLength(kernel, kReferencePoint,
                             referenceScore(kReferenceProcessors[0], kernel));
    ui->BitBtn1->setFocus();
    describeChart();
}

void TForm1::makeAccessible() {
    // Each value is labelled by its caption, as a screen reader reads a field; no caption has a
    // mnemonic, so the buddies add no shortcut.
    ui->StaticText1->setBuddy(ui->StaticText4);
    ui->StaticText2->setBuddy(ui->StaticText5);
    ui->StaticText3->setBuddy(ui->StaticText6);
    ui->StaticText7->setBuddy(ui->ComboBox1);
    ui->Chart1->setAccessibleName(QStringLiteral("Сравнение с эталоном"));
    makeChartKeyboardReachable(*ui->Chart1);
    announcement_ = new Announcement(*this);
}

QString TForm1::scoresSummary(const std::array<QString, 3>& own) const {
    const ChartContent content = chartContent();
    const QLabel* labels[] = {ui->StaticText1, ui->StaticText2, ui->StaticText3};
    QString text = QStringLiteral("Эталон «%1».").arg(content.referenceName);
    for (Kernel kernel : kKernels) {
        const auto at = kernelIndex(kernel);
        text += QStringLiteral(" %1 ваш ЦП %2, эталон %3.")
                    .arg(labels[at]->text(), own[at])
                    .arg(content.reference[at]);
    }
    return text;
}

void TForm1::describeChart() {
    const ChartContent content = chartContent();
    std::array<QString, 3> own;
    for (std::size_t at = 0; at < own.size(); ++at) own[at] = QString::number(content.own[at]);
    ui->Chart1->setAccessibleDescription(scoresSummary(own));
}

void TForm1::announceResult() {
    // Said the moment the run ends, and kept by "Начать тест", where the focus is back then,
    // for whoever comes back to the button.
    std::array<QString, 3> own;
    for (Kernel kernel : kKernels) own[kernelIndex(kernel)] = captionLabel(kernel)->text();
    const QString result = QStringLiteral("Тест завершён. ") + scoresSummary(own);
    ui->BitBtn1->setAccessibleDescription(result);
    announcement_->announce(result);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The close box ends the program as "Выход" does, and just as late during a run.
    event->ignore();
    BitBtn2Click();
}

void TForm1::BitBtn1Click() {
    // Disabling the focused button would hand the focus on along the chain to the list, where
    // the arrow keys pressed during a run would change the reference and from where Space or
    // Enter would no longer start the next run. During a run the window itself holds the focus
    // (a window that is activated without a focused control would give it to the list too);
    // afterwards the control that had it gets it back. A nested run leaves that to this one.
    const QPointer<QWidget> focused = focusWidget() != this ? focusWidget() : nullptr;
    if (focused) setFocus(Qt::OtherFocusReason);
    const auto giveFocusBack = [&focused] {
        if (focused) focused->setFocus(Qt::OtherFocusReason);
    };

    const QString started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    BenchmarkRun run(*this, *engine_, *log_);
    try {
        run.run(k);
    } catch (const std::exception& error) {
        // Caught here, inside the click: Qt's code between here and the event loop cannot
        // unwind an exception. The innermost of nested runs shows it; the outer ones then
        // end, as they do after any restart.
        giveFocusBack();
        showCommandError(error);
        return;
    }
    giveFocusBack();
    // Only the run that was accepted, not the ones that restarted it, appended a record: the
    // list is read again once, and a record that could not be written is reported once.
    if (run.acceptedSeconds() <= 0) return;
    ownRunStarted_ = started;
    refreshEarlierRuns();  // the accepted run is the newest of them
    describeChart();
    announceResult();
    if (resultsFile_ != nullptr && !resultsFile_->lastStatus().written())
        reportUnwrittenRecord(resultsFile_->lastStatus());
}

void TForm1::reportUnwrittenRecord(const AppendStatus& status) {
    // The program may have been started in a folder it cannot write, by a launcher: say where
    // the record should have gone, on the screen and for whoever reads standard error.
    const QString path =
        QFileInfo(QFile::decodeName(resultsFile_->path().c_str())).absoluteFilePath();
    const QString reason = QString::fromStdString(status.message());
    std::fprintf(stderr, "%s: предупреждение: запись не добавлена в %s: %s\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(path),
                 qPrintable(reason));
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         QStringLiteral("Запись не добавлена в %1: %2.").arg(path, reason));
}

void TForm1::BitBtn2Click() {
    // exit() rather than quit(): in Qt 6 quit() first closes every window, which during a run
    // would hide the windows while the run and its nested runs go on. exit() only ends the
    // event loop, and that happens once the running handler has returned to it.
    QCoreApplication::exit(0);
}

void TForm1::BitBtn3Click() {
    Form3->exec();
}

void TForm1::BitBtn4Click() {
    Form4->exec();
}

void TForm1::ComboBox1Change(int index) {
    if (index >= 0 && index < kProcessorItems) {
        for (Kernel kernel : kKernels)
            chart_->setBarLength(kernel, kReferencePoint,
                                 referenceScore(kReferenceProcessors[index], kernel));
        describeChart();
        return;
    }
    const int run = index - kFirstEarlierRun;
    if (run < 0 || run >= static_cast<int>(earlierRuns_.size())) return;
    for (Kernel kernel : kKernels)
        chart_->setBarLength(kernel, kReferencePoint,
                             earlierRuns_[run].scores[kernelIndex(kernel)]);
    describeChart();
}

void TForm1::refreshEarlierRuns() {
    std::vector<RecordedRun> runs;
    try {
        // The window reads on its own thread, at start-up too: only the file's last part, so
        // that no file, however long or odd, holds the window up.
        runs = readLastRecords(ownResultsFile_.path(), kEarlierRuns,
                               StampPatterns::fromEnvironment(), Reach::TailOnly)
                   .runs;
    } catch (const RecordReadError&) {
        // No file, or none that can be read: the list keeps only its processors.
    }
    std::reverse(runs.begin(), runs.end());

    QComboBox* list = ui->ComboBox1;
    const QString chosen =
        list->currentIndex() >= kFirstEarlierRun ? list->currentText() : QString();
    while (list->count() > kProcessorItems) list->removeItem(list->count() - 1);
    earlierRuns_ = std::move(runs);
    if (!earlierRuns_.empty()) list->insertSeparator(kProcessorItems);
    for (const RecordedRun& run : earlierRuns_) list->addItem(QString::fromStdString(run.label()));
    if (chosen.isEmpty()) return;
    // The run chosen before moves down as newer ones arrive; if it is gone, the list and the
    // bars go back to the first processor together.
    const int again = list->findText(chosen);
    list->setCurrentIndex(again >= 0 ? again : 0);
    if (again < 0) ComboBox1Change(0);
}

ChartContent TForm1::chartContent() const {
    ChartContent content;
    for (Kernel kernel : kKernels) {
        const auto at = kernelIndex(kernel);
        content.own[at] = chart_->barLength(kernel, kOwnPoint);
        content.reference[at] = chart_->barLength(kernel, kReferencePoint);
    }
    content.referenceName = ui->ComboBox1->currentText();
    content.hostName = QSysInfo::machineHostName();
    if (!ownRunStarted_.isEmpty()) {
        content.timestamp = ownRunStarted_;
        content.runs = 1;  // the bars show the last accepted run alone
    }
    return content;
}

PictureSave TForm1::saveChart(const QString& path) const {
    return saveChartPicture(chartContent(), path);
}

void TForm1::askAndSaveChart() {
    const QString png = QStringLiteral("Рисунок PNG (*.png)");
    const QString svg = QStringLiteral("Рисунок SVG (*.svg)");
    QString filter = png;
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить диаграмму"),
                                     QStringLiteral("Quorvel.png"), png + ";;" + svg, &filter);
    if (path.isEmpty()) return;
    if (!isPictureName(path))
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    const PictureSave save = saveChart(path);
    if (!save.written) QMessageBox::warning(this, windowTitle(), save.failure);
}

void TForm1::copyResults() const {
    // A table that a spreadsheet pastes into cells: a header row, then one row per score, the
    // cells parted by tabs.
    const ChartContent content = chartContent();
    QString title = ui->GroupBox1->title();
    title.chop(title.endsWith(u':') ? 1 : 0);
    QString text = QStringLiteral("%1\tВаш ЦП\t%2\n").arg(title, content.referenceName);
    for (Kernel kernel : kKernels)
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(scoreCaption(kernel), captionLabel(kernel)->text())
                    .arg(content.reference[kernelIndex(kernel)]);
    QGuiApplication::clipboard()->setText(text);
}

QLabel* TForm1::captionLabel(Kernel kernel) const {
    switch (kernel) {
        case Kernel::Integer:
            return ui->StaticText4;
        case Kernel::Double:
            return ui->StaticText5;
        case Kernel::Real48:
            return ui->StaticText6;
    }
    return nullptr;
}

void TForm1::setCaption(Kernel kernel, const std::string& text) {
    captionLabel(kernel)->setText(QString::fromStdString(text));
}

std::string TForm1::caption(Kernel kernel) const {
    return captionLabel(kernel)->text().toStdString();
}

void TForm1::setButtonEnabled(Button button, bool enabled) {
    QPushButton* const buttons[] = {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4};
    buttons[static_cast<int>(button)]->setEnabled(enabled);
}

void TForm1::showProgress() {
    Form2->show();
}

void TForm1::hideProgress() {
    Form2->hide();
}

void TForm1::setProgress(int position) {
    Form2->setProgress(position);
}

void TForm1::processMessages() {
    QCoreApplication::processEvents();
    // The next kernel holds the thread: the progress window must be on the screen, with the
    // bar where it is now, before it starts.
    if (Form2->isVisible()) Form2->waitUntilPainted(kProgressPaintWait);
}

void TForm1::setBarLength(Kernel kernel, std::int64_t length) {
    chart_->setBarLength(kernel, kOwnPoint, length);
}

void TForm1::restartAsClick() {
    ui->BitBtn1->click();
}
