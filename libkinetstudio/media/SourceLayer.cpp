#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureDrawer.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <cmath>

namespace KStudio {

namespace SourceLayer {

QRectF centred(int width, int height)
{
    return QRectF(-(width / 2), -(height / 2), width, height);
}

bool showsNow(BaseEditor* object)
{
    SceneEditor* scene = object->sceneEditor();
    const int frame = scene ? scene->currentSceneFrame() : 0;
    return frame >= object->startFrame() && frame <= object->endFrame();
}

namespace {

bool onGl(QPainter* painter)
{
    QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    return engine && (engine->type() == QPaintEngine::OpenGL2 || engine->type() == QPaintEngine::OpenGL);
}

} // namespace

void drawTexture(QPainter* painter, NodeEditor* object, GLuint texture, const QSize& textureSize)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(object->opacity() / 100.0);
    if (onGl(painter)) {
        const QRectF native = object->nativeRect();
        const QRectF crop = object->crop();
        const int w = int(native.width());
        const int h = int(native.height());
        const int left = int(crop.x());
        const int top = int(crop.y());
        const int right = int(crop.width());
        const int bottom = int(crop.height());
        const QSize size = textureSize.isValid()
                               ? textureSize
                               : QSize(int(std::floor(native.width() + 0.5)), int(std::floor(native.height() + 0.5)));
        const QRectF source(left, h - bottom, w - left - right, -(h - top - bottom));
        TextureDrawer::draw(painter, object->baseRect(), texture, size, source);
    }
    painter->restore();
}

QFont contentFont(const QString& family, int pointSize)
{
    QFont font(family);
    font.setPointSize(pointSize > 0 ? pointSize : 1);
    return QFont(font, measuringDevice());
}

void drawNotice(QPainter* painter, const QRectF& rect, const QString& text)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Arial"));
    // 50 points at 72 dpi.
    font.setPixelSize(50);
    painter->setFont(font);
    painter->setPen(QColor(Qt::lightGray));
    painter->setBrush(Qt::NoBrush);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

Media* createSource(InitializeCallback* owner, MediaPreset& preset, bool reuse)
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->createMedia(owner, preset, reuse) : nullptr;
}

void releaseSource(InitializeCallback* owner, Media* source)
{
    if (!source)
        return;
    if (KinetEngine* engine = KinetEngine::instance())
        engine->deleteMedia(owner, source);
}

namespace {

// Kinds whose sources read their path from the media info's id.
bool pathInId(int kind)
{
    switch (kind) {
    case EnumType::MediaCapture:
    case EnumType::MediaDeckLink:
    case EnumType::MediaAja:
    case EnumType::MediaAudioInput:
    case EnumType::MediaImage:
    case EnumType::MediaRemote:
    case EnumType::MediaBrowser:
    case EnumType::MediaChat:
        return true;
    default:
        return false;
    }
}

} // namespace

QString pathOf(const MediaPreset& preset)
{
    return pathInId(preset.mediaInfo()->kind) ? preset.mediaInfo()->id : preset.mediaInfo()->url;
}

void setPath(MediaPreset& preset, const QString& path)
{
    if (pathInId(preset.mediaInfo()->kind))
        preset.mediaInfo()->id = path;
    else
        preset.mediaInfo()->url = path;
}

bool presetFrom(const QMap<QString, PropertyValue>& values, MediaPreset& preset)
{
    const auto it = values.constFind(QStringLiteral("mediaPreset"));
    if (it == values.constEnd() || !it->value.canConvert<MediaPreset>())
        return false;
    preset = it->value.value<MediaPreset>();
    return true;
}

} // namespace SourceLayer

} // namespace KStudio
