// How a shape draws itself: plainly (its path filled and outlined, and its name when it is
// exported) or, inside the production system, with the picture of a live input or an engine bus
// laid into its path in place of the fill.
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/gl/TexturePainter.h"

#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/Media.h"

#include <QPainter>
#include <QTextOption>

namespace KStudio {

namespace {

constexpr QPainter::RenderHints kHints =
    QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

bool isShapeKind(int type)
{
    return type >= 103 && type <= 106;
}

bool isBus(int layoutType)
{
    return layoutType == 7 || layoutType == 8 || layoutType == 10;
}

// The outline with the pen and brush in the stroke's drawing order: 1 in one pass, any other
// value the stroke first and the fill over its inner half.
void drawOutline(QPainter* painter, const QPainterPath& outline, const QPen& pen, const QBrush& brush, int order)
{
    if (order == 1) {
        painter->setPen(pen);
        painter->setBrush(brush);
        painter->drawPath(outline);
        return;
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(outline);
}

QRect roundedRect(const QRectF& r)
{
    return QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}

// The engine's frame-buffer n over the rectangle, upside down as GL holds it.
void drawBus(QPainter* painter, const QRectF& rect, int n)
{
    KinetEngine* engine = KinetEngine::instance();
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    GLFramebufferObject* fbo = textures ? textures->fbos(n) : nullptr;
    if (!fbo)
        return;
    const QSize size = fbo->size();
    drawTextureInPainter(painter, rect, fbo->texture(), size, QRectF(0, size.height(), size.width(), -size.height()));
}

} // namespace

QFont ShapeEditor::labelFont(const QRectF& base, const QString& label)
{
    QFont font(QStringLiteral("Arial"));
    // An empty name draws an empty label; QFont takes no size below 1.
    font.setPointSize(label.isEmpty() ? 1 : std::max(1, int(base.width() / label.size())));
    font.setWeight(75);
    return font;
}

QRectF ShapeEditor::paintClipRect(const QPainterPath& outline) const
{
    const QRectF r = outline.boundingRect();
    const QRectF c = crop();
    QRectF clip(r.x() + c.x(), r.y() + c.y(), r.width() - c.x() - c.width(), r.height() - c.y() - c.height());
    const double h = m_pen.widthF() / 2;
    if (h > 0)
        clip.adjust(-h, -h, h, h);
    return clip;
}

void ShapeEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    if (!painter || !painter->paintEngine() || !library)
        return;
    SceneEditor* scene = sceneEditor();
    const int frame = scene ? scene->currentSceneFrame() : 0;
    if (frame < startFrame() || frame > endFrame())
        return;
    const VirtualPreset preset = virtualPreset();
    ITornquil* host = library->tornquil();
    const bool internal = library->internalMode();
    const bool liveInputs = !scene || scene->drawVirtualTextures;
    auto* parentShape = dynamic_cast<ShapeEditor*>(parentEditor());
    if (parentShape && !isShapeKind(parentShape->editorType()))
        parentShape = nullptr;
    const bool followsParent = preset.layoutType == 100 && preset.layoutIndex == 100 && parentShape;

    painter->save();
    if (!host || !internal || !liveInputs || preset.layoutType < 0 || preset.layoutIndex < 0) {
        // Plain: hidden inside the production system for presets of -2 and below.
        if (internal && (preset.layoutType <= -2 || preset.layoutIndex <= -2)) {
            painter->restore();
            return;
        }
        painter->setRenderHints(kHints, true);
        const QPainterPath outline = path();
        painter->setClipRect(paintClipRect(outline), Qt::IntersectClip);
        painter->setOpacity(opacity() / 100.0);
        const QPen pen = followsParent ? parentShape->pen() : m_pen;
        const QBrush brush = followsParent ? parentShape->brush() : m_brush;
        drawOutline(painter, outline, pen, brush, stroke().position);
        if (isExported()) {
            const QRectF base = baseRect();
            const QString label = aliasName();
            painter->setFont(labelFont(base, label));
            painter->setPen(Qt::white);
            painter->setBrush(Qt::NoBrush);
            painter->drawText(base, label, QTextOption(Qt::AlignHCenter | Qt::AlignVCenter));
        }
        painter->restore();
        return;
    }

    // A live input or an engine bus inside the path.
    Media* media = host->media(preset.layoutType, preset.layoutIndex);
    painter->setRenderHints(kHints, true);
    const QPainterPath outline = path();
    const QRectF clip = paintClipRect(outline);
    painter->setOpacity(opacity() / 100.0);
    VirtualPreset p = preset;
    if (followsParent) {
        p = parentShape->virtualPreset();
        media = host->media(p.layoutType, p.layoutIndex);
        if (!media && p.layoutType == -1 && p.layoutIndex == -1) {
            painter->setClipRect(clip, Qt::IntersectClip);
            drawOutline(painter, outline, parentShape->pen(), parentShape->brush(), parentShape->stroke().position);
            painter->restore();
            return;
        }
    }
    GLTexture* texture = media ? media->texture() : nullptr;
    QRectF source;
    QRectF target;
    if (media) {
        if (media->enableChromakey())
            setNeedUpdateCache(true);
        if (texture) {
            const QRect c = media->renderCropRect();
            const QRect d = roundedRect(baseRect());
            QRect s;
            QRect t;
            if (p.placement == -1) {
                s = Utility::calculateDimensions(c, QSize(int(std::abs(clip.width())), int(std::abs(clip.height()))));
                t = Utility::calculateDimensions(d, s.size());
            } else {
                s = c;
                t = Utility::calculateDimensions(d, c.size());
                const int dx = (d.width() - t.width()) / 2;
                const int dy = (d.height() - t.height()) / 2;
                switch (p.placement) {
                case 0:
                    t.translate(-dx, -dy);
                    break;
                case 1:
                    t.translate(dx, -dy);
                    break;
                case 2:
                    t.translate(dx, dy);
                    break;
                case 3:
                    t.translate(-dx, dy);
                    break;
                default:
                    break;
                }
            }
            // A source's texture holds its picture top row first (unlike the buses' frame-buffers).
            source = QRectF(s);
            target = QRectF(t);
        }
    }
    auto drawPicture = [&] {
        GLFramebufferObject* fbo = texture ? texture->textureFbo() : nullptr;
        if (fbo && painter->paintEngine())
            drawTextureInPainter(painter, target, fbo->texture(), fbo->size(), source);
    };
    if (m_pen == QPen(Qt::NoPen)) {
        painter->setClipRect(clip, Qt::IntersectClip);
        // Only pictures are drawn here, and they take the clip's shape from the painter: an
        // upright rectangle is given as one, which the GL painter keeps without a stencil pass
        // over the whole frame.
        if (const std::optional<QRectF> upright = rectangleOf(outline))
            painter->setClipRect(*upright, Qt::IntersectClip);
        else
            painter->setClipPath(outline, Qt::IntersectClip);
        drawPicture();
        if (followsParent && isBus(p.layoutType))
            drawBus(painter, baseRect(), p.layoutIndex);
    } else if (stroke().position == 0) {
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setPen(m_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
        painter->setClipPath(outline, Qt::IntersectClip);
        drawPicture();
    } else {
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setClipPath(outline, Qt::IntersectClip);
        drawPicture();
        painter->setClipPath(outline, Qt::NoClip);
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setPen(m_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    }
    if (isBus(preset.layoutType))
        drawBus(painter, baseRect(), preset.layoutIndex);
    painter->restore();
}

} // namespace KStudio
