#pragma once
// Draws a player's external subtitle lines into a frame-buffer with Qt's painter: white text
// with a thin black outline, centred near the bottom of the picture, one row per line. The
// frame-buffer's rows run bottom-up like every engine picture, so the painter is flipped.
// Bitmap subtitles are not drawn. Nothing in the engine calls it yet: subtitle files are
// found and parsed, but not drawn into the picture.

#include <QFont>
#include <QPoint>
#include <QString>

class GLFramebufferObject;
class ISubtitlePlayer;
class QPainter;
class QPaintDevice;

class SubtitleDecoder {
public:
    SubtitleDecoder() = default;
    ~SubtitleDecoder() = default;

    // Draws the lines the player shows now into target (its GL context current). Without a
    // player or target nothing is drawn (logged).
    void decodeSubtitle(ISubtitlePlayer* player, GLFramebufferObject* target);
    // Draws one line; lineIndex counts from the bottom line (0) upwards; width and height are
    // the picture's size.
    void displayText(QPainter& painter, const QString& text, int lineIndex, int offsetX, int marginY, int width,
                     int height);
    void renderText(const QString&, const int&, const int&, const int&) {}

    // The subtitle font for a painter window windowHeight pixels high: bold, outlined glyphs,
    // 5 % of the height in points (at least 1 point).
    static QFont subtitleFont(int windowHeight);
    // Baseline start of a line drawn in font on device (see displayText).
    static QPoint textOrigin(const QFont& font, QPaintDevice* device, const QString& text, int lineIndex, int offsetX,
                             int marginY, int width, int height);
};
