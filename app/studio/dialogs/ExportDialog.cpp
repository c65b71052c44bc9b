/*
 * Renders a private copy of the studio's scene off screen and turns it into a video clip or a
 * single picture. Both exports start from a short timer, save the open document to a temporary
 * file and load it back, so the painting never touches the document being edited. The clip path
 * opens the encoder first, then makes the scene copy, then paints, reads back and queues one
 * picture and one block of silence per scene frame. Everything runs on the user-interface thread,
 * with events pumped between frames; cancel() only raises a flag that the export code tests.
 */
#include "app/studio/dialogs/ExportDialog.h"

#include "app/studio/render/SceneFrameRender.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <vector>

void Ui_ExportDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ExportDialog"));
    dialog->resize(362, 74);
    dialog->setWindowTitle(QCoreApplication::translate("ExportDialog", "Export"));
    auto* grid = new QGridLayout(dialog);
    frameLabel = new QLabel(QCoreApplication::translate("ExportDialog", "Render Frame:"), dialog);
    frameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frameLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frameCount = new QLabel(QStringLiteral("0"), dialog);
    frameCount->setObjectName(QStringLiteral("frameCount"));
    frameCount->setMinimumWidth(40);
    timeLabel = new QLabel(QCoreApplication::translate("ExportDialog", "Elapsed Time:"), dialog);
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    elapsedTime = new QLabel(QStringLiteral("00 : 00 : 00"), dialog);
    elapsedTime->setObjectName(QStringLiteral("elapsedTime"));
    elapsedTime->setMinimumWidth(80);
    progressBar = new ProgressBar(dialog);
    progressBar->setValue(0);
    cancelButton = new QPushButton(QCoreApplication::translate("ExportDialog", "Cancel"), dialog);
    cancelButton->setFixedWidth(80);
    grid->addWidget(frameLabel, 0, 0);
    grid->addWidget(frameCount, 0, 1);
    grid->addWidget(timeLabel, 0, 2);
    grid->addWidget(elapsedTime, 0, 3);
    // The bar spans columns 0 to 2 of the second row, which leaves column 3 for the button under
    // the elapsed time.
    grid->addWidget(progressBar, 1, 0, 1, 3);
    grid->addWidget(cancelButton, 1, 3);
}

namespace {

// Null while the library or its action set is absent, so callers test the result before using it.
QAction* studioPlayAction()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library && library->actions ? library->actions->actionPlay : nullptr;
}

KStudio::SceneManager* studioDocument()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

// The studio's document saved to a private temporary file, loaded into a private manager.
struct SceneCopy {
    // Declared before the scene on purpose of lifetime: members are destroyed in reverse order, so
    // the loaded scene goes first and the temporary file is deleted after it. The X's are replaced
    // by a unique part and the suffix is kept.
    QTemporaryFile file{QDir(QDir::tempPath()).filePath(QStringLiteral("tempScene.XXXXXX.ksprj"))};
    PrivateScene scene;
    bool failed = false;

    // False (after the warning for an unreadable copy) when the copy cannot be used.
    bool make()
    {
        // Opening the temporary file is what creates it and gives it its name, so fileName() is
        // usable only after this test. A missing document or a failed open returns false without a
        // message box.
        KStudio::SceneManager* document = studioDocument();
        if (!document || !file.open()) {
            failed = true;
            return false;
        }
        // Closing keeps the file on disk and its name valid, so the document can write to it by
        // path; it is removed when this object is destroyed.
        file.close();
        const bool saved = document->saveScene(file.fileName());
        QFile check(file.fileName());
        // The file already exists from the open above, so its presence proves nothing about the
        // save; a size of zero is what shows that nothing was written.
        if (!saved || !check.open(QIODevice::ReadOnly) || check.size() == 0) {
            QMessageBox::warning(nullptr, QStringLiteral("error"), QStringLiteral("Cannot open to title"), QMessageBox::Ok);
            failed = true;
            return false;
        }
        check.close();
        if (scene.load(file.fileName()) != 1) {
            failed = true;
            return false;
        }
        return true;
    }
};

} // namespace

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent)
{
    m_form.setupUi(this);
    // These flags replace the default ones: with CustomizeWindowHint only the title bar is asked
    // for, with no close button, which leaves Cancel as the visible way out.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    connect(m_form.cancelButton, &QPushButton::clicked, this, &ExportDialog::cancel);
    // Must follow setupUi(), which creates the layout. The fixed constraint holds the dialog at
    // the layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ExportDialog::~ExportDialog() = default;

void ExportDialog::exportClip()
{
    if (QAction* play = studioPlayAction())
        play->setChecked(false);
    // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
    // before the delay ends.
    QTimer::singleShot(100, this, &ExportDialog::makeExportClip);
}

void ExportDialog::exportImage()
{
    if (QAction* play = studioPlayAction())
        play->setChecked(false);
    QTimer::singleShot(100, this, &ExportDialog::makeExportImage);
}

void ExportDialog::cancel()
{
    // Does not close the dialog: the running export sees the flag, shuts down its encoder and then
    // calls reject() itself. Nothing resets the flag, so a cancelled dialog cannot be used for
    // another export.
    m_cancelled = true;
}

QString ExportDialog::elapsedText(qint64 ms)
{
    // For example 3725000 ms gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds: "01 : 02
    // : 05".
    return QStringLiteral("%1 : %2 : %3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}

QString ExportDialog::imageFolder()
{
    const QString desktop = QStandardPaths::locate(QStandardPaths::DesktopLocation, QString(), QStandardPaths::LocateDirectory);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

QString ExportDialog::freeImagePath(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("scene.png"));
    // exists() follows links and is false for a dangling one, so links are tested separately;
    // otherwise the save would write through to the link's target. With scene.png and scene-2.png
    // taken, the result is scene-3.png.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("scene-%1.png").arg(n));
    return path;
}

CodecPreset* ExportDialog::clipPreset(const CodecPreset& preset)
{
    auto* copy = new CodecPreset(preset);
    // The pictures come one per scene frame, as fast as they are painted: they arrive at the
    // clip's own rate, so the encoder neither drops nor repeats any of them (at the program's
    // rate a 60 frames a second project would lose every other frame of a 30 frames clip).
    const double rate = copy->videoCodec()->frameRate;
    // A codec rate of zero or less leaves the output rate as the preset had it.
    if (rate > 0)
        copy->videoOutput()->frameRate = rate;
    return copy;
}

void ExportDialog::makeExportClip()
{
    // The ring depth below reads the first preset, so an empty list has to end here.
    if (m_codecProfiles.isEmpty()) {
        reject();
        return;
    }
    QElapsedTimer clock;
    clock.start();

    // The encoder owns what it gets: each preset goes to it as a copy.
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setKeepTime(false);
    for (CodecPreset* preset : m_codecProfiles)
        encoder->addCodecProfile(clipPreset(*preset));
    // Only the first preset decides the depth, and it is never below two: a queue size of 1 still
    // gives 2 buffers.
    const int ringDepth = std::max(2, m_codecProfiles.first()->processing()->outputVideoQueueSize);
    // -2 means no answer yet. The queued connection runs the lambda from an event loop, so the
    // value can change only once events are processed.
    int opened = -2;
    QEventLoop opening;
    connect(encoder.get(), &LibEncoder::encoderResult, &opening, [&](int code) {
        opened = code;
        opening.quit();
    }, Qt::QueuedConnection);
    // Cancel must also end the wait for the encoder. The code is then still -2, which the test for
    // a non-zero result below treats like a failed start.
    connect(m_form.cancelButton, &QPushButton::clicked, &opening, &QEventLoop::quit);
    if (!encoder->start(0)) {
        encoder.reset();
        reject();
        return;
    }
    // Frames queued before every output is open would be lost: the loop starts after the
    // encoder says so, and a failure ends the export.
    if (opened == -2)
        opening.exec();
    if (opened != 0) {
        encoder->stop();
        encoder.reset();
        reject();
        return;
    }
    encoder->encodingCallback(this);

    SceneCopy copy;
    if (!copy.make()) {
        encoder->stop();
        encoder.reset();
        reject();
        return;
    }
    KStudio::SceneEditor* scene = copy.scene.firstScene();
    KStudio::SceneManager* document = copy.scene.document();
    if (scene)
        document->setCurrentScene(scene);
    // Without a scene the size is invalid and the duration 0; the painter is then never created
    // and the code goes straight to stopping the encoder.
    const QSize size = scene && scene->graphicsScene() ? scene->graphicsScene()->frameSize() : QSize();
    const int duration = scene ? scene->duration() : 0;
    m_form.progressBar->setRange(0, std::max(0, duration - 1));

    bool ok = makeStudioContextCurrent();
    {
        // Declared outside the two tests so that it is destroyed at the end of this block, after
        // the context has been made current one last time.
        std::unique_ptr<SceneFrameRender> render;
        if (ok && duration > 0) {
            render = std::make_unique<SceneFrameRender>(size);
            ok = render->isValid();
        }
        if (ok && duration > 0) {
            // Four bytes per pixel, matching the RGBA format given to the encoder: 1920 x 1080
            // needs 8294400 bytes per buffer.
            const int bytes = size.width() * size.height() * 4;
            ReadBackRing ring(ringDepth, bytes);
            std::vector<unsigned char> silence(6400, 0);
            // The counter is advanced in the body, after queueing, so the signal and the labels
            // show frames done: scene frame 0 reports 1.
            for (int i = 0; i < duration && !m_cancelled;) {
                // The last round's events may have painted the canvas, whose context shares
                // nothing with the studio's: the frame buffers are drawn with the studio's current.
                if (!makeStudioContextCurrent()) {
                    ok = false;
                    break;
                }
                render->paint(scene, i, true, true);
                unsigned char* picture = ring.next();
                render->readBack(picture);
                unsigned char* pictures[2][3] = {{picture, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
                QSize sizes[3] = {size, QSize(-1, -1), QSize(-1, -1)};
                int formats[3] = {EnumType::RGBA, 0, 0};
                encoder->enqueueVideo(pictures, sizes, formats, nullptr);
                unsigned char* blocks[3] = {silence.data(), nullptr, nullptr};
                encoder->enqueueAudio(blocks, int(silence.size()));
                ++i;
                emit frameQueued(i);
                // This thread does not return to its event loop during the export, so Cancel
                // clicks and repaints are handled here. A click lets the current frame stand and
                // ends the loop at its next test.
                QCoreApplication::processEvents();
                m_form.frameCount->setText(QString::asprintf("%d", i));
                m_form.elapsedTime->setText(elapsedText(clock.elapsed()));
                m_form.progressBar->setValue(i);
            }
        }
        // The frame buffers go while the context they were made in is current.
        makeStudioContextCurrent();
    }
    encoder->stop();
    encoder.reset();
    // Losing the context or failing to build the painter rejects the dialog, but only when there
    // were frames to render.
    if (!ok && duration > 0) {
        reject();
        return;
    }
    m_cancelled ? reject() : accept();
}

void ExportDialog::makeExportImage()
{
    SceneCopy copy;
    if (!copy.make()) {
        reject();
        return;
    }
    KStudio::SceneEditor* scene = copy.scene.firstScene();
    if (scene)
        copy.scene.document()->setCurrentScene(scene);
    const QSize size = scene && scene->graphicsScene() ? scene->graphicsScene()->frameSize() : QSize();
    if (!m_cancelled && scene && makeStudioContextCurrent()) {
        SceneFrameRender render(size);
        if (render.isValid()) {
            render.paint(scene, 0, true, true);
            // The cast comes first so that the whole product is computed in size_t instead of int.
            std::vector<unsigned char> rows(size_t(size.width()) * size.height() * 4);
            render.readBack(rows.data());
            // QImage wraps these rows without copying them, so the vector has to outlive the
            // image.
            const QImage image(rows.data(), size.width(), size.height(), size.width() * 4, QImage::Format_RGBA8888);
            image.save(freeImagePath(imageFolder()));
        }
    }
    m_cancelled ? reject() : accept();
}

// Static and independent of the dialog's state: it uses the live document, not a temporary copy.
bool ExportDialog::exportImage(const QString& path)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* manager = library ? library->sceneManager() : nullptr;
    if (!manager || path.isEmpty())
        return false;
    // The engine's last picture of the scene as the canvas shows it: the memory the engine's
    // frame read it into for the studio's window (PictureExchange), no GL call of the window's.
    // Its rows lie top first, as the scene player draws them.
    const QImage image = manager->scenePicture.takeImage();
    return !image.isNull() && image.save(path);
}
