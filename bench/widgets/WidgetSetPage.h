#pragma once
// The gallery page of the custom widget set: one labelled example of every widget kind of
// libwidgets, grouped by family, in a scrolling page. User-interface thread; the page is a
// child of the given parent (or top-level without one) and owns everything on it.

class QWidget;

QWidget* makeWidgetSetPage(QWidget* parent);
