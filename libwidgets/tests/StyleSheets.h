#pragma once
// Reference sheets of the dark style, one per style area (primitive elements, control elements,
// complex controls): every element in its main states, painted through the QStyle API into an
// image with the pinned font and the dark palette. The golden-picture test compares them with
// the pictures kept beside the tests.

#include <QImage>
#include <QString>
#include <QStyle>

namespace styletest {

QImage primitivesSheet(const QStyle& style);
QImage controlsSheet(const QStyle& style);
QImage complexSheet(const QStyle& style);

} // namespace styletest
