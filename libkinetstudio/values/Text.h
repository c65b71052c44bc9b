#pragma once
// Formatted text of a text object: lines of characters, each character with its own font,
// fill, stroke, rotation and spacing.

#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QVector3D>

namespace KStudio {

struct Text {
    struct CharFormat {
        bool operator==(const CharFormat& other) const;
        bool operator!=(const CharFormat& other) const { return !(*this == other); }

        QString text;
        QFont font;
        FillStyle fill;
        StrokeStyle stroke;
        QVector3D rotation; // degrees about x, y and z
        double letterSpacing = 0; // pixels after the advance
        double baselineShift = 0; // pixels
    };

    struct Line {
        bool operator==(const Line& other) const;
        bool operator!=(const Line& other) const { return !(*this == other); }

        double leading = 0; // pixels after the line
        int alignment = 0; // Qt alignment flags: 132 centred, 2 right, others left
        QList<CharFormat> formats;
    };

    // Lists sharing their data are equal; otherwise line by line (a NaN never matches).
    bool operator==(const Text& other) const;
    bool operator!=(const Text& other) const { return !(*this == other); }

    QList<Line> lines;
};

// Font sizes and stroke widths are stored relative to the canvas width.
QDataStream& operator<<(QDataStream& stream, const Text::CharFormat& format);
QDataStream& operator>>(QDataStream& stream, Text::CharFormat& format);
QDataStream& operator<<(QDataStream& stream, const Text& text);
QDataStream& operator>>(QDataStream& stream, Text& text);

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::Text)
