// Saving and loading of a scene document: the scene file packed with the document's media into
// a project package, and read back from a package or a bare scene file.
#include "libkinetstudio/document/SceneManager.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/io/SceneSerializer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace KStudio {

namespace {

const QString PackagePrefix = QStringLiteral(":/project/");
const QString SceneEntry = QStringLiteral("project.scene");

bool canvasUsable()
{
    const QSize canvas = GraphicsScene::canvasSize();
    // Both sides must be positive. saveScene stops without this, while loadScene tries to take the
    // size from the file.
    return canvas.width() > 0 && canvas.height() > 0;
}

// name, or name with "-1", "-2" ... before its suffix, whichever is not taken yet.
QString freeName(const QString& name, const QSet<QString>& taken)
{
    // With "clip.mp4" taken the result is "clip-1.mp4", and then "clip-2.mp4". A dot at the very
    // start does not begin a suffix: ".cut" becomes ".cut-1". The loop ends because taken is
    // finite.
    if (!taken.contains(name))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

// Each success is counted and needs one unregisterResource. Both use projectPath as it is at the
// time, so it must not change between the two calls.
bool SceneManager::registerResource()
{
    if (projectPath.isEmpty() || !RccManager::registerResource(projectPath))
        return false;
    ++m_resourceDepth;
    return true;
}

bool SceneManager::unregisterResource()
{
    if (m_resourceDepth <= 0)
        return false;
    --m_resourceDepth;
    return RccManager::unregisterResource(projectPath);
}

bool SceneManager::addMediaPath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char(','))) {
        m_lastError = QStringLiteral("A media file whose path holds a comma cannot be listed: %1").arg(path);
        qWarning().noquote() << m_lastError;
        return false;
    }
    RootEditor* root = rootEditor();
    if (!root)
        return false;
    // A path the loaded file had listed is packed from disk only once it has left this list, so
    // adding it again by hand makes saveScene take it.
    m_loadedMedia.removeAll(path);
    QStringList list = root->mediaPath();
    if (!list.contains(path)) {
        list.append(path);
        root->setMediaPath(list);
    }
    // The list is read back, so the result tells whether the Root really holds the path.
    return root->mediaPath().contains(path);
}

// True when saving would overwrite the file of a document that was loaded only in part. An empty
// target stands for projectPath, and absolute paths are compared so that a relative spelling of
// the same file is recognised.
bool SceneManager::keepsFile(const QString& target) const
{
    if (!isPartialLoad())
        return false;
    return target.isEmpty() || projectPath.isEmpty() ||
           QFileInfo(target).absoluteFilePath() == QFileInfo(projectPath).absoluteFilePath();
}

bool SceneManager::saveScene(QString target)
{
    m_lastError.clear();
    m_unpackedMedia.clear();
    auto fail = [this](const QString& why) {
        m_lastError = why;
        qWarning().noquote() << "Cannot save the scene:" << why;
        return false;
    };
    if (!canvasUsable())
        return fail(QStringLiteral("the canvas size is not set"));
    if (keepsFile(target))
        return fail(QStringLiteral("%1 was loaded in part; save it under another name").arg(projectPath));
    if (target.isEmpty())
        target = projectPath;
    if (target.isEmpty())
        return fail(QStringLiteral("no file to save to"));
    RootEditor* root = rootEditor();
    if (!root)
        return fail(QStringLiteral("the document has no Root"));
    // The last scene and the canvas size are put into the Root before sceneBytes runs, so that
    // they are part of the saved text.
    if (m_currentScene)
        root->setLastScene(m_currentScene->name());
    root->setCreateSize(QSizeF(GraphicsScene::canvasSize()));

    // While registered, the files of the old package can be read under ":/project/". It fails for
    // a new document or a bare scene file, and media then comes from disk only.
    const bool registered = registerResource();
    // Media: from the loaded package when it holds the file, else from disk when added since
    // opening. Entries found nowhere stay listed, as do those the loaded file named outside its
    // package; neither is packed.
    QList<RccManager::Entry> entries{RccManager::Entry{SceneEntry, QByteArray(), QString()}};
    // The scene's own name is taken from the start, so a media file of that name gets a number.
    QSet<QString> taken{SceneEntry};
    QHash<QString, QString> sourceNames; // source path -> name in the package
    QHash<QString, QString> renames; // stored path -> stored path naming the package file
    QSet<QString> seen;
    for (const QString& stored : root->mediaPath()) {
        if (stored.isEmpty() || seen.contains(stored))
            continue;
        seen.insert(stored);
        const QString fileName = QFileInfo(stored).fileName();
        // The package is flat, so media is looked up by its file name alone, whatever folder the
        // stored path names.
        const QString packaged = PackagePrefix + fileName;
        QString source;
        if (registered && !fileName.isEmpty() && QFileInfo(packaged).isFile())
            source = packaged;
        else if (!m_loadedMedia.contains(stored) && QFileInfo(stored).isFile())
            source = stored;
        if (source.isEmpty()) {
            qWarning().noquote() << "Media not packed:" << stored
                                 << (QFileInfo::exists(stored) ? "(listed by the loaded file, outside its package)"
                                                               : "(not found)");
            m_unpackedMedia.append(stored);
            continue;
        }
        // Stored paths that lead to one source share one packed file. Two different files,
        // a/clip.mp4 and b/clip.mp4 on disk, become "clip.mp4" and "clip-1.mp4", and the second
        // stored path is written as b/clip-1.mp4.
        QString name = sourceNames.value(source);
        if (name.isEmpty()) {
            name = freeName(fileName, taken);
            taken.insert(name);
            sourceNames.insert(source, name);
            entries.append(RccManager::Entry{name, QByteArray(), source});
        }
        if (name != fileName)
            renames.insert(stored, stored.left(stored.size() - fileName.size()) + name);
    }
    // The scene is the first entry but is filled last, because its text needs the finished
    // renames.
    entries[0].bytes = SceneSerializer::sceneBytes(this, renames);

    QString error;
    const bool packed = RccManager::createPackage(target, entries, &error);
    if (registered) {
        // Not before createPackage has returned, since sources under ":/project/" are read from
        // this registration. It also lowers m_resourceDepth, so the loop below covers just the
        // other registrations: with 2 before the save, the count is 3 during it and the loop runs
        // twice.
        unregisterResource();
        // Registrations of the host outside this save map the old file: map the new one.
        if (packed && target == projectPath)
            for (int i = 0; i < m_resourceDepth; ++i) {
                RccManager::unregisterResource(projectPath);
                RccManager::registerResource(projectPath);
            }
    }
    if (!packed)
        return fail(error);
    // Reached only with the package in place. projectPath stays as it was, even when target is
    // another file.
    m_modified = false;
    return true;
}

int SceneManager::loadScene(QString path)
{
    m_lastError.clear();
    m_failedTypes.clear();
    m_leftOut.clear();
    if (path.isEmpty())
        return SFR_CANCELLED;
    if (!canvasUsable()) {
        const QSizeF size = SceneSerializer::extractParam(path, QStringLiteral("Root"), QStringLiteral("createSize")).toSizeF();
        // Written as a negated range test so that a size that is not a number fails too.
        if (!(size.width() >= 1 && size.height() >= 1 && size.width() <= 65536 && size.height() <= 65536)) {
            m_lastError = QStringLiteral("the canvas size is not set and %1 names none").arg(path);
            qWarning().noquote() << "Cannot load the scene:" << m_lastError;
            return SFR_UNKNOWN;
        }
        GraphicsScene::setCanvasSize(QSize(qRound(size.width()), qRound(size.height())));
    }
    setLoadState(LoadStateLoading);
    QString file = path;
    // Registered by path and not through the counted method: projectPath still names the previous
    // document until the load succeeds.
    const bool registered = RccManager::registerResource(path);
    if (registered && QFileInfo(PackagePrefix + SceneEntry).isFile())
        file = PackagePrefix + SceneEntry;
    // This result stands when the import below is skipped.
    int result = SFR_IO_ERROR;
    if (!registered) {
        // A file that calls itself a package but does not hold together is not read as XML.
        QList<RccManager::Item> items;
        QFile probe(path);
        // registerResource gives no reason for its refusal, so the index is read once more to get
        // one into m_lastError.
        if (probe.open(QIODevice::ReadOnly) && probe.read(4) == "qres" && !RccManager::readIndex(path, items, &m_lastError))
            file.clear();
    }
    if (!file.isEmpty()) {
        SceneSerializer serializer(QStringLiteral("Scene Serializer"));
        result = serializer.importScene(this, file);
        m_failedTypes = serializer.failedTypes();
        m_leftOut = serializer.leftOutObjects();
        if (result != SFR_SUCCESS && !serializer.lastError().isEmpty())
            m_lastError = serializer.lastError();
    }
    // The import is over, so the registration can go. Whoever needs the packed media later has to
    // register the package again.
    if (registered)
        RccManager::unregisterResource(path);
    if (result == SFR_SUCCESS) {
        projectPath = path;
        if (RootEditor* root = rootEditor()) {
            // An empty list is written as an empty text, which reads back as one empty path.
            QStringList media = root->mediaPath();
            if (media.removeAll(QString()) > 0)
                root->setMediaPath(media);
            // Remembered so that saveScene can tell these paths from media added later.
            m_loadedMedia = root->mediaPath();
        }
    } else {
        // The general text is used only when no step before has left a more precise reason.
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("%1: %2").arg(path, SceneSerializer::getErrorString(SCENEFILERESULT(result)));
        qWarning().noquote() << "Cannot load the scene:" << m_lastError;
        if (m_loadState != LoadStateNone)
            setLoadState(LoadStateNone);
    }
    // Runs after a failed load as well, on whatever layers the holder has then.
    for (BaseLayer* child : m_holder->childList())
        child->sort();
    return result;
}

} // namespace KStudio
