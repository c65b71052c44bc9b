/*
 * Builds transition objects from property maps and paints them, either from a live GPU texture or
 * as a named placeholder. The factory takes the entries it handles itself out of the map, hands
 * the rest to createProperties, and only then sets the parent and copies the selected and visible
 * states to the canvas item. Painting stops early outside the frame range, then picks its branch
 * by the library's internal mode. Both branches share the opacity and the crop rectangle, and one
 * save and restore pair brackets their painter changes.
 */
#include "libkinetstudio/editors/TransitionEditor.h"

#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/gl/TexturePainter.h"

#include "libcommon/util/Utility.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace KStudio {

namespace {

constexpr QPainter::RenderHints kHints =
    QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The result must fit an int.
int roundAway(double v)
{
    return int(std::round(v));
}

} // namespace

TransitionEditorFactory::TransitionEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Transition");
    m_editorType = 111;
}

BaseEditorFactory* TransitionEditorFactory::duplicate()
{
    auto* copy = new TransitionEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* TransitionEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* transition = new TransitionEditor(this);
    // With "init" and a name such as "Intro", the object gets a generated unique id as its name
    // and "Intro" as its alias; the map's name is overwritten so that createProperties receives
    // the id. The marker is removed by the first test, even when no name follows.
    if (values.remove(QStringLiteral("init")) > 0 && values.contains(QStringLiteral("name"))) {
        const QString id = createUniqueID();
        transition->setName(id);
        transition->setAliasName(values.value(QStringLiteral("name")).value.toString());
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
    }
    // Applied and removed before createProperties runs, so the size is not in the map it receives.
    // A value that cannot convert to a rectangle gives an empty one.
    const auto size = values.constFind(QStringLiteral("size"));
    if (size != values.constEnd()) {
        transition->setNativeRect(size->value.canConvert<QRectF>() ? size->value.toRectF() : QRectF(0, 0, 0, 0));
        values.remove(QStringLiteral("size"));
    }
    transition->createProperties(values);
    transition->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls reach the canvas item's own setters rather than members of the same name
    // in the editor classes.
    transition->QGraphicsItem::setSelected(transition->isSelected());
    transition->QGraphicsItem::setVisible(transition->isVisible());
    return transition;
}

TransitionEditor::TransitionEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectTransition;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x101FFA);
}

void TransitionEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter || !painter->paintEngine())
        return;
    SceneEditor* scene = sceneEditor();
    const int frame = scene ? scene->currentSceneFrame() : 0;
    // Both end frames are drawn. Without a scene the frame counts as 0.
    if (frame < startFrame() || frame > endFrame())
        return;
    painter->save();
    painter->setOpacity(opacity() / 100.0);
    LibKinetStudio* library = LibKinetStudio::instance();
    const QRectF base = baseRect();
    // The crop holds four insets, not a rectangle: x and y cut the left and top, width and height
    // the right and bottom. A 1920 by 1080 base at 0,0 with crop 100, 50, 200, 30 leaves 1620 by
    // 1000 at 100,50.
    const QRectF c = crop();
    const QRectF cropped(base.x() + c.x(), base.y() + c.y(), base.width() - c.width() - c.x(),
                         base.height() - c.height() - c.y());
    if (library && library->internalMode()) {
        const VirtualPreset preset = virtualPreset();
        ITornquil* host = library->tornquil();
        Media* media = host && preset.layoutType >= 0 && preset.layoutIndex >= 0
                           ? host->media(preset.layoutType, preset.layoutIndex)
                           : nullptr;
        GLTexture* texture = media ? media->texture() : nullptr;
        GLFramebufferObject* fbo = texture && texture->enableTexture() ? texture->textureFbo() : nullptr;
        // Without a framebuffer or an OpenGL painter this branch draws nothing, not even the
        // placeholder.
        if (fbo && paintsWithOpenGL(painter)) {
            painter->setRenderHints(kHints, true);
            painter->setClipRect(cropped, Qt::IntersectClip);
            const QRect source = media->renderCropRect();
            const QRectF n = nativeRect();
            // Position and size are rounded separately, so the right edge can shift: x 0.5 and
            // width 10.5 become 1 and 11.
            const QRect fit(roundAway(n.x()), roundAway(n.y()), roundAway(n.width()), roundAway(n.height()));
            const QRectF target = Utility::calculateDimensions(fit, source.size());
            const int windowW = painter->window().width();
            const int windowH = painter->window().height();
            const int longSide = std::max(windowW, windowH);
            const int shortSide = std::min(windowW, windowH);
            const int angle = media->rotate() * -90;
            double scale = 1.0;
            if (angle == -90 || angle == -270) {
                // A quarter turn swaps the picture's sides, so it is scaled to the window's short
                // side, but by no more than the window's aspect ratio. In a 1920 by 1080 window a
                // target 1920 wide gets 1080 / 1920 = 0.5625; one 400 wide would get 2.7 and is
                // held at about 1.78.
                const double e = windowW > windowH ? target.width() : target.height();
                scale = std::min(e > 0 ? shortSide / e : 1.0, shortSide > 0 ? double(longSide) / shortSide : 1.0);
            }
            // The negative y scale turns the picture upside down on the painter's axes. As scale
            // is called before rotate, points are rotated first, so the flip mirrors the already
            // turned picture.
            painter->scale(media->flip() ? -scale : scale, -scale);
            painter->rotate(angle);
            drawTextureInPainter(painter, target, fbo->texture(), fbo->size(), QRectF(source));
        }
    } else if (library) {
        painter->setRenderHints(kHints, true);
        QRectF clip = cropped;
        // The outline is centred on the rectangle's edge, so the clip grows by half the pen width
        // to keep its outer half: 5 units on each side for a pen of 10.
        const double h = pen().widthF() / 2;
        if (h > 0)
            clip.adjust(-h, -h, h, h);
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setPen(pen());
        painter->setBrush(brush());
        painter->drawRect(base);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(600);
        font.setWeight(75);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->setBrush(Qt::NoBrush);
        painter->drawText(base, aliasName(), QTextOption(Qt::AlignHCenter | Qt::AlignVCenter));
    }
    painter->restore();
}

} // namespace KStudio
