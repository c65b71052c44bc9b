/*
 * Tries ever shorter texts until one fits the width: all sentences, then fewer whole ones, then
 * the first words of the first sentence, and at last a fixed hint.
 */
#include "app/window/StatusLine.h"

namespace {
QString withoutFullStop(QString text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
} // namespace

QString StatusLine::fitted(const QStringList& sentences, const QFontMetrics& metrics, int width)
{
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const QString all = sentences.join(QLatin1Char(' '));
    if (sentences.isEmpty() || fits(all))
        return all;
    const int count = sentences.size();
    // the first sentences whole, and how many more
    for (int shown = count - 1; shown >= 1; --shown) {
        // The full stop goes because the ending starts with a comma: two of the three sentences
        // "A. B. C." give "A. B, and 1 more; …".
        const QString text = withoutFullStop(sentences.mid(0, shown).join(QLatin1Char(' ')))
                             + tr(", and %1 more; see the button's tip.").arg(count - shown);
        if (fits(text))
            return text;
    }
    // not even the first one: its words that fit
    const QString tail = count > 1 ? tr("…, and %1 more; see the button's tip.").arg(count - 1)
                                   : tr("… (see the button's tip)");
    QStringList words = withoutFullStop(sentences.first()).split(QLatin1Char(' '));
    // The last try keeps one word, so a first sentence of a single word goes straight to the hint.
    while (words.size() > 1) {
        words.removeLast();
        const QString text = words.join(QLatin1Char(' ')) + tail;
        if (fits(text))
            return text;
    }
    return tr("See the button's tip.");
}
