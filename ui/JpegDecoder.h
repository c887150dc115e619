#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a whole JPEG file with libjpeg-turbo. Anything libjpeg finds wrong, an error or a
// warning about damaged or missing data, gives a null image: a damaged picture is left out,
// never shown half grey, and never ends the program.
QImage decodeJpeg(const QByteArray& data);
