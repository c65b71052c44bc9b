// Project loading of the input slots: the camera slots' sources from "CAMERA", their PTZ
// links from "PTZ" and the guest-call codec settings from "WEBRTC".

#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"
#include "app/control/ModelManager.h"
#include "app/inputs/CameraSetting.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace {

// The CAMERA and PTZ objects are both read with this key, so the two sections must name a slot
// alike.
QString slotName(int index)
{
    return ModelManager::DisplayLayoutName(LayoutType::Cam, index, true, true);
}

DeviceManager* devices()
{
    ProjectManager* project = ProjectManager::instance();
    return project ? project->deviceManager() : nullptr;
}

// The guest-call signalling server a guest-call slot connects to.
QString signallingServer()
{
    // The address comes from the application's settings and not from the project; without a stored
    // value it is port 3000 of the local machine.
    return QSettings().value(QStringLiteral("tq.webrtc.server"), QStringLiteral("http://127.0.0.1:3000")).toString();
}

} // namespace

// Adds up progress steps ahead of loading, in the units of 10 that loadCamera emits with loaded.
// Two slots with listed devices and one with NETWORK set to NDI give 30. A slot whose device is
// not in the list adds nothing, as loadCamera returns there before its signal.
int MediaManager::itemCount() const
{
    if (m_camCount == 0)
        return 0;
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return 0;
    const QJsonObject cameras = project->jsonObject().value(QStringLiteral("CAMERA")).toObject();
    DeviceManager* list = devices();
    int steps = 0;
    for (int i = 0; i < m_camCount; ++i) {
        const QJsonObject entry = cameras.value(slotName(i)).toObject();
        if (entry.isEmpty())
            continue;
        const QString device = entry.value(QStringLiteral("VIDEO_DEVICE")).toString();
        if (!device.isEmpty()) {
            for (int d = 0; list && d < list->count(); ++d)
                if (list->itemOfIndex(d)->videoDevice()->name == device)
                    steps += 10;
            continue;
        }
        const QJsonValue network = entry.value(QStringLiteral("NETWORK"));
        if (!network.isUndefined() && !network.isNull() &&
            (network.toString() == QLatin1String("NDI") || network.toString() == QLatin1String("RTMP")))
            steps += 10;
    }
    return steps;
}

// The order matters: camera sources first, then the PTZ settings and links, then initializePtz,
// which therefore runs with the links already registered. The guest-call codecs are set even
// without a project, from the defaults.
void MediaManager::loadItems()
{
    ProjectManager* project = ProjectManager::instance();
    if (project) {
        const QJsonObject cameras = project->jsonObject().value(QStringLiteral("CAMERA")).toObject();
        for (int i = 0; i < m_camCount; ++i)
            loadCamera(i, cameras.value(slotName(i)).toObject());
        const QJsonObject ptz =
            project->jsonObject().value(ModelManager::DisplayLayoutName(LayoutType::Ptz, -1, true, false)).toObject();
        for (int i = 0; i < m_camCount; ++i)
            loadPtz(i, ptz.value(slotName(i)).toObject());
        if (m_camCount > 0)
            if (ProgramWindow* window = ProgramWindow::instance())
                window->initializePtz();
    }
    const CodecPreset webrtc = loadWebrtcSetting();
    if (KinetEngine* engine = KinetEngine::instance())
        if (WebrtcManager* peers = engine->webrtcManager())
            peers->setCodecPreset(webrtc);
}

// Turns one stored entry into a preset and opens it in the slot. TYPE picks a branch that fills
// fresh, or points preset at a device list record, for the shared setMedia at the end; the stream
// and guest-call branches call setMedia themselves and return. An empty entry or a missing or
// unknown TYPE changes nothing.
void MediaManager::loadCamera(int index, const QJsonObject& entry)
{
    const QJsonValue typeValue = entry.value(QStringLiteral("TYPE"));
    if (entry.isEmpty() || typeValue.isUndefined() || typeValue.isNull())
        return;
    const QString type = typeValue.toString();
    MediaGroup* slot = itemOfType(LayoutType::Cam, index);
    ProjectManager* project = ProjectManager::instance();
    if (!slot || !project)
        return;
    // Starts from the project's preset, so whatever a branch does not set keeps the project's
    // value.
    MediaPreset fresh(*project->projectPreset());
    MediaPreset* preset = &fresh;
    MediaModel::MediaInfo* info = fresh.mediaInfo();
    // For a missing key or a value of another JSON type, text gives an empty string, number gives
    // 0 and flag its fallback. Where that must not replace an existing value, has is asked first.
    auto text = [&](const char* key) { return entry.value(QLatin1String(key)).toString(); };
    auto number = [&](const char* key) { return entry.value(QLatin1String(key)).toInt(); };
    auto flag = [&](const char* key, bool fallback) { return entry.value(QLatin1String(key)).toBool(fallback); };
    auto has = [&](const char* key) { return entry.contains(QLatin1String(key)); };

    if (type == QLatin1String("DECKLINK") || type == QLatin1String("AJA") || type == QLatin1String("CAPTURE")) {
        const QString device = text("VIDEO_DEVICE");
        DeviceManager* list = devices();
        // Points into the device list and is no copy, so the members written below change the
        // list's own entry. The first entry with the name wins; if there is none, the slot gets no
        // source.
        MediaPreset* record = nullptr;
        for (int d = 0; list && !device.isEmpty() && d < list->count() && !record; ++d)
            if (list->itemOfIndex(d)->videoDevice()->name == device)
                record = list->itemOfIndex(d);
        if (!record)
            return;
        // Without the has tests, an entry lacking DEVICE_INDEX would reset the record's index to
        // 0.
        if (has("DEVICE_INDEX"))
            record->videoDevice()->deviceIndex = number("DEVICE_INDEX");
        if (has("VIDEO_CONNECTION"))
            record->videoDevice()->connection = number("VIDEO_CONNECTION");
        if (has("VIDEO_FORMAT"))
            record->videoDevice()->format = number("VIDEO_FORMAT");
        if (has("AUDIO_DEVICE"))
            record->audioDevice()->name = text("AUDIO_DEVICE");
        if (has("AUDIO_DEVICE_ID"))
            record->audioDevice()->id = text("AUDIO_DEVICE_ID");
        if (has("AUDIO_CONNECTION"))
            record->audioDevice()->connection = number("AUDIO_CONNECTION");
        if (has("AUDIO_API"))
            record->audioDevice()->api = number("AUDIO_API");
        if (has("AUDIO_INPUT"))
            record->audioDevice()->input = flag("AUDIO_INPUT", true);
        if (has("USE_ALPHA"))
            record->mediaInfo()->useAlpha = flag("USE_ALPHA", true);
        CameraSetting::lookUpAudio(entry, *record, list, false, false);
        preset = record;
    } else if (type == QLatin1String("AUDIO")) {
        CameraSetting::lookUpAudio(entry, fresh, devices(), true, true);
        info->kind = EnumType::MediaAudioInput;
        info->live = true;
        CameraSetting::readAudioMembers(entry, fresh, true);
        // Comes after the look-up and the stored members, which may change the device name, and
        // after the kind, which decides the field the path lands in.
        SourcePath::set(fresh, fresh.audioDevice()->name);
    } else if (type == QLatin1String("NDI")) {
        info->kind = EnumType::MediaNdi;
        info->display = text("DISPLAY");
        info->source = text("SOURCE");
        info->ndiUrl = text("URL");
        info->lowBandwidth = flag("LOW_BANDWIDTH", false);
        info->premultipliedAlpha = flag("PREMULTIPLIED_ALPHA", false);
        CameraSetting::lookUpAudio(entry, fresh, devices(), false, false);
        CameraSetting::readAudioMembers(entry, fresh, true);
    } else if (type == QLatin1String("STREAM") || type == QLatin1String("RTMP")) {
        info->kind = EnumType::MediaStream;
        const QString stored = text("URL");
        SourcePath::set(fresh, CameraSetting::loadAddress(slotName(index), stored));
        // A network stream is decoded every frame and reconnects by itself; a file opens at once.
        const QUrl address(SourcePath::of(fresh));
        // QUrl reads the drive letter of C:/clip.mp4 as the one-letter scheme c, so a local path
        // is not live; rtmp has four letters and is, while a file URL is excluded by name.
        info->live = address.scheme().size() > 1 && address.scheme() != QLatin1String("file");
        if (has("PLAYLIST"))
            info->playlist = number("PLAYLIST");
        if (has("BANDWIDTH"))
            info->bandwidth = number("BANDWIDTH");
        if (has("TRANSPORT"))
            info->transport = text("TRANSPORT");
        if (!setMedia(LayoutType::Cam, index, &fresh)) {
            slot->saveCameraSetting(nullptr);
            removeEffectSetting(LayoutType::Cam, index, stored);
        }
        // Sent after a failed open as well, so the steps itemCount counts for an RTMP entry are
        // still reported. Returning below avoids a second setMedia and a second signal.
        emit loaded(LayoutType::Cam, 10);
        slot->keptPreset.mediaInfo()->kind = info->kind;
        return;
    } else if (type == QLatin1String("BROWSER")) {
        info->kind = EnumType::MediaBrowser;
        SourcePath::set(fresh, CameraSetting::loadAddress(slotName(index), text("URL")));
        info->width = number("WIDTH");
        info->height = number("HEIGHT");
        fresh.screenCaptureInfo()->lowLatency = flag("LOW_LATENCY", false);
    } else if (type == QLatin1String("WEBRTC")) {
        info->kind = EnumType::MediaWebrtc;
        // The server goes to url, since pathInId does not list this kind; that leaves id free for
        // the room.
        SourcePath::set(fresh, signallingServer());
        info->id = text("ROOM_ID");
        info->transport = has("SDP_TYPE") ? text("SDP_TYPE") : QStringLiteral("0");
        info->display = text("USER_NAME");
        info->connect = flag("CONNECT", true);
        // Filled before the CONNECT test, so a slot stored as not connected still remembers its
        // room, user name and transport although no source is opened.
        MediaModel::MediaInfo* kept = slot->keptPreset.mediaInfo();
        kept->kind = info->kind;
        kept->id = info->id;
        kept->display = info->display;
        kept->transport = info->transport;
        kept->connect = info->connect;
        if (!info->connect)
            return;
        if (setMedia(LayoutType::Cam, index, &fresh))
            emit loaded(LayoutType::Cam, 10);
        return;
    } else if (type == QLatin1String("DELAY_MONITOR")) {
        info->kind = EnumType::MediaDelayMonitor;
        info->live = true;
    } else if (type == QLatin1String("DISPLAY_CAPTURE")) {
        info->kind = EnumType::MediaDisplayCapture;
        // A display's name as earlier versions stored it began with a space.
        SourcePath::set(fresh, text("URL").trimmed());
        info->width = number("WIDTH");
        info->height = number("HEIGHT");
        fresh.screenCaptureInfo()->screenId = text("SCREEN_ID");
        fresh.screenCaptureInfo()->cursor = flag("CURSOR", false);
        fresh.screenCaptureInfo()->lowLatency = flag("LOW_LATENCY", false);
        CameraSetting::lookUpAudio(entry, fresh, devices(), false, false);
        CameraSetting::readAudioMembers(entry, fresh, true);
    } else if (type == QLatin1String("WINDOW_CAPTURE") || type == QLatin1String("GAME_CAPTURE")) {
        const bool game = type == QLatin1String("GAME_CAPTURE");
        info->kind = game ? EnumType::MediaGameCapture : EnumType::MediaWindowCapture;
        info->width = number("WIDTH");
        info->height = number("HEIGHT");
        MediaModel::ScreenCaptureInfo* screen = fresh.screenCaptureInfo();
        screen->className = text("CLASS_NAME");
        screen->windowName = text("WINDOW_NAME");
        screen->exeName = text("EXE_NAME");
        screen->cursor = flag("CURSOR", false);
        screen->lowLatency = flag("LOW_LATENCY", false);
        if (!game)
            CameraSetting::lookUpAudio(entry, fresh, devices(), false, false);
        CameraSetting::readAudioMembers(entry, fresh, !game);
    } else {
        return;
    }
    // The kind is read through preset because for a capture device the record's kind counts, not
    // that of fresh. It is kept only when the source was set.
    if (setMedia(LayoutType::Cam, index, preset)) {
        emit loaded(LayoutType::Cam, 10);
        slot->keptPreset.mediaInfo()->kind = preset->mediaInfo()->kind;
    }
}

// Gives a slot its PTZ settings and, unless the link is NDI, makes sure the serial port they name
// has a link. The slot gets the settings first, so that happens even if the port then fails to
// open.
void MediaManager::loadPtz(int index, const QJsonObject& entry)
{
    MediaGroup* slot = itemOfType(LayoutType::Cam, index);
    PtzSettings settings;
    if (!slot || !CameraSetting::ptzFrom(entry, settings))
        return;
    slot->setPtzSetting(settings, false);
    if (settings.type == PtzSettings::LINK_NDI)
        return;
    PtzManager* links = PtzManager::m_instance;
    // Slots on the same port share one link: if slots 0 and 1 both name COM3, slot 0 opens it and
    // slot 1 stops here. Had slot 0 failed to open it, slot 1 would try again.
    if (links && links->findPtzControl(settings.portName))
        return;
    auto* link = new PtzControl(nullptr);
    // An opened link is handed to the manager; otherwise it falls through to the delete, as it has
    // no parent to free it.
    if (links && link->openSerialPort(settings)) {
        links->addPtzControl(link);
        return;
    }
    delete link;
}

// Falls back value by value, also without a project: a WEBRTC object holding only VIDEO_WIDTH 1920
// gives 1920 by 720 at 30 frames.
CodecPreset MediaManager::loadWebrtcSetting() const
{
    CodecPreset preset;
    QJsonObject stored;
    if (ProjectManager* project = ProjectManager::instance())
        stored = project->jsonObject().value(QStringLiteral("WEBRTC")).toObject();
    preset.videoCodec()->width = stored.value(QStringLiteral("VIDEO_WIDTH")).toInt(1280);
    preset.videoCodec()->height = stored.value(QStringLiteral("VIDEO_HEIGHT")).toInt(720);
    preset.videoCodec()->bitRate = stored.value(QStringLiteral("VIDEO_BITRATE")).toInt(1200);
    // Read as a double because toInt does not accept a fractional rate such as 29.97 and would
    // return its fallback.
    preset.videoCodec()->frameRate = stored.value(QStringLiteral("VIDEO_FPS")).toDouble(30.0);
    preset.audioCodec()->bitRate = stored.value(QStringLiteral("AUDIO_BITRATE")).toInt(128);
    return preset;
}

// Stores the preset the peers hold, under the keys loadWebrtcSetting reads; the two lists of keys
// must stay the same.
void MediaManager::saveWebrtcSetting()
{
    ProjectManager* project = ProjectManager::instance();
    KinetEngine* engine = KinetEngine::instance();
    WebrtcManager* peers = engine ? engine->webrtcManager() : nullptr;
    if (!project || !peers)
        return;
    const CodecPreset preset = peers->codecPreset();
    QJsonObject stored;
    stored.insert(QStringLiteral("VIDEO_WIDTH"), preset.videoCodec()->width);
    stored.insert(QStringLiteral("VIDEO_HEIGHT"), preset.videoCodec()->height);
    stored.insert(QStringLiteral("VIDEO_BITRATE"), preset.videoCodec()->bitRate);
    stored.insert(QStringLiteral("VIDEO_FPS"), preset.videoCodec()->frameRate);
    stored.insert(QStringLiteral("AUDIO_BITRATE"), preset.audioCodec()->bitRate);
    project->write(QStringLiteral("WEBRTC"), stored);
}
