/*
 * Builds a preview movie in one pass: previewPreset describes the output, startEncoder opens it
 * and waits, a PrivateScene holds the objects to draw, and renderFrames paints, reads back and
 * queues one picture per sampled frame. The frame numbers come from the studio's current scene,
 * while the pictures come from the private one. The encoder has to be running before the first
 * picture is queued, and it is stopped before the finished file is read. makeMovie then moves the
 * clip into the scene file, whereas makeTemplateMovie leaves it on disk.
 */
#include "app/studio/dialogs/MakeMovie.h"

#include "app/studio/render/PreviewFolder.h"
#include "app/studio/render/SceneFrameRender.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMessageBox>

#include <memory>

namespace {

// The studio's own current scene: its length decides how many preview frames there are.
int studioDuration()
{
    // Each link may be null, and a break anywhere in the chain gives 0, which previewFrames turns
    // into an empty list.
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    return scene ? scene->duration() : 0;
}

// A started preview encoder (null when it does not open its file).
std::unique_ptr<LibEncoder> startEncoder(const CodecPreset& preset)
{
    // Opening is asynchronous: the result arrives as a signal, and a local event loop waits for
    // it, so other events are handled during the wait.
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setKeepTime(false);
    // The encoder gets a heap copy because the callers pass a temporary preset that is gone once
    // this function has returned.
    encoder->addCodecProfile(new CodecPreset(preset));
    // -2 means that no result has arrived yet; 0 is the one code accepted as success.
    int opened = -2;
    QEventLoop opening;
    // With the loop as context object, the connection ends when this function returns, so a later
    // result cannot reach the captured locals.
    QObject::connect(encoder.get(), &LibEncoder::encoderResult, &opening, [&](int code) {
        opened = code;
        opening.quit();
    }, Qt::QueuedConnection);
    // The wait below is entered only while no result is in: quit() has no effect on a loop that is
    // not running, so a result delivered earlier would leave exec() waiting.
    if (!encoder->start(0))
        return nullptr;
    // Frames queued before the file is open would be lost.
    if (opened == -2)
        opening.exec();
    if (opened != 0) {
        encoder->stop();
        return nullptr;
    }
    return encoder;
}

} // namespace

// The cap of 90 pictures lasts 3 seconds at the preview's 30 frames per second.
MakeMovie::MakeMovie(QObject* parent) : QObject(parent), m_frameCap(90) {}

// The size and pixel format set here must match what renderFrames queues: RGBA pictures of exactly
// this size. The recorded and the incoming frame rate are both 30, so sampled frames play back to
// back and a long scene looks sped up.
CodecPreset MakeMovie::previewPreset(const QSize& size, const QString& file)
{
    CodecPreset preset;
    *preset.container() = QStringLiteral("mov");
    CodecModel::VideoCodec* video = preset.videoCodec();
    video->enabled = true;
    video->codec = QStringLiteral("QuickTime Animation (RLE)");
    video->bitRate = 1000;
    video->frameRate = 30.0;
    video->reservedWidth = size.width();
    video->width = size.width();
    video->height = size.height();
    video->reservedFlag = true;
    video->scalingMode = 1;
    video->quality = 1;
    video->keyFrame = 1;
    CodecModel::AudioCodec* audio = preset.audioCodec();
    // Pictures are the only thing queued, so the sound track is off; the audio values below merely
    // complete the preset.
    audio->enabled = false;
    audio->codec = QStringLiteral("AAC");
    audio->sampleRate = 44100;
    audio->bitRate = 128;
    audio->bitsPerSample = 16;
    audio->channels = 2;
    preset.streaming()->enabled = false;
    preset.local()->enabled = true;
    preset.local()->outputFile = file;
    *preset.transcoding() = true;
    preset.audioOutput()->samplesPerBuffer = 6400;
    // Every picture counts as one frame of the movie.
    preset.videoOutput()->frameRate = 30.0;
    preset.videoOutput()->width = size.width();
    preset.videoOutput()->height = size.height();
    preset.videoOutput()->pixelFormat = EnumType::RGBA;
    return preset;
}

// Starts at frame 0 and stays below duration; a duration or cap of zero or less gives an empty
// list.
std::vector<int> MakeMovie::previewFrames(int duration, int cap)
{
    std::vector<int> frames;
    if (duration <= 0 || cap <= 0)
        return frames;
    // The quotient is cut to a whole step, so the cap sets the spacing and not an exact count: 900
    // frames with cap 90 give step 10 and 90 pictures, while 200 frames give step 2 and 100
    // pictures, 0 to 198.
    const int step = duration <= cap ? 1 : std::max(1, int(double(duration) / cap));
    for (int f = 0; f < duration; f += step)
        frames.push_back(f);
    return frames;
}

namespace {

// Renders the studio scene's preview frames of scene into the encoder; false without a context.
bool renderFrames(MakeMovie* maker, KStudio::SceneEditor* scene, const QSize& size, LibEncoder* encoder, int cap)
{
    // The sampling follows the length of the studio's current scene, not that of the scene passed
    // in. An empty list counts as success, with nothing queued.
    const std::vector<int> frames = MakeMovie::previewFrames(studioDuration(), cap);
    if (frames.empty())
        return true;
    if (!makeStudioContextCurrent())
        return false;
    bool ok = false;
    {
        SceneFrameRender render(size);
        ok = render.isValid();
        if (ok) {
            // The ring gets as many buffers as a default preset's video queue, which previewPreset
            // leaves unchanged, but at least two. Each holds 4 bytes per pixel, so 640x360 takes
            // 921600 bytes.
            const int depth = std::max(2, CodecPreset().processing()->outputVideoQueueSize);
            ReadBackRing ring(depth, size.width() * size.height() * 4);
            for (int f : frames) {
                QCoreApplication::processEvents();
                // The events may have painted the canvas, whose context shares nothing with the
                // studio's: the frame buffers are drawn with the studio's context current.
                if (!makeStudioContextCurrent()) {
                    ok = false;
                    break;
                }
                render.paint(scene, f, false, false);
                unsigned char* picture = ring.next();
                render.readBack(picture);
                // Packed RGBA fills a single plane, so the other pointers stay null and the unused
                // sizes are invalid.
                unsigned char* pictures[2][3] = {{picture, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
                QSize sizes[3] = {size, QSize(-1, -1), QSize(-1, -1)};
                int formats[3] = {EnumType::RGBA, 0, 0};
                encoder->enqueueVideo(pictures, sizes, formats, nullptr);
                // Listeners get the scene's frame number, not a running count: with step 10 they
                // see 0, 10, 20.
                emit maker->progress(f);
            }
        }
        // render is destroyed at the next brace, so the studio's context is made current once more
        // for its cleanup.
        makeStudioContextCurrent();
    }
    return ok;
}

} // namespace

bool MakeMovie::makeMovie(const QString& path, const QSize& size)
{
    const QString movie = previewMoviePath(path);
    if (movie.isEmpty())
        return false;
    // A leftover movie of the same name is removed first, so what is read back later comes from
    // this run.
    QFile::remove(movie);
    std::unique_ptr<LibEncoder> encoder = startEncoder(previewPreset(size, movie));
    if (!encoder)
        return false;
    PrivateScene copy;
    QFile check(path);
    if (!check.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(nullptr, QStringLiteral("error"), QStringLiteral("Cannot open to title"), QMessageBox::Ok);
        encoder->stop();
        return false;
    }
    check.close();
    // Only a result of 1 counts as loaded; the last scene of the document is the one previewed.
    KStudio::SceneEditor* scene = copy.load(path) == 1 ? copy.lastScene() : nullptr;
    if (!scene) {
        // Not loaded, or a document without any scene: nothing to preview.
        encoder->stop();
        QFile::remove(movie);
        return false;
    }
    copy.document()->setCurrentScene(scene);
    const bool rendered = renderFrames(this, scene, size, encoder.get(), m_frameCap);
    // Stopping comes before the file is opened below, since the movie must be finished before its
    // bytes are stored.
    encoder->stop();
    encoder.reset();
    if (!rendered) {
        QFile::remove(movie);
        return false;
    }
    QFile file(movie);
    if (file.open(QIODevice::ReadOnly)) {
        // The clip has to be set before saveScene, which writes it back to the same path; after
        // that the separate movie file is no longer needed.
        scene->setThumbnailClip(file.readAll());
        file.close();
        copy.document()->saveScene(path);
        QFile::remove(movie);
    }
    return true;
}

bool MakeMovie::makeTemplateMovie(const QString&, const QString& name,
                                  const std::vector<KStudio::ObjectTemplateData>* templates, const QSize& size,
                                  const QString& moviePath)
{
    const QString movie = moviePath.isEmpty() ? previewMoviePath(name) : moviePath;
    if (movie.isEmpty() || !templates || templates->empty())
        return false;
    QFile::remove(movie);
    std::unique_ptr<LibEncoder> encoder = startEncoder(previewPreset(size, movie));
    if (!encoder)
        return false;
    PrivateScene copy;
    KStudio::SceneManager* document = copy.document();
    KStudio::SceneEditor* scene = document->createScene(false, false, QSizeF(KStudio::GraphicsScene::canvasSize()));
    document->setCurrentScene(scene);
    // Maps the names stored in the template to the objects made from them, so that parent links
    // can be redirected.
    QHash<QString, KStudio::BaseEditor*> made;
    for (const KStudio::ObjectTemplateData& entry : *templates) {
        // A copy is edited, so the caller's template keeps its names and links.
        QMap<QString, KStudio::PropertyValue> map = entry.properties;
        auto parent = map.find(QStringLiteral("parentnode"));
        if (parent != map.end()) {
            // A parent is found only if it stands earlier in the list. If "B" names "A" as its
            // parent, B's link becomes the new name of the object made for "A"; an unknown parent
            // leaves the stored link as it is.
            if (KStudio::BaseEditor* earlier = made.value(parent->value.toString()))
                parent->value = earlier->name();
        }
        // The old name must be read before the next line replaces it, as later entries refer to
        // it.
        const QString oldName = map.value(QStringLiteral("name")).value.toString();
        map[QStringLiteral("name")] = KStudio::PropertyValue{KStudio::PT_STRING, KStudio::SceneManager::createUniqueID(), QString()};
        map[QStringLiteral("previewType")] = KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()};
        if (KStudio::BaseEditor* object = document->createEditorObject(nullptr, entry.typeName, map, false, false, false)) {
            object->load(true);
            made.insert(oldName, object);
        }
    }
    scene->sort();
    const bool rendered = renderFrames(this, scene, size, encoder.get(), m_frameCap);
    encoder->stop();
    return rendered;
}
