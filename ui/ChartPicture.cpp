#include "ui/ChartPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QChartView>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QSvgGenerator>

#include <string>

#include "common/AtomicFile.h"
#include "common/Timestamp.h"
#include "ui/ComparisonChart.h"

namespace {

constexpr Kernel kAddingOrder[] = {Kernel::Real48, Kernel::Double, Kernel::Integer};

bool isSvg(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

// "узел HOST, 2026-12-24 12:14:08 UTC, прогонов: 3", as compare describes a result.
QString subtitle(const ChartContent& content) {
    QStringList parts;
    if (!content.hostName.isEmpty()) parts << QStringLiteral("узел %1").arg(content.hostName);
    if (!content.timestamp.isEmpty())
        parts << QString::fromStdString(readableTimestamp(content.timestamp.toStdString()));
    if (content.runs > 0) parts << QStringLiteral("прогонов: %1").arg(content.runs);
    return parts.join(QStringLiteral(", "));
}

// Qt 6.4's generator gives an SVG's size in millimetres, which a browser or a viewer turns
// into another number of pixels than the picture was drawn at: the size goes in as pixels
// here instead, beside the view box that the generator writes.
void sizeSvgInPixels(QByteArray& svg) {
    const qsizetype at = svg.indexOf("<svg");
    if (at < 0) return;
    svg.insert(at + 4, QStringLiteral(" width=\"%1\" height=\"%2\"")
                           .arg(kPictureWidth)
                           .arg(kPictureHeight)
                           .toLatin1());
}

}  // namespace

bool isPictureName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

PictureSave saveChartPicture(const ChartContent& content, const QString& path) {
    // A view of its own, never shown, so that the window's chart stays as it is.
    QChartView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kPictureWidth, kPictureHeight);
    ComparisonChart chart(view);
    for (Kernel kernel : kAddingOrder)
        chart.addPoint(kernel, content.own[kernelIndex(kernel)], 2, QStringLiteral("Ваш ЦП "));
    for (Kernel kernel : kAddingOrder)
        chart.addPoint(kernel, content.reference[kernelIndex(kernel)], 1,
                       QStringLiteral("Эталон "));
    chart.showValues(QStringLiteral("Quorvel: ваш ЦП и эталон «%1»").arg(content.referenceName),
                     subtitle(content));
    // Drawing a hidden view first delivers its resize, which sizes the chart; the chart
    // then lays itself out when its posted layout request is handled.
    view.grab();
    QCoreApplication::sendPostedEvents();

    // Drawn into memory, then written as the console writes --output: beside the file and
    // renamed over it, a link or a device at the name refused (QSaveFile would write through
    // a link to its target, and turn a FIFO or a device into a file).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (isSvg(path)) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setViewBox(QRect(0, 0, kPictureWidth, kPictureHeight));
        generator.setTitle(QStringLiteral("Quorvel"));
        generator.setResolution(96);  // a CSS pixel for each of the picture's
        {
            QPainter painter(&generator);
            // Into the picture's rectangle, named: without one, render() fills the device, and
            // a generator given no size (which it would write in millimetres) measures -1 × -1,
            // which drew the chart mirrored at -1/480 of its size, off the canvas.
            view.render(&painter, QRectF(0, 0, kPictureWidth, kPictureHeight));
        }
        sizeSvgInPixels(bytes);
    } else {
        QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
        image.fill(view.palette().button().color());
        {
            QPainter painter(&image);
            view.render(&painter);
        }
        if (!image.save(&buffer, "PNG"))
            return PictureSave::failed(path, QStringLiteral("не удалось сжать PNG"));
    }
    const QByteArray name = QFile::encodeName(path);
    const FileOutcome write =
        writeFileAtomically(std::string(name.constData(), static_cast<std::size_t>(name.size())),
                            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!write.done()) return PictureSave::failed(path, QString::fromStdString(write.reason()));
    return {};
}
