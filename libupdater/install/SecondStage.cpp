/*
 * Replaces an installed program's folder by the one in a signed package, as a chain of checks that
 * each end the run before the installed folder is touched. The package is copied into a temporary
 * folder beside the root, and signature check, content check and unpacking all work on that copy.
 * Only then are the two folders swapped and the program started from its usual path. The temporary
 * folder holds whichever copy is no longer wanted and is deleted when the run returns.
 */
#include "libupdater/install/SecondStage.h"

#include "app/system/Zip.h"
#include "libupdater/download/PackageSignature.h"
#include "libupdater/install/InstallLayout.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <fcntl.h>
#include <stdio.h>

namespace {

// Exchanges two paths atomically; false when the system cannot.
bool exchange(const QString& a, const QString& b)
{
    // Both names must exist and lie on one file system; the call fails otherwise, and also where
    // the file system does not support the exchange flag.
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// Blocks its caller until the unpacking ends, but keeps the event loop turning while a pool thread
// does the work.
bool unpack(const QString& package, const QString& folder)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                        [package, folder] { return Zip::unCompress(package, folder); }));
    // The finished signal reaches the watcher through the event loop, so a job that ends between
    // this test and exec() still quits the loop.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watcher.result();
}

// The package matches the signature in signaturePath under key.
bool signedWith(const QString& package, const QString& signaturePath, const QByteArray& key)
{
    QFile signature(signaturePath);
    // A Base64 signature of 64 bytes takes 88 characters, so the limit leaves ample room while
    // keeping a huge file out of memory.
    if (signature.size() > 1024 || !signature.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(signature.readAll());
    QFile file(package);
    return file.open(QIODevice::ReadOnly) && PackageSignature::verify(file, text, key);
}

} // namespace

namespace SecondStage {

QString signaturePath(const QString& package)
{
    return package + QStringLiteral(".sig");
}

bool run(const QString& package, const QString& destination, const QString& root, const QString& executable,
         const QByteArray& key)
{
    const QString name = InstallLayout::baseName(executable);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // The root is worked out a second time from the executable: /opt/tornquil/bin/tornquil gives
    // /opt/tornquil, and the destination must then be /opt. Arguments that disagree with each
    // other end the run here.
    const QString executableRoot = QFileInfo(QFileInfo(executable).absolutePath()).canonicalPath();
    const QFileInfo packageInfo(package);
    if (canonicalRoot.isEmpty() || canonicalRoot != executableRoot || !InstallLayout::isInstallRoot(canonicalRoot, name) ||
        QFileInfo(destination).canonicalFilePath() != QFileInfo(canonicalRoot).path() || !packageInfo.isFile() ||
        packageInfo.isSymLink()) {
        qWarning("Update: %s is not an installed program's folder with a package to install; nothing changed",
                 qPrintable(root));
        return false;
    }
    const QString parent = QFileInfo(canonicalRoot).path();
    // The folder is made beside the root so that both lie under the same parent, since a rename
    // cannot cross file systems.
    QTemporaryDir staging(parent + QStringLiteral("/.") + name + QStringLiteral("-update-XXXXXX"));
    if (!staging.isValid()) {
        qWarning("Update: no staging folder can be made beside %s; nothing changed", qPrintable(canonicalRoot));
        return false;
    }
    // The copy in the private staging folder is the one checked and unpacked: the update
    // folder's file could change between the check and the unpacking.
    const QString copy = staging.path() + QStringLiteral("/package");
    if (!QFile::copy(package, copy) || !signedWith(copy, signaturePath(package), key)) {
        qWarning("Update: the package %s is not signed with the program's key; nothing changed", qPrintable(package));
        return false;
    }
    const QString fresh = staging.path() + QLatin1Char('/') + name;
    const QString program = InstallLayout::programIn(canonicalRoot, name);
    // The order matters: the entry names are checked before anything is written, and the unpacked
    // tree must hold an executable program before it may replace the old one.
    if (!InstallLayout::packageHoldsOnly(copy, name) || !unpack(copy, staging.path()) || !InstallLayout::isInstallRoot(fresh, name) ||
        !QFileInfo(InstallLayout::programIn(fresh, name)).isExecutable()) {
        qWarning("Update: the package %s could not be unpacked completely; nothing changed", qPrintable(package));
        return false;
    }
    // The old copy moves into the staging folder in the same step as the new one moves in.
    const QString previous = staging.path() + QStringLiteral("/previous");
    bool swapped = exchange(fresh, canonicalRoot);
    // After an exchange the old install lies where the new one was, so this path is the one to
    // restore from.
    QString old = fresh;
    if (!swapped) {
        old = previous;
        // Without an exchange two renames do the work, and for a moment no folder stands at the
        // root's path; if the second fails, the first is undone.
        swapped = QFile::rename(canonicalRoot, previous);
        if (swapped && !QFile::rename(fresh, canonicalRoot)) {
            QFile::rename(previous, canonicalRoot);
            swapped = false;
        }
    }
    if (!swapped) {
        qWarning("Update: %s could not be replaced; nothing changed", qPrintable(canonicalRoot));
        return false;
    }
    // The path is the same before and after the swap, so it now names the new program.
    if (QProcess::startDetached(program, {})) {
        return true; // the staging folder, with the old copy, goes with `staging`
    }
    qWarning("Update: the new program %s did not start; the previous version is restored", qPrintable(program));
    const QString failed = staging.path() + QStringLiteral("/failed");
    // Going back mirrors the way in: one exchange if possible, otherwise the failed copy is moved
    // aside to free the name for the old one.
    if (!exchange(old, canonicalRoot)) {
        QFile::rename(canonicalRoot, failed);
        QFile::rename(old, canonicalRoot);
    }
    // The restored program is started so that the user is not left without one; the result is
    // still false.
    QProcess::startDetached(program, {});
    return false;
}

} // namespace SecondStage
