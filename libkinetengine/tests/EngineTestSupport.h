#pragma once
// Fakes for driving the engine's frame loop and mix buses by hand: a solid-colour source that
// renders into temporary frame-buffer 0 like a decoder, a transition effect with a frame
// counter, and a view that reads the mix frame-buffers back in mixing() and counts
// mixingFinished() calls.

#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/mix/ITransition.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

namespace enginetest {

// A generated source whose picture is one solid colour of its own size. It makes its texture
// on the first decode (processing thread) and leaves each picture at the bottom of temporary
// frame-buffer 0, as the frame contract asks.
class SolidSource : public tqtest::GeneratedSource {
public:
    SolidSource(MediaPreset& preset, const QColor& colour, int width, int height);
    bool decodeVideo(const TimeStamp* stamp) override;
    void setColour(const QColor& colour) { m_colour = colour; }
    // Paints the four quadrant colours below instead of one colour: a picture that shows
    // orientation and mirroring, which a solid colour cannot.
    void setQuadrants(bool on) { m_quadrants = on; }
    void setPlaying(bool playing) { m_playState = playing ? 2 : 0; }
    void setAlways(bool always) { mediaPreset()->mediaInfo()->live = always; }
    // Decode results (false: the source reports no new picture).
    void setDecodeResult(bool produced) { m_produce = produced; }
    int decodes() const { return m_decodes.load(); }
    // Frees the texture at the next decode, on the processing thread whose context made its
    // frame-buffer (frame-buffer objects are not shared between contexts).
    void releaseTextureAtNextFrame() { m_release = true; }

private:
    std::atomic<bool> m_quadrants{false};
    std::atomic<bool> m_release{false};
    QColor m_colour;
    int m_w;
    int m_h;
    std::atomic<bool> m_produce{true};
    std::atomic<int> m_decodes{0};
};

// The quadrant picture's colours: top left, top right, bottom left, bottom right (far apart
// in every channel mix, so they survive chroma subsampling and compression).
extern const QColor kQuadrantColours[4];
// Checks the centres of the four quadrants of an upright RGB24 picture (first line = top)
// against kQuadrantColours within tolerance; the reason goes to why.
bool quadrantsUpright(const QByteArray& rgb24, int width, int height, QString* why, int tolerance = 40);
bool quadrantsUpright(const QImage& image, QString* why, int tolerance = 40);
// The same for an NV12 frame (BT.709 limited range, as the read-back writes it).
bool quadrantsUprightNv12(const unsigned char* nv12, int width, int height, QString* why, int tolerance = 40);
// The same for a UYVY frame (Cb, Y0, Cr, Y1 per pixel pair; BT.709 limited range).
bool quadrantsUprightUyvy(const unsigned char* uyvy, int width, int height, QString* why, int tolerance = 40);

// An effect of a given length that advances one frame per decodeVideo() and stops at its end.
class FakeTransition : public ITransition {
public:
    explicit FakeTransition(int frames) : m_end(frames) {}
    void decodeVideo() override;
    int getVirtualID(int) override { return 0; }
    void setVirtualTexture(int slot, Media* media) override;
    double timeScale() override { return m_scale; }
    void setTimeScale(double scale) override { m_scale = scale; }
    int startFrame() override { return 0; }
    int endFrame() override { return m_end; }
    int currentFrame() override { return m_current.load(); }
    void start(bool reverse) override;
    void stop() override { ++stops; }
    int playState() const override { return m_state.load(); }
    Media* media() override { return m_media; }
    bool reverse() override { return m_reverse; }
    void seeking(double seconds, int percent) override;
    void render() override {}
    double duration() override { return m_end / 25.0; }
    void resetFrame() override { m_current = 0; }
    bool isStinger() override { return false; }
    bool setStingerPath(const QString&) override { return true; }
    double stingerDuration() override { return 0.0; }

    void setMedia(Media* media) { m_media = media; }
    void setCurrent(int frame) { m_current = frame; }
    void setPlayState(int state) { m_state = state; }
    Media* slot[2] = {nullptr, nullptr};
    int starts = 0;
    int stops = 0;
    int decodes = 0;
    int lastPercent = -1;

private:
    int m_end;
    std::atomic<int> m_current{0};
    std::atomic<int> m_state{Stopped};
    bool m_reverse = false;
    double m_scale = 1.0;
    Media* m_media = nullptr;
};

// Reads F(0) to F(3) in mixing() as a view shows them (upright); waitFinished() waits for
// mixingFinished().
class ReadBackView : public IVideoRender {
public:
    void mixing() override;
    void mixingFinished() override;
    // Waits until at least count mixingFinished() calls have arrived (false after timeoutMs).
    bool waitFinished(int count, int timeoutMs = 10000);
    int finished() const;
    int mixings() const { return m_mixings.load(); }
    QImage image(int index) const;
    // The pictures the view says it reads (all unless set).
    unsigned pictures() const override { return m_pictures.load(); }
    void setPictures(unsigned pictures) { m_pictures.store(pictures); }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    int m_finished = 0;
    std::atomic<int> m_mixings{0};
    std::atomic<unsigned> m_pictures{AllPictures};
    QImage m_images[4];
};

} // namespace enginetest

namespace enginetest {

// Records transitionState(bus, state, immediate, seconds) signals of any sender.
struct StateRecord {
    int bus;
    int state;
    bool immediate;
    double seconds;
};

template <typename Sender>
std::shared_ptr<std::vector<StateRecord>> recordStates(Sender* sender, Qt::ConnectionType type = Qt::DirectConnection)
{
    auto records = std::make_shared<std::vector<StateRecord>>();
    QObject::connect(
        sender, &Sender::transitionState, sender,
        [records](int bus, int state, bool immediate, qreal seconds) {
            records->push_back({bus, state, immediate, double(seconds)});
        },
        type);
    return records;
}

} // namespace enginetest
