/*
 * Implements the fakes that stand in for a source, a transition and a view, and the checks that a
 * picture came out upright. SolidSource paints its picture with scissored clears, and ReadBackView
 * copies the mix frame-buffers into images and counts finished frames, so that a test on another
 * thread can wait for them. The quadrant checks each turn one pixel layout into RGB and share
 * checkQuadrants, which compares against the same colours SolidSource paints. FakeTransition draws
 * nothing and only moves its frame counter.
 */
#include "libkinetengine/tests/EngineTestSupport.h"

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <QGLFramebufferObject>

namespace enginetest {

// The order is shared: SolidSource::decodeVideo paints by these indexes and checkQuadrants
// compares by them, so both must change together.
const QColor kQuadrantColours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

namespace {

// The callback at returns the pixel at x, y with y = 0 as the top line, whatever the layout behind
// it.
bool checkQuadrants(const std::function<QColor(int x, int y)>& at, int width, int height, QString* why,
                    int tolerance)
{
    // Centres lie well away from the quadrant borders, where scaling or chroma subsampling mixes
    // colours. For 320x180 they are (80,45), (240,45), (80,135) and (240,135).
    const QPoint centres[4] = {{width / 4, height / 4},
                               {width * 3 / 4, height / 4},
                               {width / 4, height * 3 / 4},
                               {width * 3 / 4, height * 3 / 4}};
    const char* names[4] = {"top left", "top right", "bottom left", "bottom right"};
    bool ok = true;
    QString text;
    for (int i = 0; i < 4; ++i) {
        const QColor got = at(centres[i].x(), centres[i].y());
        const QColor& want = kQuadrantColours[i];
        // The limit is inclusive and alpha is ignored: with tolerance 40, a wanted 255 accepts 215
        // but not 214.
        const bool close = std::abs(got.red() - want.red()) <= tolerance
            && std::abs(got.green() - want.green()) <= tolerance && std::abs(got.blue() - want.blue()) <= tolerance;
        // The loop goes on after a mismatch, so the text names every wrong quadrant; a swapped
        // pair then shows as a flip or mirroring.
        if (!close) {
            ok = false;
            text += QString("%1 is (%2,%3,%4), wants (%5,%6,%7); ")
                        .arg(names[i])
                        .arg(got.red())
                        .arg(got.green())
                        .arg(got.blue())
                        .arg(want.red())
                        .arg(want.green())
                        .arg(want.blue());
        }
    }
    // Written on success as well, which clears an old reason.
    if (why)
        *why = text;
    return ok;
}

} // namespace

bool quadrantsUpright(const QByteArray& rgb24, int width, int height, QString* why, int tolerance)
{
    // Lines are taken as width * 3 bytes without padding; 320x180 needs 172800. A longer array
    // passes.
    if (rgb24.size() < width * height * 3) {
        if (why)
            *why = QString("%1 bytes for %2x%3").arg(rgb24.size()).arg(width).arg(height);
        return false;
    }
    return checkQuadrants(
        [&](int x, int y) {
            const int i = (y * width + x) * 3;
            // The cast matters where char is signed: a byte of 255 would otherwise read as -1.
            return QColor(quint8(rgb24[i]), quint8(rgb24[i + 1]), quint8(rgb24[i + 2]));
        },
        width, height, why, tolerance);
}

bool quadrantsUpright(const QImage& image, QString* why, int tolerance)
{
    if (image.isNull()) {
        if (why)
            *why = "no image";
        return false;
    }
    return checkQuadrants([&](int x, int y) { return image.pixelColor(x, y); }, image.width(), image.height(), why,
                          tolerance);
}

// The buffer's length cannot be checked here: the caller must supply width * height * 3 / 2 bytes
// with no row padding.
bool quadrantsUprightNv12(const unsigned char* nv12, int width, int height, QString* why, int tolerance)
{
    if (!nv12) {
        if (why)
            *why = "no frame";
        return false;
    }
    return checkQuadrants(
        [&](int x, int y) {
            const double Y = nv12[y * width + x] - 16.0;
            // One chroma row serves two lines, and x is rounded down to its pair: x=81, y=45 at
            // width 320 reads offset 57600 + 7040 + 80.
            const unsigned char* uv = nv12 + width * height + (y / 2) * width + (x / 2) * 2;
            const double cb = uv[0] - 128.0, cr = uv[1] - 128.0;
            auto clamp = [](double v) { return int(std::max(0.0, std::min(255.0, v + 0.5))); };
            // BT.709, limited range.
            return QColor(clamp(1.164 * Y + 1.793 * cr), clamp(1.164 * Y - 0.213 * cb - 0.533 * cr),
                          clamp(1.164 * Y + 2.112 * cb));
        },
        width, height, why, tolerance);
}

bool quadrantsUprightUyvy(const unsigned char* uyvy, int width, int height, QString* why, int tolerance)
{
    if (!uyvy) {
        if (why)
            *why = "no frame";
        return false;
    }
    return checkQuadrants(
        [&](int x, int y) {
            // Four bytes hold two pixels, so both share one Cb and Cr while luma sits at byte 1
            // for an even x and byte 3 for an odd one.
            const unsigned char* pair = uyvy + size_t(y) * size_t(width) * 2 + size_t(x / 2) * 4;
            const double Y = pair[x % 2 == 0 ? 1 : 3] - 16.0;
            const double cb = pair[0] - 128.0, cr = pair[2] - 128.0;
            auto clamp = [](double v) { return int(std::max(0.0, std::min(255.0, v + 0.5))); };
            return QColor(clamp(1.164 * Y + 1.793 * cr), clamp(1.164 * Y - 0.213 * cb - 0.533 * cr),
                          clamp(1.164 * Y + 2.112 * cb));
        },
        width, height, why, tolerance);
}

// No texture is made here, as the constructor may run on a thread without the right context. The
// source starts out playing, with the same state value setPlaying(true) sets.
SolidSource::SolidSource(MediaPreset& preset, const QColor& colour, int width, int height)
    : GeneratedSource(preset), m_colour(colour), m_w(width), m_h(height)
{
    setSize(width, height);
    m_renderCropRect = QRect(0, 0, width, height);
    m_playState = 2;
}

bool SolidSource::decodeVideo(const TimeStamp*)
{
    // Counted before any early return, so decodes() includes the calls that gave no picture.
    m_decodes.fetch_add(1);
    // The exchange reads and clears the request in one step, so each request is served once even
    // if another thread sets it.
    if (m_release.exchange(false)) {
        delete m_texture;
        m_texture = nullptr;
        // Without this the code below would make a new texture in the same call.
        // setDecodeResult(true) starts production again.
        m_produce = false;
    }
    if (!m_produce)
        return false;
    if (!m_texture) {
        m_texture = new GLTexture;
        if (!m_texture->createFbo(m_w, m_h, nullptr, GL_RGBA, GL_RGBA))
            return false;
        m_texture->setEnableTexture(true);
    }
    m_renderCropRect = QRect(0, 0, m_w, m_h);
    GLFramebufferObject* temp = m_texture->tempTextureFbo(0);
    if (!temp)
        return false;
    temp->bind();
    glViewport(0, 0, temp->width(), temp->height());
    // glClear ignores the viewport but obeys the scissor, which is what confines each fill to its
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    auto fill = [](const QRect& r, const QColor& c) {
        glScissor(r.x(), r.y(), r.width(), r.height());
        glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (m_quadrants) {
        // Engine pictures are stored top-down: rows from 0 are the picture's top.
        const int hw = m_w / 2, hh = m_h / 2;
        // The right and lower parts take the remainder, so odd sizes leave no gap: a width of 321
        // splits into 160 and 161.
        fill(QRect(0, 0, hw, hh), kQuadrantColours[0]);
        fill(QRect(hw, 0, m_w - hw, hh), kQuadrantColours[1]);
        fill(QRect(0, hh, hw, m_h - hh), kQuadrantColours[2]);
        fill(QRect(hw, hh, m_w - hw, m_h - hh), kQuadrantColours[3]);
    } else {
        fill(QRect(0, 0, m_w, m_h), m_colour); // the first rows: GL's origin is the lower left corner
    }
    // Both are context state; a scissor left on would cut later clears in this context.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    temp->release();
    return true;
}

void FakeTransition::decodeVideo()
{
    ++decodes;
    if (m_state.load() != Playing)
        return;
    // Three frames from 0 stop on the third call. The position stays at 3, so a restart without
    // resetFrame() stops on its first call.
    const int next = m_current.load() + 1;
    m_current = next;
    if (next >= m_end)
        m_state = Stopped;
}

void FakeTransition::setVirtualTexture(int index, Media* media)
{
    if (index == 0 || index == 1)
        slot[index] = media;
}

// A zero length goes straight to Stopped. The direction is only recorded; decodeVideo() counts
// upwards either way.
void FakeTransition::start(bool reverse)
{
    ++starts;
    m_reverse = reverse;
    m_state = m_end > 0 ? Playing : Stopped;
}

void FakeTransition::seeking(double, int percent)
{
    lastPercent = percent;
    // Integer division rounds down: 50 percent of 25 frames is frame 12. The seconds are ignored
    // and the play state is untouched.
    m_current = m_end * percent / 100;
}

void ReadBackView::mixing()
{
    m_mixings.fetch_add(1);
    TextureManager* textures = EngineServices::textureManager();
    if (!textures)
        return;
    // The slow read-back fills local images first, so the mutex is held only for the copy. A
    // missing frame-buffer leaves a null image, which replaces the earlier picture.
    QImage images[4];
    for (int i = 0; i < 4; ++i) {
        if (GLFramebufferObject* fbo = textures->fbos(i))
            images[i] = GLTexture::pictureImage(fbo); // as a view shows it
    }
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < 4; ++i)
        m_images[i] = images[i];
}

void ReadBackView::mixingFinished()
{
    QMutexLocker lock(&m_mutex);
    // Raised under the mutex, so a waiter cannot miss the wake between its test and its wait.
    ++m_finished;
    m_condition.wakeAll();
}

// The count is a running total, not a number of further calls: read finished() before triggering a
// frame, then wait for that value plus one.
bool ReadBackView::waitFinished(int count, int timeoutMs)
{
    // One deadline covers the whole wait, so wakes that come too early do not extend it.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_finished < count) {
        // On timeout the total is tested once more, as the last call may have arrived just as the
        // wait ran out.
        if (!m_condition.wait(&m_mutex, deadline))
            return m_finished >= count;
    }
    return true;
}

int ReadBackView::finished() const
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

QImage ReadBackView::image(int index) const
{
    QMutexLocker lock(&m_mutex);
    // An index outside 0..3 gives a null image.
    return index >= 0 && index < 4 ? m_images[index] : QImage();
}

} // namespace enginetest
