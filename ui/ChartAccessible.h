#pragma once

class QChartView;

// Chart views for a screen reader. Qt gives a chart view no accessible interface of its own,
// so a screen reader finds an unnamed filler there; this one has the role of a chart and a
// child for each bar, top to bottom as the chart draws them, named by its row ("Ваш ЦП ",
// "Эталон ") and its set's label and carrying its length as its value. The chart's name and
// description are the view's accessible name and description. Installed before the first
// window is made, so that no view keeps Qt's interface from an earlier query.
void installChartAccessibility();

// Lets the view take the focus by Tab and by click, frames it with a dotted line while it has
// the focus, and opens its context menu on the Menu key and on Shift+F10, as the mouse's right
// button does.
void makeChartKeyboardReachable(QChartView& view);
