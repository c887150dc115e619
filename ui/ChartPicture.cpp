#include "ui/ChartPicture.h"

#include <QChartView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "ui/ComparisonChart.h"

namespace {

constexpr Kernel kAddingOrder[] = {Kernel::Real48, Kernel::Double, Kernel::Integer};

bool isSvg(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("не удалось записать рисунок «%1»: %2").arg(path, reason);
}

}  // namespace

bool isPictureName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

QString saveChartPicture(const ChartContent& content, const QString& path) {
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
    chart.showValues(QStringLiteral("Quorvel: ваш ЦП и эталон «%1»").arg(content.referenceName));
    // Drawing a hidden view first delivers its resize, which sizes the chart; the chart
    // then lays itself out when its posted layout request is handled.
    view.grab();
    QCoreApplication::sendPostedEvents();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(path, file.errorString());
    if (isSvg(path)) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(QSize(kPictureWidth, kPictureHeight));
        generator.setViewBox(QRect(0, 0, kPictureWidth, kPictureHeight));
        generator.setTitle(QStringLiteral("Quorvel"));
        generator.setResolution(96);  // a CSS pixel for each of the picture's
        QPainter painter(&generator);
        view.render(&painter);
    } else {
        QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
        image.fill(view.palette().button().color());
        {
            QPainter painter(&image);
            view.render(&painter);
        }
        if (!image.save(&file, "PNG")) return failure(path, file.errorString());
    }
    if (!file.commit()) return failure(path, file.errorString());
    return {};
}
