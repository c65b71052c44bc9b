#pragma once
// What a subtitle decode gives: bitmap rectangles and text lines, appended to by each decode.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVector>

struct SubtitleImage {
    QRect rect;        // x, y, x + w - 1, y + h - 1 of the rectangle
    QByteArray pixels; // w x h 32-bit palette colours, row after row without padding
};

struct SubtitleLine {
    QString text;
    int offsetX = 0; // pixels: MarginL - MarginR of an ASS event, otherwise 0
    int marginY = 0; // pixels: MarginV of an ASS event, otherwise 0
};

struct SubtitleRecord {
    int type = 0; // FFmpeg's rectangle type of the last rectangle: 1 bitmap, 2 text, 3 ASS
    QVector<SubtitleImage> images;
    QVector<SubtitleLine> lines;
};

namespace SubtitleText {

// One ASS event line as FFmpeg's decoders write it ("ReadOrder,Layer,Style,Name,MarginL,
// MarginR,MarginV,Effect,Text"): its text lines ("\N" and "\n" break lines, override blocks
// in braces are dropped) with the event's margins. False when the line has too few fields.
bool parseAssEvent(const QString& event, QVector<SubtitleLine>& lines);

} // namespace SubtitleText
