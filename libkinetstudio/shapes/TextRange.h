#pragma once
// One line of a text shape: its characters, each with its own format, the extra distance to the
// next line and the horizontal alignment (a Qt::Alignment value: 1 left, 2 right, 132 centred).

#include "libkinetstudio/values/Text.h"

#include <QList>
#include <QString>

namespace KStudio {

class TextRange {
public:
    TextRange() = default;
    explicit TextRange(const QList<Text::CharFormat>& formats) : m_formats(formats) {}

    static Text::CharFormat makeFormat(const QString& text, const QFont& font, const FillStyle& fill,
                                       const StrokeStyle& stroke, const QVector3D& rotation, double kerning,
                                       double baseline);

    QString text() const;
    // At index 0 or less in front, at or past the end appended.
    void insertText(int index, const QList<Text::CharFormat>& formats);
    // The formats from index on, count of them (-1: to the end); with count above 0 they leave
    // this line.
    TextRange extract(int index, int count);
    double leading() const { return m_leading; }
    void setLeading(double leading) { m_leading = leading; }
    double alignment() const { return m_alignment; }
    void setAlignment(double alignment) { m_alignment = alignment; }
    const QList<Text::CharFormat>& formats() const { return m_formats; }
    // index clamped into the line; the line must have formats.
    const Text::CharFormat& format(int index) const;
    int count() const { return m_formats.size(); }

    qreal xOffset() const { return 0.0; }
    // The line's height at 72 dpi from its largest font; 100 for an empty line.
    qreal yOffset() const;
    qreal totalTextWidh() const;

private:
    double m_leading = 0.0;
    double m_alignment = 1.0;
    QList<Text::CharFormat> m_formats;
};

} // namespace KStudio
