#include "ui/ChartCommand.h"

#include <cmath>
#include <cstdio>

#include "result/ResultJson.h"
#include "ui/ChartPicture.h"
#include "ui/CommandLine.h"

int drawChartCommand(const std::string& resultPath, const std::string& picturePath) {
    Result result;
    try {
        result = readResultFile(resultPath);
    } catch (const ResultError& error) {
        std::fprintf(stderr, "quorvel: %s: %s\n", resultPath.c_str(), error.what());
        return kExitUnreadable;
    }

    ChartContent content;
    const RunsSummary summary = summarizeRuns(result);
    for (std::size_t i = 0; i < content.own.size(); ++i) {
        content.own[i] = std::llround(summary.scores[i].median);
        content.reference[i] = result.reference.scores[i];
    }
    content.referenceName = QString::fromStdString(result.reference.name);
    const QString failure = saveChartPicture(content, QString::fromStdString(picturePath));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "quorvel: %s\n", failure.toUtf8().constData());
        return kExitUnreadable;
    }
    return kExitNormally;
}
