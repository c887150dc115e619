/*
 * Draws a saved benchmark result as a chart picture, and filters one Qt warning out of the message
 * stream. The command reads the result, turns the medians of its runs into whole bar lengths and
 * hands them, with the reference scores, to saveChartPicture. A failure to read or to write ends
 * in one line on stderr and the same exit status.
 */
#include "ui/ChartCommand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <QString>
#include <QtGlobal>

#include "common/FileRead.h"
#include "result/ResultJson.h"
#include "ui/ChartPicture.h"
#include "ui/CommandLine.h"

namespace {

QtMessageHandler qtHandler = nullptr;

void withoutRuntimeDirectoryNote(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler != nullptr) qtHandler(type, context, message);
}

// A bar is a whole score: a median halfway between two is rounded. The median of scores near
// 2^63 is 2^63 as a double, beyond the int64 that a bar holds, and is held at the largest.
std::int64_t barLength(double median) {
    // Infinity gives 0 as NaN does: tested first, it never reaches the cap below.
    if (!std::isfinite(median) || median <= 0) return 0;
    // Must precede llround, whose result is unspecified outside its range; 2.5 passes through and
    // becomes 3.
    if (median >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    return std::llround(median);
}

}  // namespace

void quietenMissingRuntimeDirectory() {
    // Call once: a second call would get the filter itself back as the previous handler, and it
    // would then call itself endlessly.
    qtHandler = qInstallMessageHandler(withoutRuntimeDirectoryNote);
}

int drawChartCommand(const std::string& resultPath, const std::string& picturePath) {
    Result result;
    try {
        result = readValidResultFile(resultPath);
    } catch (const ResultError& error) {
        std::fprintf(stderr, "%s\n", fileLine("quorvel", resultPath, error.what()).c_str());
        return kExitUnreadable;
    }

    ChartContent content;
    const RunsSummary summary = summarizeRuns(result);
    // One index serves all four arrays, so the summary, the reference and the chart must keep the
    // scores in the same order.
    for (std::size_t i = 0; i < content.own.size(); ++i) {
        content.own[i] = barLength(summary.scores[i].median);
        content.reference[i] = result.reference.scores[i];
    }
    content.referenceName = QString::fromStdString(result.reference.name);
    if (result.host && result.host->hostname)
        content.hostName = QString::fromStdString(*result.host->hostname);
    if (result.timestamp) content.timestamp = QString::fromStdString(*result.timestamp);
    content.runs = static_cast<int>(result.runs.size());
    const PictureSave save = saveChartPicture(content, QString::fromStdString(picturePath));
    if (!save.written) {
        std::fprintf(stderr, "quorvel: %s\n", save.failure.toUtf8().constData());
        return kExitUnreadable;
    }
    return kExitNormally;
}
