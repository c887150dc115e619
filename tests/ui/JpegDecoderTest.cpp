/*
 * Compares the decoder with Qt's JPEG reader on two pictures from the resources, then feeds it
 * broken input and expects a null image each time. The broken input is either a short made-up byte
 * string or a cut or altered copy of the chip picture.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "ui/JpegDecoder.h"

namespace {

QByteArray resource(const char* path) {
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// The largest difference in any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    // The loops follow the size of a, so b must be at least as large.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}  // namespace

TEST(JpegDecoder, DecodesBothPicturesAsQtsOwnReaderDoes) {
    const std::pair<const char*, QSize> pictures[] = {{":/pictures/chip.jpg", QSize(128, 128)},
                                                      {":/pictures/team.jpg", QSize(176, 132)}};
    for (const auto& [path, size] : pictures) {
        const QByteArray data = resource(path);
        const QImage decoded = decodeJpeg(data);
        ASSERT_EQ(decoded.size(), size) << path;
        QImage reference;
        ASSERT_TRUE(reference.loadFromData(data, "JPG")) << path;
        // Decoders may round the inverse transform and the colour conversion differently, so a
        // channel may be off by up to 2 of 255.
        EXPECT_LE(largestDifference(decoded, reference), 2) << path;
    }
}

TEST(JpegDecoder, DamagedDataGivesANullImage) {
    const QByteArray good = resource(":/pictures/chip.jpg");
    QByteArray badFrame = good;
    const qsizetype frame = badFrame.indexOf("\xff\xc0");  // the frame header's precision
    ASSERT_GT(frame, 0);
    // The marker and the segment length take two bytes each, which puts the precision at offset 4.
    badFrame[frame + 4] = 3;
    QByteArray badScan = good;
    // Overwrites 50 bytes near the end and keeps the size. In scan data a plain FF byte must be
    // followed by a stuffed 00, so a run of FF cannot be read as coded pixels.
    badScan.replace(badScan.size() - 200, 50, QByteArray(50, '\xff'));

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a, or anything else that is no JPEG")},
        {"start marker only", QByteArray("\xff\xd8", 2)},
        {"cut in the header", good.left(100)},
        {"cut in the scan", good.left(good.size() / 2)},
        {"bad sample precision", badFrame},
        {"markers in the scan", badScan},
    };
    for (const auto& [what, data] : cases) EXPECT_TRUE(decodeJpeg(data).isNull()) << what;
}
