#pragma once

#include <array>
#include <cstdint>

#include <QString>

// The comparison chart drawn apart from any window, as a picture to keep or share: 800 × 480
// pixels, each bar's value beside it, the reference named in the title, below it where and
// when your bars were measured, and a legend of the three scores. A PNG, or an SVG of the
// same size in pixels through Qt SVG.

inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 480;

struct ChartContent {
    std::array<std::int64_t, 3> own{}, reference{};  // Series1, Series2, Series3
    QString referenceName;
    // For the subtitle, each left out when not known.
    QString hostName{};
    QString timestamp{};  // when the run started: RFC 3339 in UTC, as a result holds it
    int runs{};           // how many runs your bars stand for; 0 when not known
};

// Whether the file name ends in ".png" or ".svg", in any case: the picture's format.
bool isPictureName(const QString& path);

// What became of a picture to save: written, or nothing written and why.
struct PictureSave {
    bool written = true;
    QString failure{};  // where not written: "не удалось записать рисунок «PATH»: REASON"

    static PictureSave failed(const QString& path, const QString& reason) {
        return {false, QStringLiteral("не удалось записать рисунок «%1»: %2").arg(path, reason)};
    }
};

// Writes the picture whole or not at all (through a temporary file beside it, renamed over
// path), and only over a regular file: a symbolic link, a device or a FIFO at path is refused
// and left as it is.
PictureSave saveChartPicture(const ChartContent& content, const QString& path);
