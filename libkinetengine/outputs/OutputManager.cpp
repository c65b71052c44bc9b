/*
 * Starts, feeds and stops the live outputs of one media source. startOutput picks a private start
 * method, which takes the picture's size, rate and field order from the owner and stores the
 * output's pointer only after a successful preparation, so a null pointer means that this output
 * does not exist. enqueueVideo copies a frame into one staging buffer and hands it to the outputs
 * present, while enqueueAudio passes the block on directly. Starting, feeding, stopping and
 * querying run under m_mutex; the private start methods rely on startOutput holding it and must
 * not lock it again.
 */
#include "libkinetengine/outputs/OutputManager.h"

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "libingest/output/OutputInfo.h"
#include "libkinetengine/outputs/EncoderMaker.h"
#include "libkinetengine/outputs/SrtEncoder.h"
#include "libkinetengine/sources/Media.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstring>

OutputManager::OutputManager(Media* owner)
    : m_owner(owner)
{
}

OutputManager::~OutputManager()
{
    // Waits for a call already inside the manager to finish before the outputs go. The owner must
    // see to it that no new call follows.
    QMutexLocker lock(&m_mutex);
    delete m_ndi;
    m_ndi = nullptr;
    delete m_decklink;
    m_decklink = nullptr;
    delete m_srt;
    m_srt = nullptr;
    delete m_encoder;
    m_encoder = nullptr;
}

bool OutputManager::isOutput(int types)
{
    QMutexLocker lock(&m_mutex);
    // 64 is compared as a whole value, not tested as a bit: 65 asks for the NDI sender alone.
    if (types == All)
        return m_ndi || m_decklink || m_srt || m_encoder;
    return ((types & Ndi) && m_ndi) || ((types & Srt) && m_srt) || ((types & EncoderOutput) && m_encoder) ||
           ((types & Decklink) && m_decklink);
}

bool OutputManager::interlaced() const
{
    return m_owner && m_owner->fieldOrder() > 0;
}

bool OutputManager::startOutput(int type, CodecPreset* preset)
{
    QMutexLocker lock(&m_mutex);
    // NDI is tested as a bit and the other types by exact value: 3 starts the NDI sender, while 6
    // matches no case and gives false.
    if (type & Ndi)
        return startNdi(preset);
    switch (type) {
    case Srt:
        return startSrt(preset);
    case EncoderOutput:
        return startEncoder(preset);
    case Decklink:
        return startDecklink(preset);
    default:
        qWarning() << "OutputManager::startOutput: no output of type" << type;
        return false;
    }
}

namespace {

OutputInfo describe(Media* owner)
{
    OutputInfo info;
    if (owner) {
        info.width = owner->width();
        info.height = owner->height();
        info.frameRate = static_cast<float>(owner->fps());
        info.fieldOrder = owner->fieldOrder() > 0 ? owner->fieldOrder() : 0;
    }
    info.channels = 2;
    info.sampleRate = 48000;
    info.samplesPerBlock = 1024;
    return info;
}

void describeProject(ProjectPreset& project, const OutputInfo& info, bool interlaced)
{
    project.videoOutput()->width = info.width;
    project.videoOutput()->height = info.height;
    project.videoOutput()->frameRate = info.frameRate;
    project.videoOutput()->interlaced = interlaced;
}

} // namespace

bool OutputManager::startNdi(CodecPreset* preset)
{
    if (!preset || m_ndi)
        return false;
    OutputInfo info = describe(m_owner);
    info.ndiName = preset->presetName;
    NdiManager* manager = NdiManager::instance();
    NDIlib_v4* library = manager ? manager->library() : nullptr;
    if (!library) {
        // Nothing would be sent: say so rather than report a sender that does not exist.
        qWarning() << "OutputManager::startOutput: the NDI runtime is not loaded; no NDI sender for"
                   << info.ndiName;
        return false;
    }
    ProjectPreset project;
    describeProject(project, info, interlaced());
    auto* output = new NdiOutput(library);
    if (!output->initialize(&project, info)) {
        delete output;
        return false;
    }
    output->start();
    m_ndi = output;
    qDebug() << "OutputManager::startOutput" << Ndi << info.ndiName << info.width << info.height << info.frameRate;
    return true;
}

// Writes into the caller's preset, and the changes stay there even when the start fails
// afterwards. Without an owner the preset keeps its own size and rate.
void OutputManager::prepareStreamPreset(CodecPreset* preset)
{
    preset->local()->enabled = false;
    preset->streaming()->enabled = true;
    const int order = m_owner ? m_owner->fieldOrder() : 0;
    preset->videoCodec()->field = order > 0 ? order : 0;
    if (m_owner) {
        preset->videoOutput()->width = m_owner->width();
        preset->videoOutput()->height = m_owner->height();
        preset->videoOutput()->frameRate = m_owner->fps();
    }
    preset->videoOutput()->interlaced = interlaced();
}

bool OutputManager::startSrt(CodecPreset* preset)
{
    if (!preset || m_srt)
        return false;
    prepareStreamPreset(preset);
    auto* output = new SrtEncoder();
    // True means only that the address was accepted and the thread started; the connection is made
    // later on that thread. The thread keeps using this preset pointer, so the preset must outlive
    // m_srt.
    if (!output->startOutput(preset)) {
        delete output;
        qWarning() << "OutputManager::startOutput: not an SRT address with a host";
        return false;
    }
    m_srt = output;
    return true;
}

bool OutputManager::startEncoder(CodecPreset* preset)
{
    if (!preset || m_encoder)
        return false;
    prepareStreamPreset(preset);
    IEncoder* encoder = EncoderMaker::make();
    // The manager passes itself as the receiver of status reports. When either step fails the
    // encoder is deleted, so m_encoder never points at one that did not start.
    if (!encoder->initialize(this, preset, false) || !encoder->start()) {
        delete encoder;
        qWarning() << "OutputManager::startOutput: the encoder could not be started";
        return false;
    }
    m_encoder = encoder;
    return true;
}

bool OutputManager::startDecklink(CodecPreset* preset)
{
    if (!preset || m_decklink)
        return false;
    OutputInfo info = describe(m_owner);
    info.format = 11; // UYVY
    // The preset's streaming fields serve as the device choice here: url names the device,
    // provider fills text2 and outputType gives the stream number. The preset itself is not
    // changed.
    info.deviceName = preset->streaming()->url;
    info.deviceIndex = -1;
    info.text2 = preset->streaming()->provider;
    info.streamNumber = preset->streaming()->outputType;
    ProjectPreset project;
    describeProject(project, info, interlaced());
    auto* output = new DecklinkOutput();
    if (!output->initialize(&project, info) || !output->start()) {
        delete output;
        qWarning() << "OutputManager::startOutput: no DeckLink output named" << info.deviceName;
        return false;
    }
    m_decklink = output;
    return true;
}

void OutputManager::stopOutput(int types)
{
    // The outputs are deleted under the lock, so frame delivery waits meanwhile; for SRT that
    // includes joining its thread. Without 64 one call removes one output: 3 with NDI and SRT both
    // present deletes the NDI sender, and a second call deletes the SRT stream.
    QMutexLocker lock(&m_mutex);
    if (types == All) {
        delete m_ndi;
        m_ndi = nullptr;
        delete m_decklink;
        m_decklink = nullptr;
        delete m_srt;
        m_srt = nullptr;
        delete m_encoder;
        m_encoder = nullptr;
        return;
    }
    if ((types & Ndi) && m_ndi) {
        delete m_ndi;
        m_ndi = nullptr;
    } else if ((types & Decklink) && m_decklink) {
        delete m_decklink;
        m_decklink = nullptr;
    } else if ((types & Srt) && m_srt) {
        delete m_srt;
        m_srt = nullptr;
    } else if ((types & EncoderOutput) && m_encoder) {
        delete m_encoder;
        m_encoder = nullptr;
    }
}

void OutputManager::enqueueVideo(unsigned char* data, int size, int width, int height, int format)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    // A new size or format makes the buffer anew from this frame's byte count. A 1920x1080 frame
    // at 2 bytes per pixel sets it to 4147200 bytes, which is then the limit until the size or
    // format changes.
    if (width != m_width || height != m_height || format != m_format || m_staging.empty()) {
        m_width = width;
        m_height = height;
        m_format = format;
        m_staging.assign(static_cast<size_t>(size), 0);
    }
    // A frame larger than the copy made for this format does not fit: it is dropped.
    if (static_cast<size_t>(size) > m_staging.size())
        return;
    std::memcpy(m_staging.data(), data, static_cast<size_t>(size));
    // The outputs present get the same pointer one after another, and the next frame overwrites
    // what it points at.
    unsigned char* frame = m_staging.data();
    if (m_ndi)
        m_ndi->enqueueVideo(frame, width, height, format);
    if (m_decklink)
        m_decklink->enqueueVideo(frame, width, height, format);
    if (m_srt)
        m_srt->enqueueVideo(frame, width, height, format);
    if (m_encoder)
        m_encoder->enqueueVideo(frame, width, height, format);
}

// No staging copy is made for sound: the outputs read the caller's block, which must stay valid
// until this returns.
void OutputManager::enqueueAudio(unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    if (m_ndi)
        m_ndi->enqueueAudio(data, size);
    if (m_decklink)
        m_decklink->enqueueAudio(data, size);
    if (m_srt)
        m_srt->enqueueAudio(data, size);
    if (m_encoder)
        m_encoder->enqueueAudio(data, size);
}

// Status reports are ignored, so m_encoder stays set after a failure until stopOutput or the
// destructor removes it. Taking m_mutex here would deadlock if a report came from inside a call
// made under that lock.
void OutputManager::ecodingStatus(IEncoder*, EncoderResult) {}

// 0 until the first frame has arrived.
int OutputManager::stagingSize()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_staging.size());
}
