#pragma once
// One display offered for screen capture: its size (left and top 0), its id (the display's
// number in decimal, as stored in a screen-capture preset) and the name the user sees: the
// screen's name as the window system (and so the output setup) gives it, followed by
// " (WIDTHxHEIGHT)". Carried in QVariant values as "DisplayInfo".

#include <QMetaType>
#include <QRect>
#include <QString>

struct DisplayInfo {
    QRect geometry;
    QString id;
    QString name;
};

Q_DECLARE_METATYPE(DisplayInfo)
