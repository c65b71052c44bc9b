#include "app/outputs/ImageSetup.h"

#include "libcommon/presets/RecordingFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ImageSetup::ImageSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
ImageSetup::~ImageSetup() = default;

void ImageSetup::reloadPresets() {}

QString ImageSetup::localPath(Snapshot& request) const
{
    // The preset's folder and a name from its pattern that no file has yet.
    if (request.folder.isEmpty())
        return QString();
    const QString name = tagFromName(request, true);
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - suffix.size());
    QString path = QDir(request.folder).filePath(name);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QDir(request.folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

QString ImageSetup::tagFromName(Snapshot& snapshot, bool withExtension)
{
    return tagFromName(snapshot, QDateTime::currentDateTime(), withExtension);
}

QString ImageSetup::tagFromName(const Snapshot& snapshot, const QDateTime& now, bool withExtension)
{
    const QString& pattern = snapshot.fileTag;
    QString text;
    if (pattern.isEmpty()) {
        text = QCoreApplication::translate("ImageSetup", "Untitled");
    } else {
        const QDate date = now.date();
        const QTime time = now.time();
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
            case 'P': value = snapshot.presetName; break;
            case 'S': value = RecordingFileName::sourceText(snapshot.type); break;
            default: known = false; break;
            }
            if (known) {
                text += value;
                ++i;
            } else {
                text += c;
            }
        }
    }
    text = RecordingFileName::sanitize(text);
    if (withExtension) {
        const QString extension = RecordingFileName::sanitize(snapshot.imageFormat);
        if (!extension.isEmpty())
            text += QLatin1Char('.') + extension;
    }
    return text;
}
