#pragma once
// Shared helpers: fitting a picture into a rectangle, frame byte sizes by pixel format, text
// widths, a safe recursive copy, a word-overlap score and a kernel-source-to-C-string converter.
// No state: every function may run on any thread, except maxTextLength (font metrics, GUI
// thread).

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class Utility {
public:
    Utility() = delete;

    // width / height; 0 for a size without height.
    static double aspectRatio(const QSize& size);

    // The largest rectangle of the source's aspect ratio centred in the target (inclusive
    // corners), with even width and height. An empty source or target gives an empty rectangle.
    static QRect calculateDimensions(const QRect& target, const QSize& source);

    // The source size when it fits the bounds (never enlarged), else the fitted size.
    static QSize calculateSize(const QSize& bounds, const QSize& source);

    // Width in pixels of the widest text; 0 for an empty list.
    static int maxTextLength(const QFont& font, const QStringList& texts);

    // Bytes of one frame of an EnumType::ColorSpace value; 0 for formats this table does not
    // size, for negative sides and for sizes beyond the int range.
    static int calculateBufferSize(int width, int height, int pixelFormat);

    // Copies a file or a folder tree. A file is written beside its destination as
    // "<destination>.part" and renamed over it, so a failed copy leaves the old file intact.
    // Symbolic links are skipped (true); a missing source does nothing and gives true. False when
    // a folder cannot be made, a file cannot be copied, or the destination lies inside the
    // source.
    static bool copyRecursively(const QString& source, const QString& destination);

    // 0 when every word of `words` occurs in `text`, 100 when none does; 100 when `words` has
    // no words at all.
    static double compareScoreString(const QString& text, const QString& words);

    // Writes the input text file as a C string constant named `name` into outputPath, with
    // quotes and backslashes of the text escaped. False when either file cannot be opened.
    static bool ConvertCLFileToArray(const char* name, const char* outputPath, const char* inputPath);
};
