/*
 * Packs a folder tree into a zip archive and unpacks one below a destination folder. Unpacking
 * goes over the entry list three times, folders, links, then files, and the order matters: the
 * file pass can then see every link the archive made. Each entry name first becomes an absolute
 * path through inside(), and noLinkOnTheWay() then checks that path on the disk before anything is
 * written. A refusal or failure stops at once, and what was unpacked before it stays on the disk.
 */
#include "app/system/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

namespace {

// The cleaned absolute path of an entry below root, or empty when it would leave root.
QString inside(const QString& root, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char('/')) ||
        relative.startsWith(QLatin1Char('\\')))
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // The slash in the comparison matters: below /data/out, the entry ../outside/f cleans to
    // /data/outside/f, which starts with /data/out but not with /data/out/.
    if (path != root && !path.startsWith(root + QLatin1Char('/')))
        return QString();
    return path;
}

// True when no folder between root (exclusive) and path (inclusive) is a symbolic link, so
// writing at path cannot be sent elsewhere by a link an earlier entry made.
bool noLinkOnTheWay(const QString& root, const QString& path)
{
    QString at = path;
    // Cuts one name off the end per round until only root is left. This relies on path being root
    // or below it, as inside() gives it; root itself is not tested.
    while (at.size() > root.size()) {
        if (QFileInfo(at).isSymLink())
            return false;
        at = QFileInfo(at).path();
    }
    return true;
}

// Stored modes masked with 0755 (folders and entries executable by anyone) or 0644: no setuid,
// nothing writable by others; the owner can always read and write (and run what is executable).
QFileDevice::Permissions masked(QFileDevice::Permissions stored, bool folder)
{
    const QFileDevice::Permissions exe =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const bool executable = folder || (stored & exe);
    const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser;
    // Write bits are dropped for everyone and then given back to the owner: a file stored as 0666
    // becomes 0644, one stored as 0777 becomes 0755, and a folder stored as 0 becomes 0700.
    QFileDevice::Permissions mode = (stored & (executable ? read | exe : read)) | owner;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    return mode;
}

} // namespace

Zip::Zip(QObject* parent) : QObject(parent) {}

bool Zip::compressDir(const QString& sourceDir, const QString& zipFile, QFlags<QFileDevice::Permission> permissions)
{
    const QString folder = QFileInfo(zipFile).path();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    QZipWriter writer(zipFile, QIODevice::WriteOnly | QIODevice::Truncate);
    if (writer.status() != QZipWriter::NoError)
        return false;
    writer.setCompressionPolicy(QZipWriter::AutoCompress);
    // For /home/u/show the prefix is /home/u/, so entries are named show/... . sourceDir must not
    // end in a slash, because fileName() below would then be empty.
    const QString prefix = QFileInfo(sourceDir).absolutePath() + QLatin1Char('/');
    // The folder itself comes first, so the archive unpacks into a folder of its name.
    writer.setCreationPermissions(permissions);
    writer.addDirectory(QFileInfo(sourceDir).fileName());
    // Without QDir::Hidden, names that start with a dot are left out; links to folders are listed
    // but not entered.
    QDirIterator it(QFileInfo(sourceDir).absoluteFilePath(), QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString name = path;
        name.remove(prefix);
        // Tested before isDir() and isFile(), which follow a link and would answer for its target.
        if (info.isSymLink()) {
            // For a link in /w/show to /w/show/v2/a, removing the link's folder leaves /v2/a, and
            // dropping the slash gives the relative target v2/a.
            QString target = info.canonicalFilePath();
            target.remove(info.absolutePath());
            if (!target.isEmpty())
                target.remove(0, 1);
            writer.setCreationPermissions(permissions);
            writer.addSymLink(name, target);
        } else if (info.isDir()) {
            writer.setCreationPermissions(permissions);
            writer.addDirectory(name);
        } else if (info.isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            writer.setCreationPermissions(permissions);
            writer.addFile(name, file.readAll());
        }
    }
    writer.close();
    return true;
}

bool Zip::unCompress(const QString& zipFile, const QString& destDir)
{
    QZipReader reader(zipFile, QIODevice::ReadOnly);
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    // Cleaned so that the prefix comparisons with root hold.
    const QString root = QDir::cleanPath(QDir(destDir).absolutePath());
    QDir dest(root);

    for (const QZipReader::FileInfo& entry : entries) {
        if (!entry.isDir)
            continue;
        const QString path = inside(root, entry.filePath);
        if (path.isEmpty() || !noLinkOnTheWay(root, path))
            return false;
        if (!dest.mkpath(dest.relativeFilePath(path)))
            return false;
        // Set explicitly because mkpath() does not know the stored mode. The owner keeps write
        // access, which the later passes need to create entries inside.
        if (!QFile::setPermissions(path, masked(entry.permissions, true)))
            return false;
    }
    for (const QZipReader::FileInfo& entry : entries) {
        if (!entry.isSymLink)
            continue;
        const QString path = inside(root, entry.filePath);
        // Only the parent is checked, since path itself is about to become the link. If the name
        // is already taken, QFile::link() below fails.
        if (path.isEmpty() || !noLinkOnTheWay(root, QFileInfo(path).path()))
            return false;
        const QString target = QString::fromUtf8(reader.fileData(entry.filePath)).normalized(QString::NormalizationForm_C);
        if (target.isEmpty())
            return false;
        // The link's target, read from the link's own folder, must stay inside the destination.
        const QString resolved = QDir::isAbsolutePath(target)
                                     ? QDir::cleanPath(target)
                                     : QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + target);
        // For a link at /d/out/a/l the target ../b resolves to /d/out/b and passes, while ../../x
        // resolves to /d/x and is refused.
        if (resolved != root && !resolved.startsWith(root + QLatin1Char('/')))
            return false;
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            return false;
        if (!QFile::link(target, path))
            return false;
        // Checked again on the disk, where links made by earlier entries are followed.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // The destination may itself be reached through a link, so root has to be resolved too
        // before the two are compared.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        // An empty canonical path means that the target does not exist yet, which is normal for a
        // link to a file that the last pass will write.
        if (!canonical.isEmpty() && canonical != canonicalRoot &&
            !canonical.startsWith(canonicalRoot + QLatin1Char('/'))) {
            QFile::remove(path);
            return false;
        }
    }
    for (const QZipReader::FileInfo& entry : entries) {
        if (!entry.isFile)
            continue;
        const QString path = inside(root, entry.filePath);
        // Here path itself is included, because opening a link for writing would write to its
        // target.
        if (path.isEmpty() || !noLinkOnTheWay(root, path))
            return false;
        // An archive need not list its folders, so a missing parent is made here.
        const QString folder = QFileInfo(path).dir().path();
        if (!QFileInfo(folder).isDir() && !dest.mkpath(dest.relativeFilePath(folder)))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray data = reader.fileData(entry.filePath);
        if (file.write(data) != data.size() || !file.setPermissions(masked(entry.permissions, false)))
            return false;
        file.close();
    }
    reader.close();
    return true;
}
