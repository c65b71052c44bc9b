/*
 * Runs an engine whose media factory makes counting cameras, and sets a studio document beside it,
 * so that a test can see what scene objects ask of their sources. SetUp starts the engine before
 * it makes the canvas and the document, and TearDown takes them apart the other way round. A test
 * builds a preset with cameraPreset, hands it to make to get a scene object, feeds frames through
 * the camera and reads the counters and the engine's media list.
 */
#pragma once
// A running engine on a 64 x 36 canvas with frames driven by hand, whose camera sources are the
// engine tests' hand-fed cameras, and a studio document on the same canvas in which scene
// objects are made. The document goes before the engine.

#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/FedCamera.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace StudioTest {

// A hand-fed camera that counts what the studio asks of it.
class ProbeCamera : public enginetest::FedCamera {
public:
    using FedCamera::FedCamera;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override
    {
        ++formatChanges;
        FedCamera::formatChange(video, audio);
    }
    void setAudioDelay(int ms) override
    {
        ++delays;
        FedCamera::setAudioDelay(ms);
    }
    // Hands one w x h frame in, as the capture thread would (a picture whose left half is
    // red and right half blue).
    bool feed(int w, int h)
    {
        // The first frame starts the camera with its own size; later calls skip this, whatever
        // their size. A failed start leaves m_started false, so the next feed tries again.
        if (!m_started && !start(QVideoSurfaceFormat(QSize(w, h), QVideoFrame::Format_RGB32)))
            return false;
        m_started = true;
        QVideoFrame frame(w * h * 4, QSize(w, h), w * 4, QVideoFrame::Format_RGB32);
        frame.map(QAbstractVideoBuffer::WriteOnly);
        auto* px = reinterpret_cast<quint32*>(frame.bits());
        // Rows are w * 4 bytes apart, so y * w + x finds a pixel directly. The split falls at w /
        // 2 rounded down: 64 columns give 32 red and 32 blue, 5 give 2 and 3.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = x < w / 2 ? 0xffff0000u : 0xff0000ffu;
        frame.unmap();
        return present(frame);
    }
    std::atomic<int> formatChanges{0};
    std::atomic<int> delays{0};

private:
    bool m_started = false;
};

// For the device "cam0" the url is "/dev/cam0", while id and name are both "cam0".
inline MediaPreset cameraPreset(const ProjectPreset& project, const QString& device)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = EnumType::MediaCapture;
    p.mediaInfo()->id = device;
    p.mediaInfo()->url = QStringLiteral("/dev/") + device;
    p.videoDevice()->name = device;
    return p;
}

class EngineSourceTest : public tqtest::GLTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 36;

    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A fatal failure or skip in the base SetUp only ends that call, so it has to be looked
        // for here before an engine is started.
        if (HasFatalFailure() || IsSkipped())
            return;
        project = enginetest::runProject(kW, kH, 25.0);
        enginetest::startEngine(engine, project, EnumType::MediaCapture,
                                [this](MediaPreset& p) -> Media* {
                                    // Taken before the new camera exists, so it shows what the
                                    // engine still listed at that moment; each creation overwrites
                                    // it.
                                    listedAtCreation = engine->mediaList();
                                    ++created;
                                    return new ProbeCamera(p);
                                },
                                view);
        if (HasFatalFailure())
            return;
        canvas = std::make_unique<Canvas>(kW, kH);
        d = std::make_unique<Doc>(library);
        d->newScene();
    }

    void TearDown() override
    {
        d.reset();
        canvas.reset();
        enginetest::shutDownEngine(engine, view, owner, {});
        tqtest::GLTest::TearDown();
    }

    template <class Editor>
    Editor* make(const QString& kind, const MediaPreset* preset, const QRectF& size = QRectF(), bool reference = false)
    {
        // Absent arguments are left out of the map, not sent as empty values. The result is null
        // when the created object is not an Editor.
        QMap<QString, KStudio::PropertyValue> map;
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        if (!size.isNull())
            map.insert("size", KStudio::PropertyValue{KStudio::PT_RECT, size, QString()});
        if (reference)
            map.insert("reference", KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()});
        if (preset)
            map.insert("mediaPreset", KStudio::PropertyValue{KStudio::PT_MEDIA_PRESET, QVariant::fromValue(*preset),
                                                             QString()});
        return dynamic_cast<Editor*>(d->doc->createEditorObject(d->scene, kind, map, false, true, true));
    }

    void destroy(KStudio::BaseEditor* object) { d->doc->destroyEditorObject(object, false); }

    // Compares pointers only, so it can be asked about a media that has since been destroyed.
    bool listed(Media* media) const { return media && engine->mediaList().contains(media); }

    ProjectPreset project;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    QList<Media*> listedAtCreation;
    std::atomic<int> created{0};
    LibKinetStudio library;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Doc> d;
};

} // namespace StudioTest
