#pragma once
// The engine source of a ticker (media kind 32768): either a rich-text document that scrolls
// through the picture in one of four directions (text mode), or characters that arrive as OSC
// messages and join a right-to-left ticker as they come (OSC mode). Video only.
//
// Text mode: the document is laid out and cut into tiles of one picture length on Qt's
// global thread pool; each frame the tile coming into view and the one leaving are blitted
// from two strip frame-buffers into the source texture at the scroll offset. OSC mode: each
// character becomes a glyph image on arrival and each frame writes the glyphs waiting into the
// strip being filled, as many as it takes.
//
// Threads: setPreset and the OSC slot on the thread that made the source (the receiver's
// messages are queued to it); the render task on the thread pool; decodeVideo on the
// processing thread with the engine's context current. The mutex guards the text, the tiles,
// the glyph queue and the scroll state; the render task lays out without it and swaps the
// finished tiles in under it, so no frame waits for a layout. The destructor waits for a
// render task still running.
//
// Ownership: the source owns its strips, upload buffer and OSC receiver.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/osc/QOSCMessage.h"
#include "libkinetengine/sources/Media.h"

#include <QColor>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>

class GLFramebufferObject;
class QOSCReceiver;
class UploadBuffer;

class ScrollText : public QObject, public Media, public MediaPreset {
    Q_OBJECT
public:
    enum Mode { TextMode = 0, OscMode = 1 };
    // Characters taken from one OSC message, and glyphs waiting at most.
    static constexpr int DefaultMaxOscText = 256;
    static constexpr int MaxQueuedGlyphs = 4096;

    explicit ScrollText(MediaPreset& preset);
    ~ScrollText() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    // Text mode: an HTML document, a direction (0 left, 1 right, 2 up, 3 down) and the
    // pixels per frame.
    void setPreset(const QString& text, int direction, int speed);
    // OSC mode; true when the receiver listens on the port.
    bool setPreset(const QString& oscAddress, int oscPort, const QFont& font, const QColor& color, int direction,
                   int speed);
    // Who may put text on air, read when the next OSC receiver is made: the address to listen
    // on (empty: this machine only), the senders allowed (empty: any that reaches the
    // address) and the characters taken from one message.
    void setOscNetwork(const QString& bindAddress, const QStringList& allowedSenders,
                       int maxText = DefaultMaxOscText);

    void renderText(bool force);
    static void renderText(ScrollText* source, bool force);
    // Waits for a render task still running (tests, and before destruction).
    void waitForRender();

    // The scroll state, for tests and the status display (taken under the mutex).
    struct State {
        int ready, offset, enteringStrip, tileIndex, tileCount, lastLength, tileLength;
        bool atEnd, needUpload;
        int queuedGlyphs, carry, fillStrip;
    };
    State state() const;

public slots:
    void messageReceived(const QOSCMessage& message);

public:
    // The tiles of a document for an output size: what the render task makes.
    struct Tiles {
        QList<QImage> images;
        int width = 0, height = 0, tileLength = 0, lastLength = 0, textWidth = 0, textHeight = 0;
    };
    static Tiles layout(const QString& text, int direction, int outWidth, int outHeight);

private:
    void render();
    void renderOsc();
    bool forward() const { return direction == 0 || direction == 2; }
    void resetOscState();
    // Stops the OSC receiver and lets it go without waiting on a loop that hangs.
    void releaseReceiver();
    void uploadTile(int index, GLFramebufferObject* strip);
    void drawGlyph(const QImage& glyph, int fromX, int toX, int width);
    void blit(GLFramebufferObject* strip, int x, int y);
    void clear(GLFramebufferObject* fbo);
    QSize outputSize() const;

    QList<QImage> tiles;
    mutable QMutex mutex;
    std::atomic<int> ready{0};
    int speed = 10;
    int offset = 0;
    int enteringStrip = 0;
    int tileIndex = 0;
    int tileCount = 0;
    int direction = 1;
    int lastLength = 0;
    int tileLength = 0;
    bool needUpload = true;
    bool atEnd = false;
    QString text;
    std::atomic<int> mode{TextMode};
    GLFramebufferObject* strips[2] = {nullptr, nullptr};
    UploadBuffer* uploadBuffer = nullptr;
    ListenerList<IPlayStatusCallback> m_playStatus;
    QOSCReceiver* receiver = nullptr;
    QString oscAddress;
    int oscPort = -1;
    QFont font;
    QColor color;
    bool started = false;
    int fillStrip = 0;
    int carry = 0;
    QList<QImage> glyphs;

    QFuture<void> m_render;
    std::atomic<int> m_generation{0};
    QString m_bindAddress;
    QStringList m_allowedSenders;
    int m_maxOscText = DefaultMaxOscText;
};
