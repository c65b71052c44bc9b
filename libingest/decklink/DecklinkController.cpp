/*
 * Opens one board's input and runs its capture streams. initialize() must come first: it takes the
 * references to board, input, modes and configuration that the destructor gives back.
 * startCapture() then enables video and audio and starts the streams, with this object as the
 * input's callback. When the signal changes, VideoInputFormatChanged() restarts the streams in the
 * detected mode and reports that mode's index in m_modes to the subclass.
 */
#include "libingest/decklink/DecklinkController.h"

#include "libingest/decklink/DecklinkManager.h"

#include <QtDebug>

using namespace decklink;

DecklinkController::~DecklinkController()
{
    if (m_configuration)
        m_configuration->Release();
    // AddRef and Release on this object do nothing, so the input's callback pointer cannot keep it
    // alive and has to be cleared here, before the input is released.
    if (m_input) {
        m_input->StopStreams();
        m_input->SetCallback(nullptr);
        m_input->DisableVideoInput();
        m_input->DisableAudioInput();
        m_input->Release();
    }
    m_capturing.store(false);
    for (IDeckLinkDisplayMode* mode : m_modes)
        mode->Release();
    if (m_board)
        m_board->Release();
}

HRESULT DecklinkController::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

// Always returns false, so a caller can log, store the text and leave in one statement. The title
// goes to the log only.
bool DecklinkController::fail(const QString& title, const QString& text)
{
    qWarning().noquote() << title << text;
    m_lastError = text;
    return false;
}

bool DecklinkController::initialize(const QString& name, int deviceIndex)
{
    m_lastError.clear();
    IDeckLink* board = DecklinkManager::deviceFromName(name, deviceIndex);
    // The index is only a preference: if no board has this name at that position, the first board
    // with the name is taken.
    if (!board)
        board = DecklinkManager::deviceFromName(name, -1);
    if (!board)
        return false;
    // Takes over the reference from deviceFromName(); the destructor releases it, also when a
    // later step fails.
    m_board = board;
    void* out = nullptr;
    if (board->QueryInterface(IID_IDeckLinkInput, &out) != S_OK || !out)
        return fail("Error getting setting up capture.",
                    "This application was unable to obtain IDeckLinkInput for the selected device.");
    m_input = static_cast<IDeckLinkInput*>(static_cast<IUnknown*>(out));
    if (Ref<IDeckLinkAttributes> attributes = query<IDeckLinkAttributes>(board, IID_IDeckLinkAttributes)) {
        bool v = false;
        m_formatDetection = attributes->GetFlag(BMDDeckLinkSupportsInputFormatDetection, &v) == S_OK && v;
    }
    Ref<IDeckLinkDisplayModeIterator> it;
    if (m_input->GetDisplayModeIterator(it.out()) == S_OK && it) {
        IDeckLinkDisplayMode* mode = nullptr;
        // Each mode keeps the reference that Next() gave, until the destructor. The order matters,
        // as positions in this list are the mode indexes.
        while (it->Next(&mode) == S_OK && mode)
            m_modes.append(mode);
    }
    out = nullptr;
    // The configuration is optional: without it capture still works, but connectionChange() does
    // nothing and no connectors are reported.
    if (board->QueryInterface(IID_IDeckLinkConfiguration, &out) != S_OK || !out)
        return true;
    m_configuration = static_cast<IDeckLinkConfiguration*>(static_cast<IUnknown*>(out));
    int64_t video = 0, audio = 0;
    m_configuration->GetInt(bmdDeckLinkConfigVideoInputConnection, &video);
    m_configuration->GetInt(bmdDeckLinkConfigAudioInputConnection, &audio);
    // This call reaches the subclass on the thread that called initialize(), before initialize()
    // returns.
    if (m_formatDetection)
        connectionChanged(unsigned(video), unsigned(audio));
    return true;
}

void DecklinkController::connectionChange(unsigned video, unsigned audio)
{
    if (!m_configuration)
        return;
    m_configuration->SetInt(bmdDeckLinkConfigVideoInputConnection, video);
    m_configuration->SetInt(bmdDeckLinkConfigAudioInputConnection, audio);
    m_configuration->WriteConfigurationToPreferences();
}

bool DecklinkController::startCapture(int mode, int audio, bool followFormat)
{
    m_lastError.clear();
    m_followFormat.store(followFormat);
    // A detecting board starts in its first mode whatever was asked for: a request for mode 7
    // becomes 0. Without detection, 7 on a board with five modes fails the range check below. An
    // empty mode list fails in both cases.
    if (m_formatDetection)
        mode = 0;
    const QString title = QStringLiteral("Error starting the capture");
    if (!m_input || mode < 0 || mode >= m_modes.size())
        return fail(title, "An invalid display mode was selected.");
    // Set before the streams start, so that the first callbacks have a receiver.
    m_input->SetCallback(this);
    const uint32_t flags = m_formatDetection ? bmdVideoInputEnableFormatDetection : bmdVideoInputFlagDefault;
    if (m_input->EnableVideoInput(m_modes.at(mode)->GetDisplayMode(), bmdFormat8BitYUV, flags) != S_OK)
        return fail(title, "This application was unable to select the chosen video mode. Perhaps, the selected "
                           "device is currently in-use.");
    // Only the sign of audio counts: 0 and 3 both open the same 48 kHz, 16-bit, two-channel input.
    if (audio >= 0 && m_input->EnableAudioInput(bmdAudioSampleRate48kHz, bmdAudioSampleType16bitInteger, 2) != S_OK)
        return fail(title, "This application was unable to select the chosen audio mode. Perhaps, the selected "
                           "device is currently in-use.");
    if (m_input->StartStreams() != S_OK)
        return fail(title, "This application was unable to start the capture. Perhaps, the selected device is "
                           "currently in-use.");
    m_capturing.store(true);
    return true;
}

void DecklinkController::stopCapture()
{
    // The input itself is kept, so startCapture() can be called again afterwards.
    if (m_input) {
        m_input->StopStreams();
        m_input->SetCallback(nullptr);
        m_input->DisableVideoInput();
        m_input->DisableAudioInput();
    }
    m_capturing.store(false);
}

HRESULT DecklinkController::VideoInputFormatChanged(uint32_t events, IDeckLinkDisplayMode* mode, uint32_t detected)
{
    if (!mode)
        return S_OK;
    if (events & bmdVideoInputFieldDominanceChanged) {
        qDebug() << "Input field dominance changed to ";
        switch (mode->GetFieldDominance()) {
        case bmdUpperFieldFirst:
            qDebug() << "upper field first";
            break;
        case bmdLowerFieldFirst:
            qDebug() << "lower field first";
            break;
        case bmdProgressiveFrame:
            qDebug() << "progressive";
            break;
        case bmdProgressiveSegmentedFrame:
            qDebug() << "progressive segmented frame";
            break;
        default:
            qDebug() << "unknown";
        }
    }
    if (!m_followFormat.load() || !m_input)
        return S_OK;
    // RGB signals are captured as BGRA, everything else as 4:2:2 YUV; the subclass is told which.
    const BMDPixelFormat format = (detected & bmdDetectedVideoInputRGB444) ? bmdFormat8BitBGRA : bmdFormat8BitYUV;
    m_input->PauseStreams();
    // The detection flag is passed again, as this call replaces the earlier settings and the next
    // signal change must be noticed too.
    if (m_input->EnableVideoInput(mode->GetDisplayMode(), format, bmdVideoInputEnableFormatDetection) != S_OK)
        return S_OK;
    m_input->FlushStreams();
    if (m_input->StartStreams() != S_OK)
        return S_OK;
    // Compares mode identifiers, not pointers, because the runtime may pass a different object for
    // the same mode. A mode that is not in the list is not reported.
    for (int i = 0; i < m_modes.size(); ++i)
        if (m_modes.at(i)->GetDisplayMode() == mode->GetDisplayMode()) {
            formatChanged(i, format);
            break;
        }
    return S_OK;
}
