/*
 * Lists the DeckLink boards and describes what each can do. The constructor walks the runtime's
 * iterator once, and getDeviceInfo() fills an input, an audio and an output record per board,
 * using formatOf() for each display mode. A board whose attributes or port lists cannot be read is
 * left out of all the lists. deviceFromName() uses none of these lists: it walks a new iterator
 * and hands the caller a live board.
 */
#include "libingest/decklink/DecklinkManager.h"

#include <QtDebug>

#include <cstdlib>

using namespace decklink;

DecklinkManager::DecklinkManager()
{
    addDevices();
}

DecklinkManager::~DecklinkManager() = default;

// The position of a name is its bit number in the driver's video connection mask, and
// getDeviceInfo() stores that position. Reordering the names would mislabel connectors.
const QStringList& DecklinkManager::videoConnectorNames()
{
    static const QStringList names = {"SDI", "HDMI", "Optical SDI", "Component", "Composite", "S-Video"};
    return names;
}

// Ordered by the bits of the audio connection mask, in the same way as the video names.
const QStringList& DecklinkManager::audioConnectorNames()
{
    static const QStringList names = {"Embedded", "AES/EBU", "Analog", "XLR", "RCA", "Microphone", "Headphones"};
    return names;
}

QString DecklinkManager::toQString(const char* text)
{
    return DecklinkApi::takeText(text);
}

void DecklinkManager::addDevices()
{
    Ref<IDeckLinkIterator> iterator(DecklinkApi::createIterator());
    if (!iterator)
        return;
    Ref<IDeckLink> board;
    // out() releases the previous board before the next one is stored, so one reference is held at
    // a time.
    while (iterator->Next(board.out()) == S_OK && board) {
        MediaModel::VideoDevice input, output;
        MediaModel::AudioDevice audio;
        bool hasInput = false, hasOutput = false;
        if (getDeviceInfo(board.get(), input, audio, output, hasInput, hasOutput)) {
            m_audioDevices.append(audio);
            if (hasInput)
                m_videoDevices.append(input);
            if (hasOutput)
                m_outputDevices.append(output);
        }
    }
}

// Borrows the mode: the caller still has to release it.
MediaModel::VideoDeviceFormat DecklinkManager::formatOf(IDeckLinkDisplayMode* mode, bool isInput)
{
    MediaModel::VideoDeviceFormat f;
    const char* name = nullptr;
    if (mode->GetName(&name) == S_OK)
        f.name = toQString(name);
    f.pixelFormat = isInput ? EnumType::UYVY : 0;
    f.width = int(mode->GetWidth());
    f.height = int(mode->GetHeight());
    BMDTimeValue duration = 0;
    BMDTimeScale scale = 0;
    mode->GetFrameRate(&duration, &scale);
    // The rate is scale divided by duration: 30000 / 1001 gives about 29.97. If the call leaves
    // duration at 0, the rate is 0.0 and nothing is divided by zero.
    f.frameRate = duration > 0 ? double(scale) / double(duration) : 0.0;
    switch (mode->GetFieldDominance()) {
    case bmdUpperFieldFirst:
        f.fieldOrder = 1;
        break;
    case bmdLowerFieldFirst:
        f.fieldOrder = 2;
        break;
    default:
        f.fieldOrder = 0;
    }
    const uint32_t flags = mode->GetFlags();
    f.colorimetry = flags == bmdDisplayModeColorspaceRec709 ? 1 : 0;
    f.driverMode = isInput;
    return f;
}

// Fills the records step by step and may return false after some are already filled, so the caller
// must use them only when it returns true.
bool DecklinkManager::getDeviceInfo(IDeckLink* board, MediaModel::VideoDevice& input, MediaModel::AudioDevice& audio,
                                    MediaModel::VideoDevice& output, bool& hasInput, bool& hasOutput)
{
    hasInput = hasOutput = false;
    const char* text = nullptr;
    if (board->GetDisplayName(&text) == S_OK) {
        const QString name = toQString(text);
        input.name = audio.name = output.name = name;
    }
    QList<IDeckLinkDisplayMode*> inputModes;
    if (Ref<IDeckLinkInput> in = query<IDeckLinkInput>(board, IID_IDeckLinkInput)) {
        Ref<IDeckLinkDisplayModeIterator> it;
        if (in->GetDisplayModeIterator(it.out()) == S_OK && it) {
            IDeckLinkDisplayMode* mode = nullptr;
            // Keeps every input mode in iterator order, as DecklinkController does for m_modes, so
            // a position in input.formats matches a mode index there. Skipping a mode here would
            // shift the later ones.
            while (it->Next(&mode) == S_OK && mode)
                inputModes.append(mode);
            hasInput = true;
        }
    }
    if (Ref<IDeckLinkOutput> out = query<IDeckLinkOutput>(board, IID_IDeckLinkOutput)) {
        Ref<IDeckLinkDisplayModeIterator> it;
        if (out->GetDisplayModeIterator(it.out()) == S_OK && it) {
            Ref<IDeckLinkDisplayMode> mode;
            while (it->Next(mode.out()) == S_OK && mode) {
                const char* n = nullptr;
                // Output modes without a readable name are skipped. This text only serves as the
                // test and is freed at once; formatOf() fetches its own copy.
                if (mode->GetName(&n) == S_OK) {
                    std::free(const_cast<char*>(n));
                    output.formats.append(formatOf(mode.get(), false));
                }
            }
            hasOutput = true;
        }
    }
    if (Ref<IDeckLinkAttributes> attributes = query<IDeckLinkAttributes>(board, IID_IDeckLinkAttributes)) {
        auto flag = [&](uint32_t id) {
            bool v = false;
            return attributes->GetFlag(id, &v) == S_OK && v;
        };
        input.formatDetection = flag(BMDDeckLinkSupportsInputFormatDetection);
        output.internalKeying = flag(BMDDeckLinkSupportsInternalKeying);
        output.externalKeying = flag(BMDDeckLinkSupportsExternalKeying);
        output.hdKeying = flag(BMDDeckLinkSupportsHDKeying);
    }
    // Done before the early returns below, so the references collected above are released on every
    // path.
    for (IDeckLinkDisplayMode* mode : inputModes) {
        input.formats.append(formatOf(mode, true));
        mode->Release();
    }
    Ref<IDeckLinkAttributes> attributes = query<IDeckLinkAttributes>(board, IID_IDeckLinkAttributes);
    if (!attributes) {
        qDebug() << "Could not obtain the IDeckLinkAttributes interface";
        return false;
    }
    int64_t ports = 0;
    if (attributes->GetInt(BMDDeckLinkVideoInputConnections, &ports) != S_OK) {
        qDebug() << "Could not obtain the list of video input ports";
        return false;
    }
    // Each set bit becomes an index: a mask of 5 has bits 0 and 2 and gives connections 0 and 2,
    // "SDI" and "Optical SDI". Bits beyond the list of names are ignored.
    for (int i = 0; i < videoConnectorNames().size(); ++i)
        if (ports & (int64_t(1) << i))
            input.connections.append(i);
    if (attributes->GetInt(BMDDeckLinkAudioInputConnections, &ports) != S_OK) {
        qDebug() << "Could not obtain the list of audio input ports";
        return false;
    }
    for (int i = 0; i < audioConnectorNames().size(); ++i)
        if (ports & (int64_t(1) << i))
            audio.connections.append(i);
    return true;
}

// Index -1 accepts the first board with the name; otherwise name and position must both match.
// With boards A, B, B, asking for B at 2 gives the last one, while B at 0 gives null because A is
// there.
IDeckLink* DecklinkManager::deviceFromName(const QString& name, int index)
{
    if (index < -1)
        return nullptr;
    Ref<IDeckLinkIterator> iterator(DecklinkApi::createIterator());
    if (!iterator)
        return nullptr;
    int count = 0;
    Ref<IDeckLink> board;
    while (iterator->Next(board.out()) == S_OK && board) {
        const char* text = nullptr;
        if (board->GetDisplayName(&text) != S_OK)
            continue;
        const QString shown = toQString(text);
        // Boards of other names are counted too, but one whose name cannot be read takes no
        // position.
        const int at = count++;
        // take() passes the reference to the caller, who must release it; otherwise the Ref would
        // release the board on return.
        if (shown == name && (index == -1 || index == at))
            return board.take();
    }
    return nullptr;
}
