#include "libcommon/presets/RecordingFileName.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace {

const char* const Context = "RecordingFileName";

// The longest name most Linux file systems accept, in bytes.
constexpr int MaxNameBytes = 255;

QString truncateToBytes(const QString& text, int maxBytes)
{
    QString result = text;
    while (!result.isEmpty() && result.toUtf8().size() > maxBytes)
        result.chop(result.at(result.size() - 1).isLowSurrogate() && result.size() > 1 ? 2 : 1);
    return result;
}

} // namespace

QString RecordingFileName::sanitize(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || control)
            result += QLatin1Char('_');
        else
            result += c;
    }
    for (int i = 0; i < result.size() && result.at(i) == QLatin1Char('.'); ++i)
        result[i] = QLatin1Char('_');
    return result;
}

QString RecordingFileName::bitRateText(const CodecPreset& preset)
{
    const CodecModel::VideoCodec& v = *preset.videoCodec();
    if (v.codec == QLatin1String("DV25"))
        return QString::asprintf("%dKbps", 28770);
    if (v.codec == QLatin1String("MJPEG"))
        return QString::asprintf("%dMbps", v.bitRate / 1000);
    if (v.codec == QLatin1String("Apple ProRes"))
        return QualityNames[std::clamp(v.quality, 0, 3)];
    return QString::asprintf("%dKbps", v.bitRate);
}

QString RecordingFileName::sizeText(const CodecPreset& preset)
{
    const CodecModel::VideoCodec& v = *preset.videoCodec();
    if (v.codec == QLatin1String("DV25"))
        return QStringLiteral("720x480");
    return QString::asprintf("%dx%d", v.width, v.height);
}

QString RecordingFileName::sourceText(int videoSource)
{
    switch (videoSource) {
    case CodecPreset::Program:
        return QCoreApplication::translate(Context, "PROGRAM");
    case CodecPreset::CleanProgram:
        return QCoreApplication::translate(Context, "CLEAN PROGRAM");
    case CodecPreset::Preview:
        return QCoreApplication::translate(Context, "PREVIEW");
    case CodecPreset::CleanPreview:
        return QCoreApplication::translate(Context, "CLEAN PREVIEW");
    default:
        return QString();
    }
}

QString RecordingFileName::expand(const CodecPreset& preset, const QDateTime& now, bool withExtension)
{
    const QString pattern = preset.local()->fileTag;
    QString text;
    if (pattern.isEmpty()) {
        text = QCoreApplication::translate(Context, "Untitled");
    } else {
        const QDate date = now.date();
        const QTime time = now.time();
        text.reserve(pattern.size() * 2);
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
                text += c;
                continue;
            }
            QString value;
            bool known = true;
            switch (pattern.at(i + 1).unicode()) {
            case 'Y': value = date.toString(QStringLiteral("yyyy")); break;
            case 'M': value = date.toString(QStringLiteral("MM")); break;
            case 'D': value = date.toString(QStringLiteral("dd")); break;
            case 'h': value = time.toString(QStringLiteral("hh")); break;
            case 'm': value = time.toString(QStringLiteral("mm")); break;
            case 's': value = time.toString(QStringLiteral("ss")); break;
            case 'C': value = preset.videoCodec()->codec; break;
            case 'B': value = bitRateText(preset); break;
            case 'R': value = sizeText(preset); break;
            case 'P': value = preset.presetName; break;
            case 'S': value = sourceText(preset.videoSource); break;
            default: known = false; break;
            }
            if (known) {
                text += value;
                ++i;
            } else {
                text += c; // the "%" of an unknown placeholder stays, its letter follows
            }
        }
    }

    text = sanitize(text);
    if (withExtension) {
        const QString extension = sanitize(*preset.container());
        if (!extension.isEmpty()) {
            text = truncateToBytes(text, MaxNameBytes - 1 - extension.toUtf8().size());
            text += QLatin1Char('.') + extension;
        }
    }
    return truncateToBytes(text, MaxNameBytes);
}

bool RecordingFileName::isInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (root == QLatin1String("/"))
        return target != root;
    return target.startsWith(root + QLatin1Char('/')) && target.size() > root.size() + 1;
}

QString RecordingFileName::uniquePath(const QString& folder, const QString& fileName, const QString& numberFormat,
                                      int maxNumber)
{
    const QString name = sanitize(fileName);
    if (name.isEmpty() || folder.isEmpty()) {
        qWarning("RecordingFileName: no file name or folder for a recording");
        return QString();
    }

    // The extension is what follows the last point; a name like "_x" has none.
    const int point = name.lastIndexOf(QLatin1Char('.'));
    const QString base = point > 0 ? name.left(point) : name;
    const QString extension = point > 0 ? name.mid(point) : QString();

    const QDir dir(folder);
    for (int n = 1; n <= std::max(1, maxNumber); ++n) {
        QString candidate = name;
        if (n > 1) {
            const QString suffix = sanitize(numberFormat.arg(n)) + extension;
            candidate = truncateToBytes(base, MaxNameBytes - suffix.toUtf8().size()) + suffix;
        }
        const QString path = dir.absoluteFilePath(candidate);
        if (!isInside(folder, path) || QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath())) {
            qWarning("RecordingFileName: refused a file name that leaves the recording folder");
            return QString();
        }
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return path;
    }
    qWarning("RecordingFileName: every numbered file name is taken in the recording folder");
    return QString();
}

QString RecordingFileName::recordingPath(const CodecPreset& preset, const QDateTime& now)
{
    return uniquePath(preset.local()->path, expand(preset, now, true));
}
