/*
 * Moves a ticker by blitting two picture-sized strips, one entering and one leaving, into the
 * source texture; once the offset has covered a tile length they swap roles. Text goes from
 * setPreset to a pool task that swaps in the tiles and raises ready; OSC characters go from
 * messageReceived through the glyph queue into the strips. decodeVideo consumes both: it builds
 * the GL objects to the size in mediaInfo, draws a frame and advances the scroll. Both modes share
 * offset, enteringStrip, lastLength, atEnd and needUpload, whose meaning depends on the mode that
 * set them.
 */
#include "libkinetengine/sources/scrolltext/ScrollText.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/gl/GLWrappers.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/threads/ThreadRetire.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadBuffer.h"
#include "libkinetengine/osc/QOSCReceiver.h"

#include <QDebug>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>
#include <QTextDocument>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

ScrollText::ScrollText(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaTicker);
}

ScrollText::~ScrollText()
{
    ready.store(0);
    stop();
    // A layout still running on the pool swaps its tiles into this object: wait for it.
    ++m_generation;
    m_render.waitForFinished();
    releaseReceiver(); // queued messages to this object are dropped with it
    delete strips[0];
    delete strips[1];
    strips[0] = strips[1] = nullptr;
    delete uploadBuffer;
    uploadBuffer = nullptr;
    delete m_texture;
    m_texture = nullptr;
}

bool ScrollText::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(false);
    // outputSize reads this copy, so the layout and the OSC picture take their size from it; a
    // text laid out before loadMedia uses whatever size the preset held until then.
    if (ProjectPreset* project = EngineServices::projectPreset())
        *videoOutput() = *project->videoOutput();
    return true;
}

// decodeVideo draws in state 2 alone. Neither pause nor stop touches the offset, so playing again
// goes on from where the text stood; the fromStart argument is not used.
void ScrollText::play(bool) { m_playState.store(2); }
void ScrollText::pause() { m_playState.store(1); }
void ScrollText::stop() { m_playState.store(0); }

void ScrollText::addPlayStatusCallback(IPlayStatusCallback* callback) { m_playStatus.add(callback); }
void ScrollText::removePlayStatusCallback(IPlayStatusCallback* callback) { m_playStatus.remove(callback); }

QSize ScrollText::outputSize() const { return QSize(videoOutput()->width, videoOutput()->height); }

ScrollText::State ScrollText::state() const
{
    QMutexLocker lock(&mutex);
    return State{ready.load(), offset,     enteringStrip, tileIndex,  tileCount, lastLength,
                 tileLength,   atEnd,      needUpload,    int(glyphs.size()), carry, fillStrip};
}

void ScrollText::resetOscState()
{
    fillStrip = carry = tileIndex = offset = enteringStrip = lastLength = 0;
    needUpload = atEnd = started = false;
}

void ScrollText::waitForRender() { m_render.waitForFinished(); }

void ScrollText::setPreset(const QString& newText, int newDirection, int newSpeed)
{
    // One layout at a time: an earlier one finishes (and is then dropped as stale) first.
    m_render.waitForFinished();
    {
        // Taken only after the wait above: the task needs this mutex to swap its tiles in, so
        // waiting with it held would deadlock.
        QMutexLocker lock(&mutex);
        const bool change = newText != text || newDirection != direction;
        if (mode == TextMode) {
            text = newText;
            direction = newDirection;
            speed = newSpeed;
            if (!change)
                return; // a new speed alone is used from the next frame on
        } else {
            fillStrip = tileIndex = offset = enteringStrip = lastLength = 0;
            needUpload = atEnd = started = false;
            mode = TextMode;
            text = newText;
            direction = newDirection;
            speed = newSpeed;
        }
        // Keeps further frames from scrolling the old tiles in the new direction; renderText
        // raises it again once the new tiles are in.
        ready.store(0);
    }
    // Has to come before the task is started, because the task ends with play(false) and a later
    // pause could undo that.
    pause();
    m_render = QtConcurrent::run([this] { renderText(this, false); });
}

void ScrollText::renderText(ScrollText* source, bool force) { source->renderText(force); }

// Lays the document out once and paints it once per tile, shifted by a tile length each time. For
// horizontal scrolling the text width stays unset, so a paragraph runs on as one long line; for
// vertical scrolling it wraps at the output width.
ScrollText::Tiles ScrollText::layout(const QString& html, int dir, int outWidth, int outHeight)
{
    Tiles result;
    const bool horizontal = dir == 0 || dir == 1;
    QTextDocument document;
    if (!horizontal)
        document.setTextWidth(outWidth);
    document.setHtml(html);
    const QSizeF size = document.size();
    result.textWidth = int(std::lround(size.width()));
    result.textHeight = int(std::lround(size.height()));
    int textLength = 0;
    if (horizontal) {
        result.width = std::max(2, outWidth);
        result.height = std::max(2, std::min(outHeight, result.textHeight));
        result.tileLength = result.width;
        textLength = result.textWidth;
    } else {
        result.width = std::max(2, std::min(outWidth, result.textWidth));
        result.height = std::max(2, outHeight);
        result.tileLength = result.height;
        textLength = result.textHeight;
    }
    // At 1920 pixels per tile, a text of 3000 gives 3000 / 1920 + 1 = 2 tiles, one of 3840 gives 3
    // with the last one blank, and one of 500 still gives 2. There are never fewer than two, which
    // the end of a pass in render() relies on.
    const int count = std::max(result.tileLength, textLength) / result.tileLength + 1;
    for (int i = 0; i < count; ++i) {
        QImage tile(result.width, result.height, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        if (horizontal)
            painter.translate(-i * result.tileLength, 0);
        else
            painter.translate(0, -i * result.tileLength);
        document.drawContents(&painter);
        painter.end();
        result.images.append(tile);
    }
    // The part of the last tile that holds text: 1920 + 3000 - 2 * 1920 = 1080. It is 0 for a text
    // of exactly 3840, and negative for a text shorter than a tile (500 gives -1420), where the
    // second tile is blank.
    result.lastLength = result.tileLength + textLength - count * result.tileLength;
    return result;
}

// Copies the text and direction under the lock, lays them out without it, then locks again and
// publishes the tiles only if neither has changed. The new size in mediaInfo is what makes
// decodeVideo rebuild its texture and strips.
void ScrollText::renderText(bool force)
{
    QString html;
    int dir = 0;
    const int generation = m_generation.load();
    {
        QMutexLocker lock(&mutex);
        html = text;
        dir = direction;
    }
    const QSize out = outputSize();
    Tiles laid = layout(html, dir, out.width(), out.height());
    QMutexLocker lock(&mutex);
    if (generation != m_generation.load() || html != text || dir != direction)
        return; // replaced or going while it was laid out
    tiles = laid.images;
    mediaInfo()->width = laid.width;
    mediaInfo()->height = laid.height;
    tileCount = tiles.size();
    tileLength = laid.tileLength;
    lastLength = laid.lastLength;
    // Backwards, the pass starts with the last tile, and its blank part is skipped: with 1080 of
    // 1920 used, the offset starts at 840, which puts the tile at x = -1080 with its text just
    // outside the left edge.
    if (mode == TextMode || force)
        offset = forward() ? 0 : tileLength - lastLength;
    enteringStrip = 0;
    tileIndex = forward() ? 0 : tileCount - 1;
    needUpload = true;
    atEnd = false;
    ready.store(1);
    play(false);
    qDebug().noquote() << QString("width %1 height %2 imgCount %3 lastWidth %4")
                              .arg(laid.textWidth)
                              .arg(laid.textHeight)
                              .arg(tileCount)
                              .arg(lastLength);
}

void ScrollText::setOscNetwork(const QString& bindAddress, const QStringList& allowedSenders, int maxText)
{
    m_bindAddress = bindAddress;
    m_allowedSenders = allowedSenders;
    // Read for each message, so a new limit holds from the next one on, while the address and the
    // senders are handed over only when a receiver is made. Zero or a negative value selects the
    // default.
    m_maxOscText = maxText > 0 ? maxText : DefaultMaxOscText;
}

bool ScrollText::setPreset(const QString& address, int port, const QFont& glyphFont, const QColor& glyphColor,
                           int newDirection, int newSpeed)
{
    // The same port keeps the running receiver, together with the network settings it was made
    // with. The exchange is done before the lock is taken, so stopping an old receiver does not
    // hold up a frame.
    if (!(port == oscPort && receiver)) {
        releaseReceiver();
        receiver = new QOSCReceiver();
        receiver->setBindAddress(m_bindAddress);
        receiver->setAllowedSenders(m_allowedSenders);
        if (receiver->open(unsigned(std::max(0, port)))) {
            connect(receiver, &QOSCReceiver::messageReceived, this, &ScrollText::messageReceived);
            receiver->start();
        }
    }
    QMutexLocker lock(&mutex);
    // A repeated call in OSC mode leaves the scroll and the queue alone: the ticker runs on, and
    // only characters that arrive later use the new font and colour, since each glyph is painted
    // on arrival.
    if (mode != OscMode)
        resetOscState();
    oscAddress = address;
    oscPort = port;
    font = glyphFont;
    color = glyphColor;
    mode = OscMode;
    direction = newDirection;
    speed = newSpeed;
    return receiver->isOpen();
}

void ScrollText::releaseReceiver()
{
    if (!receiver)
        return;
    // The receiver reads only its own socket and settings: one whose loop does not end in
    // time is left to end by itself, cut off from this source.
    disconnect(receiver, &QOSCReceiver::messageReceived, this, &ScrollText::messageReceived);
    receiver->stop();
    retireThread(receiver, QOSCReceiver::StopWaitMs, "OSC receiver");
    // A second call then returns at once, and the next OSC setPreset makes a new receiver.
    receiver = nullptr;
}

// Takes the first string argument of a message sent to oscAddress and queues one image per
// character. The first text after ready was 0 also sets the tile length, which no layout provides
// in this mode, and starts playing.
void ScrollText::messageReceived(const QOSCMessage& message)
{
    QString found;
    for (int i = 0; i < message.getSize(); ++i) {
        if (message.getAddress() == oscAddress && message.isStringArgument(i)) {
            found = message.getArgumentAsString(i);
            break;
        }
    }
    if (found.isEmpty())
        return;
    if (found.size() > m_maxOscText) {
        qWarning() << "scrolling text: OSC text of" << found.size() << "characters cut to" << m_maxOscText;
        found.truncate(m_maxOscText);
    }
    QMutexLocker lock(&mutex);
    if (mode != OscMode)
        return;
    const QFontMetrics metrics(font);
    for (const QChar c : found) {
        if (glyphs.size() >= MaxQueuedGlyphs) {
            qWarning() << "scrolling text: glyph queue full; the rest of the message is dropped";
            break;
        }
        const int w = metrics.horizontalAdvance(c);
        const int h = metrics.height();
        // A character without an advance has nothing to scroll, and an image of zero width could
        // not be painted on.
        if (w <= 0 || h <= 0)
            continue;
        QImage glyph(w, h, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(color);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, w, h), QString(c));
        painter.end();
        // Kept with its first row first: it is written into the strip's texture row by row
        // from the strip's first row, as the text tiles are.
        glyphs.append(glyph);
    }
    const QSize out = outputSize();
    mediaInfo()->width = out.width();
    mediaInfo()->height = std::max(2, std::min(metrics.height(), out.height()));
    if (ready.load() == 0) {
        resetOscState();
        tileLength = mediaInfo()->width;
        ready.store(1);
        play(false);
    }
}

// Rebuilds the GL objects when the picture size has changed, then draws one frame if the source is
// playing. Returns false when there is nothing to show or something could not be created; the
// pointer left null makes the next call try again.
bool ScrollText::decodeVideo(const TimeStamp*)
{
    if (ready.load() == 0)
        return false;
    int w = 0, h = 0;
    {
        QMutexLocker lock(&mutex);
        w = mediaInfo()->width;
        h = mediaInfo()->height;
    }
    if (w <= 0 || h <= 0)
        return false;
    if (!m_texture || m_texture->width() != w || m_texture->height() != h || !uploadBuffer) {
        delete m_texture;
        m_texture = new GLTexture();
        if (!m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA)) {
            delete m_texture;
            m_texture = nullptr;
            return false;
        }
        m_texture->setEnableTexture(true);
        forEachOwner([&](InitializeCallback* owner) {
            owner->textureCreated(this);
            owner->initializeCallback();
        });
        for (GLFramebufferObject*& strip : strips) {
            delete strip;
            strip = new GLFramebufferObject(w, h, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        }
        delete uploadBuffer;
        uploadBuffer = new UploadBuffer();
        if (!uploadBuffer->initialize(w, w, h, EnumType::BGRA)) {
            delete uploadBuffer;
            uploadBuffer = nullptr;
            return false;
        }
        QMutexLocker lock(&mutex);
        // The new strips hold nothing yet, so the current tile has to be written again even though
        // the scroll has not moved on.
        needUpload = true;
    }
    if (playState() != 2)
        return false;
    if (mode == OscMode)
        renderOsc();
    else if (mode == TextMode)
        render();
    return true;
}

void ScrollText::clear(GLFramebufferObject* fbo)
{
    fbo->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fbo->release();
}

// Source and target have the same size, so nothing is scaled; whatever falls outside the texture
// at this position is cut off by GL.
void ScrollText::blit(GLFramebufferObject* strip, int x, int y)
{
    const QRect whole(0, 0, m_texture->width(), m_texture->height());
    QGLFramebufferObject::blitFramebuffer(m_texture->textureFbo(), QRect(x, y, whole.width(), whole.height()), strip,
                                          whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void ScrollText::uploadTile(int index, GLFramebufferObject* strip)
{
    LibEffect* effects = EngineServices::libEffect();
    if (!effects || index < 0 || index >= tiles.size())
        return;
    const QImage& tile = tiles.at(index);
    const int w = m_texture->width(), h = m_texture->height();
    // New tiles may be swapped in after decodeVideo has read the size. They are skipped here; the
    // next frame builds a texture that fits and asks for the upload again.
    if (tile.width() != w || tile.height() != h)
        return;
    uploadBuffer->uploadBuffer(const_cast<unsigned char*>(tile.constBits()));
    effects->bgra_to_rgba(strip, m_texture->rect(), uploadBuffer->bufferRgb(), w * 4, w, h, EnumType::BGRA,
                          colorSpace()[1], true, true, false);
}

// Draws both strips at the current offset, then works out the state for the next frame. They
// always lie one picture apart: going left with w = 1920 and offset 600, the entering strip starts
// at 1320, where the leaving one, placed at -600, ends.
void ScrollText::render()
{
    bool passEnded = false;
    {
        QMutexLocker lock(&mutex);
        const int w = m_texture->width(), h = m_texture->height();
        const int first = forward() ? 0 : tileCount - 1;
        clear(m_texture->textureFbo());
        GLFramebufferObject* entering = strips[enteringStrip];
        GLFramebufferObject* leaving = strips[1 - enteringStrip];
        if (needUpload) {
            // A pass begins here, so the leaving strip must be blank too, or the end of the
            // previous text would show beside the new one.
            if (tileIndex == first) {
                clear(strips[0]);
                clear(strips[1]);
            } else {
                clear(entering);
            }
            uploadTile(std::max(0, std::min(tileIndex, tileCount - 1)), entering);
            needUpload = false;
        }
        QPoint in, out;
        bool draw = true;
        switch (direction) {
        case 0:
            in = {w - offset, 0};
            out = {-offset, 0};
            break;
        case 1:
            in = {offset - w, 0};
            out = {offset, 0};
            break;
        case 2:
            in = {0, offset - h};
            out = {0, offset};
            break;
        case 3:
            in = {0, h - offset};
            out = {0, -offset};
            break;
        // An unknown direction leaves the texture cleared, while the offset still advances below.
        default:
            draw = false;
            break;
        }
        if (draw) {
            if (!atEnd)
                blit(entering, in.x(), in.y());
            blit(leaving, out.x(), out.y());
        }

        int limit = tileLength - speed;
        // Forwards, the last tile has left once its text is out, after 1080 pixels in the example
        // rather than 1920. Backwards, the blank part was already skipped at the start, so the
        // full length applies.
        if (forward() && atEnd)
            limit = lastLength;
        if (offset < limit) {
            offset += speed;
        } else {
            if (atEnd)
                offset = forward() ? 0 : tileLength - lastLength;
            else
                offset = offset + speed - tileLength;
            // The overshoot above carries into the next tile to keep the pace even: at speed 7 and
            // length 1920, offset 1918 becomes 5. After the last tile the strips swap once more
            // with nothing entering; as there are at least two tiles, the reset index then fails
            // this test and the atEnd branch starts the next pass.
            const bool noFurtherTile = forward() ? tileIndex >= tileCount - 1 : tileIndex <= 0;
            if (noFurtherTile) {
                enteringStrip = 1 - enteringStrip;
                tileIndex = first;
                atEnd = true;
            } else if (atEnd) {
                enteringStrip = 0;
                tileIndex = first;
                atEnd = false;
                needUpload = true;
                passEnded = true;
            } else {
                enteringStrip = 1 - enteringStrip;
                tileIndex += forward() ? 1 : -1;
                needUpload = true;
            }
        }
    }
    // Told without the lock: the listener may pause or restart the source.
    if (passEnded)
        m_playStatus.forEach([](IPlayStatusCallback* listener) { listener->endPlayCallback(); });
}

// Writes columns fromX to fromX + width of the glyph at column toX of the strip being filled. Rows
// are limited to the strip's height because GL rejects an upload that reaches outside the texture.
// The unpack settings go back to GL's defaults and the earlier texture is bound again, so later
// uploads are not skewed.
void ScrollText::drawGlyph(const QImage& glyph, int fromX, int toX, int width)
{
    GLFramebufferObject* strip = strips[fillStrip];
    const int rows = std::min(glyph.height(), strip->height());
    if (width <= 0 || rows <= 0)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, strip->texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, glyph.bytesPerLine() / 4);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, fromX);
    glTexSubImage2D(GL_TEXTURE_2D, 0, toX, 0, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, glyph.constBits());
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

// Fills one strip from the glyph queue, draws both and advances, from right to left whatever the
// direction is. Filling and scrolling are separate: fillStrip and lastLength say where the next
// glyph goes, enteringStrip and offset what is seen.
void ScrollText::renderOsc()
{
    QMutexLocker lock(&mutex);
    const int w = m_texture->width();
    const int full = mediaInfo()->width;
    clear(m_texture->textureFbo());
    if (glyphs.isEmpty() && !started) {
        // Blanks the strips once after a text has run out; the reset clears needUpload, so idle
        // frames do not repeat it.
        if (needUpload) {
            clear(strips[0]);
            clear(strips[1]);
            resetOscState();
            qDebug() << "empty";
        }
        return;
    }
    if (!glyphs.isEmpty()) {
        if (needUpload || atEnd) {
            clear(strips[enteringStrip]);
            // A strip can fill up without cutting a glyph: 1896 + 24 = 1920 leaves carry at 0, so
            // the length is tested as well.
            if (carry > 0 || lastLength == full) {
                lastLength = 0;
                fillStrip = 1 - fillStrip;
                needUpload = false;
                atEnd = false;
            }
        }
        // Every glyph waiting goes in, as far as the strip being filled takes them: a message
        // shows whole in the next picture however rarely pictures are drawn (a stopped scene
        // draws few), and a frame writes no more than one strip.
        while (!glyphs.isEmpty() && lastLength < full) {
            const QImage glyph = glyphs.first();
            // A glyph that does not fit is split over two strips: with 1910 of 1920 used and a
            // width of 24, 10 columns go in here and carry becomes 10. It stays at the head of the
            // queue, and the next strip starts with its other 14 columns.
            if (lastLength + glyph.width() > full) {
                const int part = full - lastLength;
                drawGlyph(glyph, 0, lastLength, part);
                carry = part;
                lastLength = full;
            } else if (carry > 0) {
                drawGlyph(glyph, carry, lastLength, glyph.width() - carry);
                lastLength += glyph.width() - carry;
                carry = 0;
                glyphs.removeFirst();
            } else {
                drawGlyph(glyph, 0, lastLength, glyph.width());
                lastLength += glyph.width();
                glyphs.removeFirst();
            }
        }
        // Keeps the frames scrolling after the queue has run empty, until the last strip has left.
        started = true;
    }
    if (!atEnd)
        blit(strips[enteringStrip], w - offset, 0);
    blit(strips[1 - enteringStrip], -offset, 0);

    // Glyphs that arrive while a partly filled strip is leaving are appended to it; lastLength
    // grows with them, and so does this limit.
    const int limit = atEnd ? lastLength : tileLength - speed;
    if (offset < limit) {
        offset += speed;
    } else if (atEnd) {
        offset = 0;
        enteringStrip = 0;
        needUpload = true;
        atEnd = false;
        started = false;
    } else {
        offset = offset + speed - tileLength;
        enteringStrip = 1 - enteringStrip;
        // The loop above leaves glyphs waiting only when the strip is full, so here they need the
        // other strip; with none waiting, nothing enters behind the strip now leaving.
        if (glyphs.isEmpty())
            atEnd = true;
        else
            needUpload = true;
    }
}
