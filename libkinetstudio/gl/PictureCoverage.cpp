#include "libkinetstudio/gl/PictureCoverage.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KStudio {

namespace {

// Runs of clear pixels are passed over a block at a time with the C library's compare, which
// costs a fraction of a loop over single words where the build does not optimise (the
// sanitizer's); the block that holds a drawn pixel is then looked through word by word.
constexpr int kClearBlock = 256;
const quint32 kClearWords[kClearBlock] = {};

// The first of count words that is not zero; count when none is.
int firstDrawn(const quint32* words, int count)
{
    int x = 0;
    while (x + kClearBlock <= count && std::memcmp(words + x, kClearWords, sizeof kClearWords) == 0)
        x += kClearBlock;
    while (x < count && !words[x])
        ++x;
    return x;
}

// The last of count words that is not zero; -1 when none is.
int lastDrawn(const quint32* words, int count)
{
    int end = count;
    while (end >= kClearBlock && std::memcmp(words + end - kClearBlock, kClearWords, sizeof kClearWords) == 0)
        end -= kClearBlock;
    while (end > 0 && !words[end - 1])
        --end;
    return end - 1;
}

// A block of words of a vector's width and more: a picture opaque all over is looked through
// that many words a step (see opaqueAllOver).
constexpr int kOpaqueBlock = 64;

} // namespace

// Each side is looked for from the edge in, so that a picture drawn up to its edges costs a few
// reads and one clear but for a small part one pass.
QRect drawnPart(const void* pixels, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    const auto* words = static_cast<const quint32*>(pixels);
    const auto row = [&](int y) { return words + qint64(y) * w; };
    const auto rowDrawn = [&](int y) { return firstDrawn(row(y), w) < w; };
    int top = 0;
    while (top < h && !rowDrawn(top))
        ++top;
    if (top == h)
        return QRect();
    int bottom = h - 1;
    while (bottom > top && !rowDrawn(bottom))
        --bottom;
    int left = w - 1;
    int right = 0;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const quint32* line = row(y);
        left = std::min(left, firstDrawn(line, left));
        const int last = lastDrawn(line + right + 1, w - right - 1);
        if (last >= 0)
            right += 1 + last;
    }
    return QRect(QPoint(std::min(left, right), top), QPoint(right, bottom));
}

// The rows follow one another with no gap, so the picture is looked through as one run of words,
// a block of a fixed count at a time: the compiler keeps a block's loop to vector words (four
// times as fast as one word a step), and a picture with a clear pixel early (a title over
// nothing) is left at once.
bool opaqueAllOver(const void* pixels, const QSize& size)
{
    if (size.isEmpty())
        return false;
    const auto* words = static_cast<const quint32*>(pixels);
    const qint64 count = qint64(size.width()) * size.height();
    // The alpha byte of RGBA in memory, as a word of this machine reads it.
    const quint32 alpha = qFromLittleEndian<quint32>(0xff000000u);
    qint64 i = 0;
    for (; i + kOpaqueBlock <= count; i += kOpaqueBlock) {
        quint32 all = alpha;
        for (int k = 0; k < kOpaqueBlock; ++k)
            all &= words[i + k];
        if (all != alpha)
            return false;
    }
    quint32 all = alpha;
    for (; i < count; ++i)
        all &= words[i];
    return all == alpha;
}

} // namespace KStudio
