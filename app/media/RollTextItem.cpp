/*
 * Turns held-button dictation into scrolling text. The chosen slot's source delivers sound blocks
 * to decodedAudioCallback, which appends them to m_buffer while m_recording is set; press and
 * release switch that flag. The release hands the recording to the speech client, whose answer
 * comes back through recognized and goes out in sendText. The buffer, its byte count, the flag and
 * the resampler are shared with the source's thread and are touched under m_mutex.
 */
#include "app/media/RollTextItem.h"

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/media/SlotChoices.h"
#include "app/media/SpeechClient.h"
#include "libcommon/convert/AudioResampler.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/osc/QOSCSender.h"
#include "app/system/OscListening.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/media/LiveLayers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QtDebug>

namespace {

constexpr int BytesPerSecond = 32000; // 16 kHz, 16-bit, mono

// Whether the engine still holds the source (a source that went is not asked anything).
bool isLive(Media* source)
{
    KinetEngine* engine = KinetEngine::instance();
    return source && engine && engine->mediaList().contains(source);
}

} // namespace

void Ui_RollTextItem::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("RollTextItem"));
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    comboBox = new QComboBox(root);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    gridLayout->addWidget(comboBox, 0, 0);
    clear = new QPushButton(root);
    clear->setObjectName(QStringLiteral("clear"));
    gridLayout->addWidget(clear, 0, 1);
    speech = new QPushButton(root);
    speech->setObjectName(QStringLiteral("speech"));
    speech->setMinimumHeight(50);
    speech->setFlat(false);
    gridLayout->addWidget(speech, 1, 0, 1, 2);
}

void Ui_RollTextItem::retranslateUi(QWidget*)
{
    clear->setText(RollTextItem::tr("Clear"));
    speech->setText(RollTextItem::tr("Speech Recognition"));
}

RollTextItem::RollTextItem(QWidget* parent)
    : QWidget(parent), ui(new Ui_RollTextItem), m_client(new SpeechClient(this))
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    // Filled before the connections are made: the first entry added becomes current and would
    // otherwise run currentIndexChange. No source is listened to until the choice changes.
    SlotChoices::fill(ui->comboBox, "RollTextItem", false, {LayoutType::Cam});
    connect(ui->comboBox, static_cast<void (QComboBox::*)(int)>(&QComboBox::currentIndexChanged), this,
            &RollTextItem::currentIndexChange);
    connect(ui->clear, &QPushButton::clicked, this, &RollTextItem::clearText);
    // Uses pressed and released, not clicked, because recording lasts exactly as long as the
    // button is held.
    connect(ui->speech, &QPushButton::pressed, this, &RollTextItem::startRecognition);
    connect(ui->speech, &QPushButton::released, this, &RollTextItem::endRecognition);
    connect(m_client, &SpeechClient::recognized, this, &RollTextItem::recognized);
    // A failure is reported as an empty text, so a listener gets the same signal for both
    // outcomes.
    connect(m_client, &SpeechClient::failed, this, [this] { emit recognitionFinished(QString()); });
}

RollTextItem::~RollTextItem()
{
    // The client is a child object, deleted only by the base class's destructor after this class's
    // members have gone. Cancelling now keeps a late reply from reaching them.
    m_client->cancel();
    listenTo(nullptr);
    {
        // A block being recorded finishes before the resampler goes.
        QMutexLocker lock(&m_mutex);
        m_resampler.reset();
    }
    delete ui;
}

// Moves the row from one source to another; null only detaches. The old source is left first, so
// choosing the same one again does not register the row twice.
void RollTextItem::listenTo(Media* source)
{
    // Asked only while the engine still lists it, since m_listened is a raw pointer that may
    // outlive its source.
    if (isLive(m_listened))
        m_listened->removeCallback(this);
    m_listened = nullptr;
    if (source) {
        source->addCallback(this);
        m_listened = source;
    }
}

void RollTextItem::currentIndexChange(int)
{
    const QPair<int, int> pair = SlotChoices::pairOf(ui->comboBox->currentData());
    MediaManager* media = MediaManager::instance();
    // With no manager or no group for the pair, the row ends up listening to nothing.
    m_audioSource = media ? media->itemOfType(pair.first, pair.second) : nullptr;
    listenTo(m_audioSource ? m_audioSource->media() : nullptr);
}

// Runs on the source's thread for every block, whether or not the button is down; the lock makes
// each block fall wholly inside or outside a recording.
void RollTextItem::decodedAudioCallback(unsigned char* data, int size)
{
    QMutexLocker lock(&m_mutex);
    // Created on the first block received, even before recording starts, and then kept for later
    // recordings.
    if (!m_resampler) {
        m_resampler = std::make_unique<AudioResampler>(AudioS16, 16000, LayoutMono);
        const AudioInfo input{48000, AudioS16, LayoutStereo};
        if (!m_resampler->initialize(&input))
            qWarning() << "AudioResampler::initialize Failed to create resampler";
    }
    if (!m_recording || !data || size <= 0)
        return;
    unsigned char* out[8] = {};
    unsigned int frames = 0;
    unsigned long long delay = 0;
    const unsigned char* in[1] = {data};
    // A stereo 16-bit input frame takes 4 bytes, so a block of 1920 bytes holds 480 frames, or 10
    // ms at 48 kHz.
    if (!m_resampler->resample(out, &frames, &delay, in, unsigned(size / 4)) || !out[0])
        return;
    // Mono 16-bit output takes 2 bytes per frame: 160 frames add 320 bytes.
    const int bytes = int(frames) * 2;
    m_buffer.append(reinterpret_cast<const char*>(out[0]), bytes);
    m_byteCount += bytes;
}

void RollTextItem::startRecognition()
{
    QMutexLocker lock(&m_mutex);
    // Also discards the previous upload, header included, so the count and the buffer both start
    // from zero.
    m_buffer.clear();
    m_byteCount = 0;
    m_recording = 1;
}

void RollTextItem::endRecognition()
{
    QByteArray upload;
    {
        QMutexLocker lock(&m_mutex);
        // Cleared under the same lock that builds the upload, so no block can be appended behind
        // the finished recording.
        m_recording = 0;
        // The header counts whole seconds; every recorded sample follows it.
        const int seconds = m_byteCount / BytesPerSecond;
        // 80000 recorded bytes make 2 whole seconds, so the header states 64000. m_byteCount is
        // left alone and still counts sound without the header.
        m_buffer.prepend(SpeechClient::wavHeader(seconds * BytesPerSecond));
        upload = m_buffer;
        qDebug() << "duration" << seconds << "data size" << upload.size();
    }
    // Called after the lock is released, so starting the request does not hold up the source's
    // thread.
    m_client->recognize(upload);
}

int RollTextItem::recordedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_byteCount;
}

QByteArray RollTextItem::lastUpload() const
{
    QMutexLocker lock(&m_mutex);
    // While recording, the buffer holds bare samples without a header, so nothing is returned.
    return m_recording ? QByteArray() : m_buffer;
}

void RollTextItem::recognized(const QString& text)
{
    // An empty result leaves the last text and the display as they are, but the end of the
    // recognition is still announced.
    if (!text.isEmpty()) {
        m_text = text;
        sendText(text);
    }
    emit recognitionFinished(text);
}

void RollTextItem::clearText()
{
    m_text.clear();
    sendText(QString());
}

// Does nothing unless the layer is a scrolling text with a port from 1 to 65535 and an address; a
// null layer fails the cast as well. The preset is read on each call, so a changed port or address
// applies to the next text.
void RollTextItem::sendText(const QString& text)
{
    auto* scroll = dynamic_cast<KStudio::ScrollTextEditor*>(m_layer);
    if (!scroll)
        return;
    const KStudio::RollTextPreset preset = scroll->rollTextPreset();
    if (preset.oscPort <= 0 || preset.oscPort > 65535 || preset.oscAddress.isEmpty())
        return;
    // The scrolling text's source listens on this machine.
    QOSCSender sender(OscListening::sendAddress(), preset.oscPort);
    if (!sender.setup())
        return;
    QOSCMessage message(preset.oscAddress);
    message.add(text);
    sender.send(&message, false);
}
