#pragma once
// The shape of a Text object: lines of characters, each character with its own font, fill,
// stroke, rotation, kerning and baseline shift. Its content side numbers cursor positions (a line
// of n characters has n + 1, numbered on through all lines) and edits the lines, closing every
// change with a refreshed layout and a notice to its listener; its layout side holds one glyph
// outline and advance per character at 72 dpi (taken from the shared glyph cache), places every
// cursor position, and builds the outline, size and bounding box. Every content metric is taken
// at 72 dpi, as the glyphs are. User-interface thread only.

#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/shapes/TextRange.h"

#include <QPainterPath>
#include <QPair>
#include <QVector>

namespace KStudio {

class ITextShapeNotify;
class PathShape;

struct CharOutline {
    Text::CharFormat format;
    QPainterPath outline;
};

class TextShape : public BaseShape {
public:
    enum TextAnchor { AnchorStart = 0, AnchorMiddle = 1, AnchorEnd = 2 };

    TextShape();
    ~TextShape() override;

    void paint(QPainter& painter) override;
    QSizeF size() const override;
    void setSize(const QSizeF& size) override;
    QRectF boundingRect() const override;
    void shapeChanged(ChangeType type, BaseShape* shape) override;
    QPainterPath outline() const override;

    // Content.
    QPair<int, int> indexOfChar(int position) const;
    int maxCursorLength() const;
    QString plainText() const;
    const QList<TextRange>& text() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    TextRange textRangeAt(int position) const;
    QFont fontAt(int position) const;
    QFont defaultFont() const;
    FillStyle fill() const;
    StrokeStyle stroke() const;
    void setPlainText(int position, const QString& text);
    void insertText(int position, const QList<Text::CharFormat>& formats);
    void insertText(int position, const Text::CharFormat& format);
    void insertText(int position, const QList<TextRange>& ranges);
    void insertText(int position, const TextRange& range);
    void insertText(int position, const Text& text);
    QList<TextRange> removeText(int position, int count);
    void removeIndex(int index);
    QList<TextRange> copyText(int position, int count) const;
    void clear();
    void beginTextUpdate();
    void finishTextUpdate();
    ITextShapeNotify* textShapeNotify() const { return m_notify; }
    void setTextShapeNotify(ITextShapeNotify* notify) { m_notify = notify; }
    TextAnchor textAnchor() const { return m_textAnchor; }
    void setTextAnchor(TextAnchor) {}

    // Layout.
    void cacheGlyphOutlines();
    QVector<QPointF> calculateAbstractCharacterPositions();
    void createOutline();
    void updateSizeAndPosition(bool global);
    QRectF nullBoundBox() const;
    QList<CharOutline> outlines() const;
    const QList<QPainterPath>& charOutlines() const { return m_charOutlines; }
    const QVector<QPointF>& charPositions() const { return m_charPositions; }
    QPointF charPositionAt(int position) const;
    qreal charAngleAt(int position) const;
    QRectF charExtentsAt(int position) const;
    qreal baselineOffset() const;

    // Text on a path (the layout stays straight; the start offset places the tool's handle).
    bool putOnPath(PathShape* path);
    bool putOnPath(const QPainterPath& path);
    void removeFromPath();
    bool isOnPath() const;
    int layout() const;
    QPainterPath baseline() const { return m_baseline; }
    PathShape* baselineShape() const { return m_baselineShape; }
    void setStartOffset(qreal offset);
    qreal startOffset() const { return m_startOffset; }

private:
    // The line and character a position inserts at; the line is -1 when there is none.
    QPair<int, int> insertionPoint(int position) const;
    QTransform glyphTransform(const QPointF& position, const Text::CharFormat& format) const;
    static void addGlyph(QPainterPath& outline, const QTransform& place, const QPainterPath& glyph);
    QList<TextRange> walkPieces(QList<TextRange>& lines, int position, int count, QList<int>* touched) const;

    QList<TextRange> m_ranges;
    PostscriptPaintDevice m_paintDevice;
    PathShape* m_baselineShape = nullptr;
    QList<QPainterPath> m_charOutlines;
    QVector<qreal> m_charAdvances; // untruncated, one per character, beside the outlines
    qreal m_startOffset = 0.0;
    QPointF m_outlineOrigin;
    QPainterPath m_outline;
    int m_outlineElements = 0; // of the glyphs in the last outline built
    QPainterPath m_baseline;
    TextAnchor m_textAnchor = AnchorStart;
    QVector<QPointF> m_charPositions;
    int m_textUpdate = 0;
    ITextShapeNotify* m_notify = nullptr;
};

} // namespace KStudio
