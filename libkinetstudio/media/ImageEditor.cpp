/*
 * Shows a picture file through an engine source that belongs to this object alone. A preset's path
 * is first mapped to the file actually read, which may be a copy in the scene package. That path
 * is written into the preset the source is made from, and is compared again when a later preset
 * arrives. The object listens to its source from creation until release, and each decoded frame
 * asks for a redraw on the user-interface thread.
 */
#include "libkinetstudio/media/ImageEditor.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"

#include <QFile>
#include <QFileInfo>

namespace KStudio {

ImageEditorFactory::ImageEditorFactory(SceneManager* manager)
    : EngineSourceEditorFactory(manager, QStringLiteral("Image"), 205)
{
}

BaseEditorFactory* ImageEditorFactory::duplicate()
{
    auto* copy = new ImageEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ImageEditorFactory::newObject()
{
    return new ImageEditor(this);
}

bool ImageEditorFactory::sourcePreset(MediaPreset& preset) const
{
    ImageEditor::toSourcePreset(preset);
    return true;
}

ImageEditor::ImageEditor(BaseEditorFactory* factory) : EngineSourceEditor(factory)
{
    m_objectType = ObjectImage;
}

ImageEditor::~ImageEditor()
{
    // Must happen here: once this destructor ends, the virtual call would reach the base
    // releaseSource and the decode callback would stay registered.
    dropSource();
}

QString ImageEditor::packagePath(const QString& path)
{
    // Only the file name counts: "D:/a/logo.png" and "E:/b/logo.png" both look for
    // ":/project/logo.png". Mapping an already mapped path again gives the same path.
    const QString packaged = QStringLiteral(":/project/%1").arg(QFileInfo(path).fileName());
    return QFile::exists(packaged) ? packaged : path;
}

QString ImageEditor::pathOf(const MediaPreset& preset)
{
    const MediaModel::MediaInfo& info = *preset.mediaInfo();
    return info.url.isEmpty() ? info.id : info.url;
}

void ImageEditor::toSourcePreset(MediaPreset& preset)
{
    // The engine's picture source reads its file from the media info's id.
    const QString path = packagePath(pathOf(preset));
    // Both fields get the path, so pathOf on the source's preset later returns the file read, as
    // keepsSource needs.
    preset.mediaInfo()->url = path;
    preset.mediaInfo()->id = path;
}

void ImageEditor::loadMedia(MediaPreset& preset)
{
    toSourcePreset(preset);
    KinetEngine* kinet = engine();
    // Never a running source: other objects may join this one, not the other way round.
    Media* source = kinet ? kinet->createMedia(this, preset, false) : nullptr;
    setSource(source);
    if (!source)
        return;
    source->addCallback(this);
    initializeCallback();
    source->mediaPreset()->updateRequest()[0] = 1;
}

bool ImageEditor::keepsSource(Media* source, const MediaPreset& next) const
{
    // The source holds the path it was read from (perhaps the package's).
    return pathOf(*source->mediaPreset()) == packagePath(pathOf(next));
}

void ImageEditor::releaseSource(Media* source)
{
    // The listener goes while the source is still held; after the base call the pointer must not
    // be used.
    source->removeCallback(this);
    EngineSourceEditor::releaseSource(source);
}

void ImageEditor::takeSourceSize()
{
    EngineSourceEditor::takeSourceSize();
    if (media())
        setNeedUpdateCache(true);
}

void ImageEditor::decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int)
{
    // Runs on the source's thread, so the frame data is ignored and only the redraw request is
    // queued.
    postToGui([this] { setNeedUpdateCache(true); });
}

} // namespace KStudio
