#pragma once
// The process's DeckLink board list, one instance (Singleton). Constructed, it lists the boards
// the DeckLink runtime offers, once: one input record per board with an input, one audio
// record per board whose description could be read, one output record per board with an
// output. deviceFromName() finds a board again by its display name. Without the runtime every
// list stays empty.
//
// Threads: built and read on the user-interface thread; deviceFromName from any thread.

#include "libcommon/core/Singleton.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/decklink/DecklinkApi.h"

#include <QList>

class DecklinkManager : public Singleton<DecklinkManager> {
public:
    DecklinkManager();
    virtual ~DecklinkManager();

    const QList<MediaModel::VideoDevice>& videoDevices() const { return m_videoDevices; }
    const QList<MediaModel::AudioDevice>& audioDevices() const { return m_audioDevices; }
    const QList<MediaModel::VideoDevice>& outputDevices() const { return m_outputDevices; }

    // With index -1 the first board of that display name, with n >= 0 the n-th board (counting
    // boards whose name could be read) when it has that name. The caller releases it.
    static decklink::IDeckLink* deviceFromName(const QString& name, int index);
    static bool getDeviceInfo(decklink::IDeckLink* board, MediaModel::VideoDevice& input,
                              MediaModel::AudioDevice& audio, MediaModel::VideoDevice& output, bool& hasInput,
                              bool& hasOutput);
    // The text of a runtime string (freed); empty for null.
    static QString toQString(const char* text);
    // One format record of a display mode; isInput selects UYVY and the capture flag.
    static MediaModel::VideoDeviceFormat formatOf(decklink::IDeckLinkDisplayMode* mode, bool isInput);
    // Connector names (index = driver bit).
    static const QStringList& videoConnectorNames();
    static const QStringList& audioConnectorNames();

private:
    void addDevices();

    QList<MediaModel::VideoDevice> m_videoDevices;
    QList<MediaModel::AudioDevice> m_audioDevices;
    QList<MediaModel::VideoDevice> m_outputDevices;
};
