#pragma once

#include <QString>

// Expects the SVG, as Qt SVG and as librsvg (rsvg-convert; the desktops' image viewers and
// thumbnails draw an SVG through it) draw it at its own size, to show what the PNG of the same
// chart shows: the same background, the six bars ending where they end, and the rows of text
// (title, subtitle, category labels, each bar's value, legend) at the same heights, each within 2
// pixels, which the renderers' different antialiasing stays inside.
void expectSvgShowsThePng(const QString& svgPath, const QString& pngPath);
