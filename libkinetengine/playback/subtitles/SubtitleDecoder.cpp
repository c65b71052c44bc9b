/*
 * Paints the text lines a player supplies for the moment onto a frame buffer as filled and
 * outlined glyph paths. The entry point flips the painter, fetches the record and passes each line
 * on with its row number; font size then follows from the painter's window and position from the
 * font's metrics. Nothing is kept between calls.
 */
#include "libkinetengine/playback/subtitles/SubtitleDecoder.h"

#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/playback/decode/SubtitleRecord.h"
#include "libkinetengine/playback/subtitles/ISubtitlePlayer.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

QFont SubtitleDecoder::subtitleFont(int windowHeight)
{
    QFont font("Arial");
    // Very small pictures would ask for a size of 0 points, which Qt refuses.
    font.setPointSize(qMax(1, int(0.05 * windowHeight)));
    font.setWeight(75);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

QPoint SubtitleDecoder::textOrigin(const QFont& font, QPaintDevice* device, const QString& text, int lineIndex,
                                   int offsetX, int marginY, int width, int height)
{
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const int lineHeight = metrics.height();
    // With height 720, no margin and 50-pixel rows, row 0 sits at 670, row 1 at 615 and row 2 at
    // 565: the 5-pixel gap is taken once, not per row.
    int y = marginY + height - (lineIndex + 1) * lineHeight;
    if (lineIndex >= 1)
        y -= 5;
    const int x = (width - textWidth) / 2 + offsetX;
    return QPoint(x, y);
}

void SubtitleDecoder::displayText(QPainter& painter, const QString& text, int lineIndex, int offsetX, int marginY,
                                  int width, int height)
{
    const QRect window = painter.window();
    // QRect's bottom is inclusive, hence the 1 added to get the height.
    const QFont font = subtitleFont(window.bottom() - window.top() + 1);
    const QPoint origin = textOrigin(font, painter.device(), text, lineIndex, offsetX, marginY, width, height);
    QPainterPath path;
    path.addText(0, 0, font, text);
    path.translate(origin);
    painter.fillPath(path, QBrush(Qt::white, Qt::SolidPattern));
    painter.strokePath(path, QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap,
                                  Qt::BevelJoin));
}

void SubtitleDecoder::decodeSubtitle(ISubtitlePlayer* player, GLFramebufferObject* target)
{
    if (!player || !target || !target->isValid()) {
        qWarning() << "SubtitleDecoder::decodeSubtitle: no player or frame-buffer";
        return;
    }
    QPainter painter(target);
    // Together the two calls map y to height - y, so y = 0 lands on the last row.
    painter.scale(1, -1);
    painter.translate(0, -painter.device()->height());
    SubtitleRecord record;
    if (player->isExternalSubtitle() && player->decodeSubtitleExternal(record)) {
        const int count = record.lines.size();
        const int width = player->width();
        const int height = player->height();
        for (int i = 0; i < count; ++i) {
            const SubtitleLine& line = record.lines.at(i);
            // Rows count from the bottom: of three lines the first gets row 2 and the last row 0,
            // which keeps reading order.
            displayText(painter, line.text, count - 1 - i, line.offsetX, line.marginY, width, height);
        }
    }
    painter.end();
}
