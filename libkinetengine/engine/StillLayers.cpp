/*
 * Lays still graphics layers over a decoded program picture on the CPU, and reads a layer's
 * texture again only when its key has changed. observe() compares each layer's key with the one
 * from the frame before and so decides which layers count as moving. compose() gets an overlay for
 * each layer through overlayFor(), then draws them in order over the source's bytes or over a
 * copy. It remembers its last result and the bytes each layer replaced, so that a layer can change
 * while the source's picture stands still.
 */
#include "libkinetengine/engine/StillLayers.h"

#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

// Frames in a row with a new picture that make a layer a moving one, and frames in a row
// standing still that make it a still one again.
constexpr int kMovingAfter = 2;
constexpr int kStillAfter = 15;

// A buffer of its own, so holders of the picture already handed out don't see it change.
std::shared_ptr<PictureBytes> copyOf(const PictureBytes& bytes)
{
    std::shared_ptr<PictureBytes> copy = framebytes::blank(bytes.size());
    std::memcpy(copy->data(), bytes.data(), bytes.size());
    return copy;
}

} // namespace

// The counts catch a new picture in the same texture; the pointers catch a replaced texture or
// framebuffer whose count happens to match the old one.
bool StillLayers::Key::operator==(const Key& other) const
{
    return media == other.media && texture == other.texture && framebuffer == other.framebuffer
           && mediaPictures == other.mediaPictures && texturePictures == other.texturePictures;
}

// Reads through media, which must not be null. Without a texture, the texture fields stay null and
// zero.
StillLayers::Key StillLayers::keyOf(Media* media)
{
    Key key;
    key.media = media;
    key.mediaPictures = media->pictures();
    if (GLTexture* texture = media->texture()) {
        key.texture = texture;
        key.framebuffer = texture->textureFbo();
        key.texturePictures = texture->pictures();
    }
    return key;
}

void StillLayers::observe(const std::vector<Media*>& onAir)
{
    std::vector<Motion> seen;
    seen.reserve(onAir.size());
    for (Media* media : onAir) {
        const Key key = keyOf(media);
        auto was = std::find_if(m_motion.begin(), m_motion.end(), [&](const Motion& m) { return m.key.media == media; });
        Motion motion;
        motion.key = key;
        if (was != m_motion.end()) {
            motion = *was;
            const bool changed = !(was->key == key);
            motion.key = key;
            motion.changedRun = changed ? motion.changedRun + 1 : 0;
            motion.stillRun = changed ? 0 : motion.stillRun + 1;
            // Between the two limits the flag keeps its value. A layer first seen in frame 1 that
            // changes in frames 2 and 3 has a run of 2 and becomes moving; one unchanged frame
            // then only sets stillRun to 1, and any change before 15 starts that count over.
            if (motion.changedRun >= kMovingAfter)
                motion.moving = true;
            else if (motion.stillRun >= kStillAfter)
                motion.moving = false;
        }
        seen.push_back(motion);
    }
    // Only layers on air are carried over, so one that comes back starts with both runs at zero
    // and not moving.
    m_motion = std::move(seen);
    // Layers taken off air let go of their pictures.
    m_prepared.erase(std::remove_if(m_prepared.begin(), m_prepared.end(),
                                    [&](const Prepared& p) {
                                        return std::find(onAir.begin(), onAir.end(), p.key.media) == onAir.end();
                                    }),
                     m_prepared.end());
}

bool StillLayers::moving(Media* layer) const
{
    auto it = std::find_if(m_motion.begin(), m_motion.end(), [&](const Motion& m) { return m.key.media == layer; });
    return it != m_motion.end() && it->moving;
}

std::shared_ptr<const LayerOverlay> StillLayers::overlayFor(Media* media, const QSize& canvas)
{
    const Key key = keyOf(media);
    auto it = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) { return p.key.media == media; });
    if (it != m_prepared.end() && it->key == key)
        return it->overlay;
    GLTexture* texture = media->texture();
    GLFramebufferObject* fbo = texture ? texture->textureFbo() : nullptr;
    // Nothing is scaled here: the texture must match the canvas exactly, and a current context is
    // needed for the read.
    if (!fbo || fbo->size() != canvas || texture->rect() != QRect(QPoint(0, 0), canvas) || !QOpenGLContext::currentContext())
        return nullptr;
    // The texture's rows in their order: row 0 holds the picture's top line.
    m_read.resize(size_t(canvas.width()) * size_t(canvas.height()) * 4);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
    // RGBA rows are multiples of 4 bytes, so an alignment of 4 adds no padding.
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    fbo->bind();
    gl->glReadPixels(0, 0, canvas.width(), canvas.height(), GL_RGBA, GL_UNSIGNED_BYTE, m_read.data());
    fbo->release();
    auto overlay = std::make_shared<LayerOverlay>();
    if (!overlay->prepare(m_read.data(), canvas.width(), canvas.height(), canvas.width() * 4, CpuConvert::Matrix::Bt709)) {
        qWarning("StillLayers: a layer of %dx%d cannot be laid over the program", canvas.width(), canvas.height());
        return nullptr;
    }
    if (it == m_prepared.end())
        it = m_prepared.insert(m_prepared.end(), Prepared());
    it->key = key;
    it->overlay = std::move(overlay);
    return it->overlay;
}

FrameBytes StillLayers::compose(const FrameBytes& base, const std::vector<Media*>& layers, const QSize& canvas)
{
    if (!base)
        return base;
    std::vector<Key> keys;
    std::vector<std::shared_ptr<const LayerOverlay>> overlays;
    for (Media* layer : layers) {
        std::shared_ptr<const LayerOverlay> overlay = overlayFor(layer, canvas);
        // Leaves the last composition's state as it was; layers already read stay prepared.
        if (!overlay)
            return nullptr;
        keys.push_back(keyOf(layer));
        overlays.push_back(std::move(overlay));
    }
    // m_base keeps its picture alive, so an equal pointer can't be a new picture at a reused
    // address. The keys are compared in order, so restacked layers are composed again.
    if (base == m_base && keys == m_keys)
        return m_out;

    std::shared_ptr<PictureBytes> out;
    bool dirty = false;
    if (base != m_base) {
        // A picture compose() has not seen is the source's newest, which no one has been handed:
        // every direct picture reaches the read-back through here.
        if (!overlays.empty()) {
            out = std::const_pointer_cast<PictureBytes>(base);
            dirty = true;
        }
    } else if (m_dirty) {
        // The picture handed on already holds the old layers: a copy of it with the picture
        // under them put back.
        out = copyOf(*m_out);
        // Last layer first, because an upper layer's saved bytes include the lower ones. With A
        // below B, undoing B brings back A's pixels, and undoing A then brings back the source's.
        for (size_t i = m_overlays.size(); i-- > 0;)
            m_overlays[i]->restoreUnder(out->data(), m_under[i]);
        // Stays true even when no layers are left, since the base's own bytes still hold the
        // earlier composition; later changes must start from m_out.
        dirty = true;
    } else if (!overlays.empty()) {
        // The base is still untouched here, so it can be copied again at the next change and no
        // replaced bytes need saving.
        out = copyOf(*base);
    }
    std::vector<std::vector<std::uint8_t>> under(overlays.size());
    if (out) {
        for (size_t i = 0; i < overlays.size(); ++i) {
            // Saved just before this layer is drawn and after the lower ones, which is the order
            // the undoing above relies on.
            if (dirty)
                overlays[i]->saveUnder(out->data(), under[i]);
            overlays[i]->composeOver(out->data());
        }
    }
    m_base = base;
    m_out = out ? FrameBytes(std::move(out)) : base;
    m_keys = std::move(keys);
    // The overlays are kept with their saved bytes, as m_prepared may hold a newer one for the
    // same layer by the time these are undone.
    m_overlays = std::move(overlays);
    m_under = std::move(under);
    m_dirty = dirty;
    return m_out;
}

// The key isn't compared, so the bounds are those of the last successful reading even if the
// picture has changed since.
QRect StillLayers::coverOf(Media* layer) const
{
    auto it = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) { return p.key.media == layer; });
    if (it == m_prepared.end() || !it->overlay)
        return QRect();
    const LayerOverlay::Bounds b = it->overlay->bounds();
    return QRect(b.x, b.y, b.width, b.height);
}

void StillLayers::forget(Media* media)
{
    m_motion.erase(std::remove_if(m_motion.begin(), m_motion.end(), [&](const Motion& m) { return m.key.media == media; }),
                   m_motion.end());
    m_prepared.erase(
        std::remove_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) { return p.key.media == media; }),
        m_prepared.end());
    if (std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& k) { return k.media == media; }))
        m_keys.clear(); // the next compose() lays the layers anew
}

void StillLayers::clear()
{
    m_motion.clear();
    m_prepared.clear();
    m_base.reset();
    m_out.reset();
    m_keys.clear();
    m_overlays.clear();
    m_under.clear();
    m_dirty = false;
}
