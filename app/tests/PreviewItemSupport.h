#pragma once
// Scene files as the live program's browsers list them: a scene with its stored thumbnail and,
// for a transition, the preview clip its entry plays while the pointer rests on it.

#include "app/studio/library/MovieItem.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

namespace previewtest {

// A scene file of the scene type given, with the thumbnail and the preview clip when given.
inline QString writeScene(const QString& path, const QImage& thumbnail, const QByteArray& clip = QByteArray(),
                          int sceneType = 0)
{
    LibKinetStudio library;
    StudioTest::Doc d(library);
    d.newScene();
    d.doc->rootEditor()->setSceneType(sceneType);
    if (!thumbnail.isNull())
        d.scene->setThumbnail(thumbnail);
    if (!clip.isEmpty())
        d.scene->setThumbnailClip(clip);
    KStudio::SceneSerializer serializer("Scene Serializer");
    return serializer.writeFile(d.doc, path, false) == KStudio::SFR_SUCCESS ? path : QString();
}

// Two seconds of moving test picture in H.264, as a transition stores its preview; empty when
// the ffmpeg tool fails.
inline QByteArray previewClip(const QTemporaryDir& dir)
{
    const QString clip = dir.filePath("preview.mp4");
    if (!tqtest::ffmpeg({"-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-pix_fmt",
                         "yuv420p", "-c:v", "libx264", clip}))
        return QByteArray();
    QFile file(clip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A transition entry of that name with the clip as its preview, added to the list; null when
// its file cannot be written or read.
inline MovieItem* addTransitionEntry(QListWidget* list, const QTemporaryDir& dir, const QString& name,
                                     const QImage& thumbnail, const QByteArray& clip)
{
    const QString path = writeScene(dir.filePath(name + ".ksprj"), thumbnail, clip, 1);
    if (path.isEmpty())
        return nullptr;
    auto* item = new MovieItem;
    if (!item->load(path, nullptr, QSize(140, 78), QFont(), false, 960)) {
        delete item;
        return nullptr;
    }
    list->addItem(item);
    return item;
}

} // namespace previewtest
