/*
 * Static helpers that share no state beyond a log-once flag and one fixed pattern. calculateSize()
 * hands over to calculateDimensions() when the source exceeds its bounds. The recursive copy walks
 * the source tree depth first, resolves both paths at each folder to refuse a copy into itself,
 * and gives each file to a helper that copies and then renames. The frame size table, the word
 * score and the text-to-C converter stand alone.
 */
#include "libcommon/util/Utility.h"

#include "libcommon/constants/SharedConstants.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

double Utility::aspectRatio(const QSize& size)
{
    if (size.height() == 0)
        return 0.0;
    return static_cast<double>(size.width()) / static_cast<double>(size.height());
}

QRect Utility::calculateDimensions(const QRect& target, const QSize& source)
{
    const int W = target.width();
    const int H = target.height();
    if (source.width() <= 0 || source.height() <= 0 || W <= 0 || H <= 0) {
        // Called per frame by its users: say it once rather than at frame rate.
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            qWarning("Utility::calculateDimensions: cannot fit a %dx%d picture into %dx%d",
                     source.width(), source.height(), W, H);
        return QRect();
    }

    const double sourceRatio = static_cast<double>(source.width()) / source.height();
    const double targetRatio = static_cast<double>(W) / H;
    int w;
    int h;
    // The side that touches the target first is taken whole and the other is scaled and cut. For
    // 1920x1080 in 1000x1000 the source is wider, so w = 1000 and h = 562 (from 562.5), placed 219
    // below the top edge.
    if (sourceRatio > targetRatio) {
        w = W;
        h = static_cast<int>(static_cast<float>(source.height())
                             * (static_cast<float>(W) / static_cast<float>(source.width())));
    } else {
        h = H;
        w = static_cast<int>(static_cast<float>(source.width())
                             * (static_cast<float>(H) / static_cast<float>(source.height())));
    }
    // Even sides for the chroma-subsampled formats, even if that overshoots the target by one.
    if (w % 2 != 0)
        ++w;
    if (h % 2 != 0)
        ++h;
    // Integer division cuts toward zero, so when rounding to even overshoots by one, (W - w) / 2
    // is -1 / 2 = 0: the rectangle still starts at the target's edge and the extra column lies on
    // the right.
    const int left = target.left() + (W - w) / 2;
    const int top = target.top() + (H - h) / 2;
    return QRect(left, top, w, h);
}

// One side over its bound is enough to cause scaling: 1920x1080 in 1280x1280 becomes 1280x720,
// while 640x480 is returned as it is. Since fitting rounds up to even sides, odd bounds can be
// exceeded by one.
QSize Utility::calculateSize(const QSize& bounds, const QSize& source)
{
    if (bounds.width() >= source.width() && bounds.height() >= source.height())
        return source;
    return calculateDimensions(QRect(0, 0, bounds.width(), bounds.height()), source).size();
}

int Utility::maxTextLength(const QFont& font, const QStringList& texts)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest;
}

int Utility::calculateBufferSize(int width, int height, int pixelFormat)
{
    // Bytes per pixel are held as a fraction so that the 4:2:0 formats, at one and a half bytes,
    // stay in integers. The other formats leave the denominator at 1.
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    switch (pixelFormat) {
    case EnumType::YUV420P:
    case EnumType::YV12:
    case EnumType::NV12:
        numerator = 3;
        denominator = 2;
        break;
    case EnumType::YUV422P:
    case EnumType::UYVY:
    case EnumType::YUYV:
        numerator = 2;
        break;
    case EnumType::UYVA:
    case EnumType::RGB24:
        numerator = 3;
        break;
    case EnumType::RGB32:
    case EnumType::ARGB:
    case EnumType::BGRA:
    case EnumType::BGRX:
    case EnumType::RGBA:
    case EnumType::RGBX:
        numerator = 4;
        break;
    default:
        return 0;
    }
    if (width < 0 || height < 0) {
        qWarning("Utility::calculateBufferSize: invalid frame size %dx%d", width, height);
        return 0;
    }
    // Multiplied before dividing, so that no half byte is lost early: 1920x1080 in 4:2:0 is
    // 2073600 * 3 / 2 = 3110400. The 64-bit product lets the next test see sizes beyond int, such
    // as 32768x16384 at 4 bytes, which is one past the maximum.
    const std::int64_t bytes = std::int64_t(width) * height * numerator / denominator;
    if (bytes > std::numeric_limits<int>::max()) {
        qWarning("Utility::calculateBufferSize: frame %dx%d is too large", width, height);
        return 0;
    }
    return static_cast<int>(bytes);
}

namespace {

// The canonical form of a path that may not exist yet: its deepest existing ancestor resolved
// (symbolic links included) with the missing components appended.
QString resolvedPath(const QString& path)
{
    // If /data/a exists but b does not, /data/a/b/c is cut back to /data/a with b and c collected
    // in order, then /data/a is resolved and both are appended.
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo::exists(current)) {
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        // No parent is left to cut back to, so the walk ends at the root; cutting further would
        // leave an empty path.
        if (slash <= 0) {
            missing.prepend(current.mid(slash + 1));
            current = QStringLiteral("/");
            break;
        }
        missing.prepend(current.mid(slash + 1));
        current = current.left(slash);
    }
    QString base = QFileInfo(current).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, for example one removed since
    // the loop tested it.
    if (base.isEmpty())
        base = current;
    for (const QString& part : missing)
        base = QDir::cleanPath(base + QLatin1Char('/') + part);
    return base;
}

bool isSameOrInside(const QString& inner, const QString& outer)
{
    if (inner == outer)
        return true;
    // The closing slash makes the match end at a whole component: /a/bc is not inside /a/b. The
    // root already ends in one and must not get a second. Both paths have to be in resolved form.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

bool copyFileReplacing(const QString& source, const QString& destination)
{
    const QString part = destination + QStringLiteral(".part");
    // QFile::copy() does not overwrite, so a leftover from an earlier run has to go first.
    // exists() follows links and is false for a dangling one, hence the separate link test.
    if (QFileInfo::exists(part) || QFileInfo(part).isSymLink())
        QFile::remove(part);
    if (!QFile::copy(source, part)) {
        qDebug() << "QFile::copy = false";
        qCritical() << "copyRecursively: cannot copy" << source << "to" << part;
        QFile::remove(part);
        return false;
    }
    // rename(2) replaces the old file in one step; the old file stays until the copy is complete.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(destination).constData())
        != 0) {
        qCritical() << "copyRecursively: cannot replace" << destination;
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

bool Utility::copyRecursively(const QString& source, const QString& destination)
{
    qDebug() << "src" << source;
    qDebug() << "dst" << destination;

    const QFileInfo sourceInfo(source);
    // Tested before isDir(), which follows links: a link to a parent folder would otherwise make
    // the recursion run in circles.
    if (sourceInfo.isSymLink())
        return true;

    if (sourceInfo.isDir()) {
        // Resolved forms are compared so that a link or a relative path cannot hide that the
        // destination lies in the source, where the walk would keep meeting the folders it has
        // just made. Equal folders are refused too.
        const QString sourceCanonical = sourceInfo.canonicalFilePath();
        if (isSameOrInside(resolvedPath(destination), sourceCanonical)) {
            qCritical() << "copyRecursively: destination" << destination << "lies inside the source"
                        << source;
            return false;
        }
        const QFileInfo destinationInfo(destination);
        // An existing folder is merged into, and files of its own that the source lacks stay.
        // mkdir() makes one level, so the parent of the top destination must already exist.
        if (!destinationInfo.isDir()) {
            QDir parent = destinationInfo.absoluteDir();
            if (!parent.mkdir(destinationInfo.fileName())) {
                qCritical() << "copyRecursively: cannot create the folder" << destination;
                return false;
            }
        }
        // Hidden brings in the dot files. Without NoDotAndDotDot the recursion would enter the
        // folder itself and its parent.
        const QFileInfoList entries = QDir(source).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // The first failure ends the whole copy; what was copied before it stays in place.
            if (!copyRecursively(source + QLatin1Char('/') + name,
                                 destination + QLatin1Char('/') + name)) {
                qDebug() << "faild copyRecursively...";
                return false;
            }
        }
        return true;
    }

    if (sourceInfo.exists())
        return copyFileReplacing(source, destination);

    // Counts as success, so an entry that vanishes between the listing and its own copy does not
    // stop the rest of the tree.
    qCritical() << "copyRecursively: the source" << source << "does not exist; nothing copied";
    return true;
}

double Utility::compareScoreString(const QString& text, const QString& words)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList textWords = text.split(whiteSpace, Qt::SkipEmptyParts);
    const QStringList wanted = words.split(whiteSpace, Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return 100.0;
    // The score is a distance, by whole words and case-sensitive: text "red green blue" with words
    // "red blue black" finds 2 of 3 and gives about 33.3. A word repeated in `words` counts each
    // time.
    const QSet<QString> known(textWords.begin(), textWords.end());
    int count = 0;
    for (const QString& word : wanted)
        if (known.contains(word))
            ++count;
    return (1.0 - static_cast<double>(count) / wanted.size()) * 100.0;
}

namespace {

std::string escapedForCString(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out.push_back('\\');
        out.push_back(*c);
    }
    return out;
}

} // namespace

// Null arguments and a failed close of the output also give false.
bool Utility::ConvertCLFileToArray(const char* name, const char* outputPath, const char* inputPath)
{
    if (!name || !outputPath || !inputPath) {
        qWarning("Utility::ConvertCLFileToArray: missing name or path");
        return false;
    }
    FILE* input = std::fopen(inputPath, "r");
    if (!input) {
        qWarning("Utility::ConvertCLFileToArray: cannot open %s", inputPath);
        return false;
    }
    FILE* output = std::fopen(outputPath, "w");
    if (!output) {
        qWarning("Utility::ConvertCLFileToArray: cannot create %s", outputPath);
        std::fclose(input);
        return false;
    }

    // The size is taken up front because the loop recognises the last line by its read position,
    // and that line alone closes the constant with a semicolon.
    std::fseek(input, 0, SEEK_END);
    const long size = std::ftell(input);
    std::rewind(input);

    // Each input line becomes a string literal of its own, which C joins with its neighbours; the
    // trailing backslash continues the source line.
    std::fprintf(output, "static const char *%s = \"\\n\" \\\n", name);

    // A line longer than the buffer arrives in pieces, each written as a line of its own.
    std::vector<char> buffer(1024 * 1024);
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), input)) {
        std::size_t length = std::char_traits<char>::length(buffer.data());
        // Both line-end characters go, so a file with CR LF endings gives the same constant as one
        // with LF.
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = '\0';
        const std::string line = escapedForCString(buffer.data());
        if (std::ftell(input) >= size)
            std::fprintf(output, "\"%s\\n\";\n", line.c_str());
        else if (!line.empty())
            std::fprintf(output, "\"%s \\n\" \\\n", line.c_str());
        else
            std::fputs("\" \\n\" \\\n", output);
    }

    std::fclose(input);
    // fclose() writes out what is still buffered, so a full disk may show up only in its result.
    const bool written = std::fclose(output) == 0;
    if (!written)
        qWarning("Utility::ConvertCLFileToArray: writing %s failed", outputPath);
    return written;
}
