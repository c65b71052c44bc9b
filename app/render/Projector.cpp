/*
 * Chooses which engine picture a monitor window shows and hands it on as a texture, a size and a
 * target rectangle. initialize() stores the output's usage and index; pictures() and compose()
 * both switch on that usage, so a case changed in one needs its match in the other. mixing()
 * raises a flag that compose() tests first, and until then compose() reports no picture. For an
 * input slot, compose() returns true with the engine's canvas mutex still locked and named in the
 * picture, to be released after drawing.
 */
#include "app/render/Projector.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libcommon/gl/GLWrappers.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QtDebug>

Projector::Projector(QWidget* parent) : MonitorOutput(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Projector"));
    resize(640, 360);
    setMinimumSize(192, 108);
    setWindowTitle(QCoreApplication::translate("Projector", "Projector"));
}

Projector::~Projector()
{
    // Called here because once this body ends m_mixed is destroyed and virtual calls such as
    // compose() no longer reach this class.
    shutDown();
    qDebug() << "destory Projector";
}

bool Projector::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    // A null preset leaves m_preset as it was.
    if (preset)
        m_preset = *preset;
    m_info = info;
    // Cleared in the window's own copy only; the caller's info keeps its pointer.
    m_info.createDevice = nullptr;
    // Appends to the title the constructor set, so each further call would add another suffix.
    setWindowTitle(windowTitle() + QStringLiteral(" - ")
                   + ModelManager::DisplayLayoutNameTr(info.usage, info.index, true, true));
    setUpOn(matchScreen(info.deviceName));
    return true;
}

void Projector::mixing()
{
    // Stored once and never reset in this class; later frames only read the flag.
    if (m_mixed.load() == 0)
        m_mixed.store(1);
}

unsigned Projector::pictures() const
{
    // Painted after every frame: each picture of a source it shows is taken (EveryFrame).
    switch (m_info.usage) {
    case LayoutType::Preview:
        return PreviewPicture | EveryFrame;
    case LayoutType::ProgramClean:
        return CleanProgramPicture | EveryFrame;
    case LayoutType::Program:
        return ProgramPicture | EveryFrame;
    case LayoutType::ProgramDelay:
        // Asks for no picture, in step with compose(), which finds no frame buffer for this usage
        // and returns false.
        return 0;
    default:
        return SourcePictures | EveryFrame;
    }
}

bool Projector::compose(const QSize& pixels, double ratio, Picture* picture)
{
    if (m_mixed.load() == 0)
        return false;
    KinetEngine* engine = KinetEngine::instance();
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    if (!textures)
        return false;
    QGLFramebufferObject* fbo = nullptr;
    switch (m_info.usage) {
    case LayoutType::Preview:
        fbo = textures->fbos(2);
        break;
    case LayoutType::ProgramClean:
        fbo = textures->fbos(1);
        break;
    case LayoutType::Program:
        fbo = textures->fbos(0);
        break;
    case LayoutType::ProgramDelay:
        break;
    default: {
        MediaManager* media = MediaManager::instance();
        MediaGroup* slot = media ? media->itemOfType(m_info.usage, m_info.index) : nullptr;
        if (!slot)
            break;
        // A slot's source and texture are swapped under this mutex: held until the picture
        // is drawn (the window lets it go).
        engine->canvasChangeMutex()->lock();
        // A slot without media ends as a null frame buffer, which takes the unlocking exit below.
        GLTexture* texture = slot->media() ? slot->texture() : nullptr;
        fbo = texture ? texture->textureFbo() : nullptr;
        // A texture the direct road left behind (only views at a fraction of its size showed the
        // source) holds a picture from then until the engine's next frame draws it again for this
        // window: nothing is shown from it meanwhile.
        if (!fbo || texture->textureStale()) {
            engine->canvasChangeMutex()->unlock();
            return false;
        }
        // From here the lock travels with the picture: a path that returns false has to release
        // it, a path that returns true leaves it held.
        picture->held = engine->canvasChangeMutex();
        break;
    }
    }
    if (!fbo || fbo->size().isEmpty()) {
        // Reached with the mutex held when a slot's frame buffer has an empty size; clearing the
        // pointer as well keeps the caller from unlocking a second time.
        if (picture->held)
            picture->held->unlock();
        picture->held = nullptr;
        return false;
    }
    // The fit is worked out in logical units, then scaled back to device pixels. For 3840x2160 at
    // ratio 2 the area is 1920x1080; a 4:3 picture centred there at 240,0 with 1440x1080 becomes
    // 480,0 with 2880x2160.
    const QRect fitted = Utility::calculateDimensions(QRect(0, 0, pixels.width() / ratio, pixels.height() / ratio), fbo->size());
    picture->texture = fbo->texture();
    picture->size = fbo->size();
    picture->target = QRect(qRound(fitted.x() * ratio), qRound(fitted.y() * ratio), qRound(fitted.width() * ratio),
                            qRound(fitted.height() * ratio));
    picture->topDown = true;
    return true;
}

void Projector::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new Menu;
    QAction* closing = menu->addAction(QCoreApplication::translate("Projector", "Close"));
    onOwnScreen(menu);
    // Blocks until the menu closes; a dismissed menu gives null, which does not match the action,
    // so the window stays open.
    QAction* chosen = menu->exec(event->globalPos());
    delete menu;
    if (chosen == closing)
        close();
}
