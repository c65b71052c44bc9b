/*
 * Translates between media presets or PTZ settings in memory and their JSON entries. entryOf()
 * picks the members by the kind of media, with small helpers for groups that several kinds share,
 * and readAudioMembers() and lookUpAudio() take the audio part back. Addresses that contain
 * secrets are split: the full text goes to the credential store under a name made from the slot,
 * and the caller gets the stripped text, by which loadAddress() later recognises the matching
 * stored one. The member names are a format shared by writers and readers, so both sides have to
 * change together.
 */
#include "app/inputs/CameraSetting.h"

#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/common/Identity.h"
#include "app/system/CredentialStore.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace {

// storeAddress(), loadAddress() and forgetAddress() find a credential by this text, so a slot that
// gets another name no longer finds what was stored under the old one.
QString account(const QString& slotName)
{
    return QStringLiteral("CAMERA/") + slotName;
}

QString secretLabel(const QString& slotName)
{
    return QCoreApplication::translate("CameraSetting", "the address of %1").arg(slotName);
}

// The format is optional because game capture is written without it. Its member name is spelled
// exactly as readAudioMembers() looks it up; changed on one side only, the format would read back
// as 0.
void audioMembers(QJsonObject& entry, const MediaPreset& preset, bool withFormat)
{
    const MediaModel::AudioDevice* audio = preset.audioDevice();
    entry.insert(QStringLiteral("AUDIO_DEVICE"), audio->name);
    entry.insert(QStringLiteral("AUDIO_DEVICE_ID"), audio->id);
    entry.insert(QStringLiteral("AUDIO_API"), audio->api);
    entry.insert(QStringLiteral("AUDIO_INPUT"), audio->input);
    if (withFormat)
        entry.insert(QStringLiteral("AUDIO_SELECE_FORMAT"), audio->format);
}

void deviceMembers(QJsonObject& entry, const MediaPreset& preset)
{
    const MediaModel::VideoDevice* video = preset.videoDevice();
    const MediaModel::AudioDevice* audio = preset.audioDevice();
    entry.insert(QStringLiteral("DEVICE_INDEX"), video->deviceIndex);
    entry.insert(QStringLiteral("VIDEO_DEVICE"), video->name);
    entry.insert(QStringLiteral("VIDEO_CONNECTION"), video->connection);
    entry.insert(QStringLiteral("VIDEO_FORMAT"), video->format);
    entry.insert(QStringLiteral("AUDIO_DEVICE"), audio->name);
    entry.insert(QStringLiteral("AUDIO_DEVICE_ID"), audio->id);
    entry.insert(QStringLiteral("AUDIO_CONNECTION"), audio->connection);
    entry.insert(QStringLiteral("AUDIO_API"), audio->api);
    entry.insert(QStringLiteral("AUDIO_INPUT"), audio->input);
    entry.insert(QStringLiteral("AUDIO_SELECE_FORMAT"), audio->format);
}

// The size comes from the general media information, while the rest describes the captured window.
void windowMembers(QJsonObject& entry, const MediaPreset& preset)
{
    const MediaModel::ScreenCaptureInfo* screen = preset.screenCaptureInfo();
    entry.insert(QStringLiteral("CLASS_NAME"), screen->className);
    entry.insert(QStringLiteral("WINDOW_NAME"), screen->windowName);
    entry.insert(QStringLiteral("EXE_NAME"), screen->exeName);
    entry.insert(QStringLiteral("CURSOR"), screen->cursor);
    entry.insert(QStringLiteral("LOW_LATENCY"), screen->lowLatency);
    entry.insert(QStringLiteral("WIDTH"), preset.mediaInfo()->width);
    entry.insert(QStringLiteral("HEIGHT"), preset.mediaInfo()->height);
}

// ptzEntryOf() writes these numbers as text. A missing member, a JSON number or text that is no
// integer gives 0.
int decimal(const QJsonValue& value)
{
    return value.toString().toInt();
}

} // namespace

namespace CameraSetting {

// Builds the entry from the preset's kind. TYPE names the kind for whoever reads the entry; a kind
// without a case gives an empty object, so an empty result means there was nothing to describe.
QJsonObject entryOf(const MediaPreset& preset)
{
    QJsonObject entry;
    const MediaModel::MediaInfo* info = preset.mediaInfo();
    switch (info->kind) {
    case EnumType::MediaDeckLink:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("DECKLINK"));
        deviceMembers(entry, preset);
        entry.insert(QStringLiteral("USE_ALPHA"), info->useAlpha);
        break;
    case EnumType::MediaAja:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("AJA"));
        deviceMembers(entry, preset);
        break;
    case EnumType::MediaCapture:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("CAPTURE"));
        deviceMembers(entry, preset);
        break;
    case EnumType::MediaAudioInput:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("AUDIO"));
        audioMembers(entry, preset, true);
        break;
    case EnumType::MediaNdi:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("NDI"));
        entry.insert(QStringLiteral("DISPLAY"), info->display);
        entry.insert(QStringLiteral("SOURCE"), info->source);
        entry.insert(QStringLiteral("URL"), info->ndiUrl);
        entry.insert(QStringLiteral("LOW_BANDWIDTH"), info->lowBandwidth);
        entry.insert(QStringLiteral("PREMULTIPLIED_ALPHA"), info->premultipliedAlpha);
        audioMembers(entry, preset, true);
        break;
    case EnumType::MediaStream:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("STREAM"));
        entry.insert(QStringLiteral("PLAYLIST"), info->playlist);
        entry.insert(QStringLiteral("BANDWIDTH"), info->bandwidth);
        entry.insert(QStringLiteral("URL"), SourcePath::of(preset));
        // Left out when empty, so a missing member means that the preset had no transport set.
        if (!info->transport.isEmpty())
            entry.insert(QStringLiteral("TRANSPORT"), info->transport);
        break;
    case EnumType::MediaBrowser:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("BROWSER"));
        entry.insert(QStringLiteral("URL"), SourcePath::of(preset));
        entry.insert(QStringLiteral("WIDTH"), info->width);
        entry.insert(QStringLiteral("HEIGHT"), info->height);
        entry.insert(QStringLiteral("LOW_LATENCY"), preset.screenCaptureInfo()->lowLatency);
        break;
    case EnumType::MediaWebrtc:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("WEBRTC"));
        // This kind reuses general fields: id holds the room, transport the SDP type and display
        // the user name.
        entry.insert(QStringLiteral("ROOM_ID"), info->id);
        entry.insert(QStringLiteral("SDP_TYPE"), info->transport);
        entry.insert(QStringLiteral("USER_NAME"), info->display);
        entry.insert(QStringLiteral("CONNECT"), info->connect);
        break;
    case EnumType::MediaDisplayCapture:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("DISPLAY_CAPTURE"));
        entry.insert(QStringLiteral("SCREEN_ID"), preset.screenCaptureInfo()->screenId);
        entry.insert(QStringLiteral("CURSOR"), preset.screenCaptureInfo()->cursor);
        entry.insert(QStringLiteral("LOW_LATENCY"), preset.screenCaptureInfo()->lowLatency);
        entry.insert(QStringLiteral("URL"), SourcePath::of(preset));
        entry.insert(QStringLiteral("WIDTH"), info->width);
        entry.insert(QStringLiteral("HEIGHT"), info->height);
        audioMembers(entry, preset, true);
        break;
    case EnumType::MediaWindowCapture:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("WINDOW_CAPTURE"));
        windowMembers(entry, preset);
        audioMembers(entry, preset, true);
        break;
    case EnumType::MediaGameCapture:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("GAME_CAPTURE"));
        windowMembers(entry, preset);
        audioMembers(entry, preset, false);
        break;
    case EnumType::MediaDelayMonitor:
        entry.insert(QStringLiteral("TYPE"), QStringLiteral("DELAY_MONITOR"));
        break;
    default:
        break;
    }
    return entry;
}

// Returns the text to keep in the entry. An address without secrets also removes the slot's
// credential, since one left from an earlier address would otherwise stay in the store. With
// secrets, the whole address is stored, so loadAddress() can return it without putting parts
// together.
QString storeAddress(const QString& slotName, const QString& address)
{
    if (!SourcePath::hasSecrets(address)) {
        CredentialStore::remove(Identity::product(), account(slotName), secretLabel(slotName));
        return address;
    }
    CredentialStore::write(Identity::product(), account(slotName), address, secretLabel(slotName));
    return SourcePath::withoutSecrets(address);
}

QString loadAddress(const QString& slotName, const QString& address)
{
    const QString secret = CredentialStore::read(Identity::product(), account(slotName));
    // The stored address counts only if it equals the given one once its secrets are stripped. If
    // the address was changed since, the two differ and the given text is returned, so old secrets
    // are not joined to a different address.
    if (!secret.isEmpty() && SourcePath::withoutSecrets(secret) == address)
        return secret;
    return address;
}

void forgetAddress(const QString& slotName)
{
    CredentialStore::remove(Identity::product(), account(slotName), secretLabel(slotName));
}

// Replaces the preset's audio device with a listed input device of the stored name, including its
// id, which may differ from the stored one. If no name matches, the preset keeps what it had. When
// both are used, it must run after readAudioMembers(), which would otherwise overwrite the found
// device with the stored members.
void lookUpAudio(const QJsonObject& entry, MediaPreset& preset, DeviceManager* devices, bool inputFallback, bool all)
{
    if (!devices || entry.value(QStringLiteral("AUDIO_API")).toInt() != 2)
        return;
    const QString name = entry.value(QStringLiteral("AUDIO_DEVICE")).toString();
    const bool input = entry.value(QStringLiteral("AUDIO_INPUT")).toBool(inputFallback);
    if (!input)
        return;
    for (const MediaModel::AudioDevice& device : devices->audioInputDevices(2)) {
        if (device.name != name)
            continue;
        *preset.audioDevice() = device;
        // With several devices of the same name, the first wins, or the last when all is set.
        if (!all)
            return;
    }
}

void readAudioMembers(const QJsonObject& entry, MediaPreset& preset, bool withFormat)
{
    MediaModel::AudioDevice* audio = preset.audioDevice();
    audio->name = entry.value(QStringLiteral("AUDIO_DEVICE")).toString();
    audio->id = entry.value(QStringLiteral("AUDIO_DEVICE_ID")).toString();
    audio->api = entry.value(QStringLiteral("AUDIO_API")).toInt();
    // Entries without this member count as input devices, while the other missing members become
    // empty text or 0.
    audio->input = entry.value(QStringLiteral("AUDIO_INPUT")).toBool(true);
    if (withFormat)
        audio->format = entry.value(QStringLiteral("AUDIO_SELECE_FORMAT")).toInt();
}

QJsonObject ptzEntryOf(const PtzSettings& settings)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("PTZ_TYPE"), settings.type);
    if (settings.type == PtzSettings::LINK_TCP || settings.type == PtzSettings::LINK_UDP)
        entry.insert(QStringLiteral("PORT"), QString::number(settings.port));
    if (settings.type == PtzSettings::LINK_SERIAL)
        entry.insert(QStringLiteral("BAUDRATE"), QString::number(settings.baudRate));
    entry.insert(QStringLiteral("PORTNAME"), settings.portName);
    entry.insert(QStringLiteral("PROTOCOL"), QString::number(settings.protocol));
    entry.insert(QStringLiteral("ADDRESS"), QString::number(settings.address));
    QJsonObject names;
    // JSON member names are text, so preset 3 becomes "3"; ptzFrom() turns it back with toInt().
    for (auto it = settings.presets.constBegin(); it != settings.presets.constEnd(); ++it)
        names.insert(QString::number(it.key()), it.value());
    QJsonObject pictures;
    for (auto it = settings.snapshots.constBegin(); it != settings.snapshots.constEnd(); ++it)
        pictures.insert(QString::number(it.key()), MediaManager::jsonValFromPixmap(it.value()));
    entry.insert(QStringLiteral("PRESET"), names);
    entry.insert(QStringLiteral("SNAPSHOT"), pictures);
    return entry;
}

// Reads into a local object and assigns it only at the end, so on false the caller's settings are
// untouched. An empty entry, an empty port name or a link type out of range is refused.
bool ptzFrom(const QJsonObject& entry, PtzSettings& settings)
{
    if (entry.isEmpty())
        return false;
    PtzSettings read;
    read.type = entry.value(QStringLiteral("PTZ_TYPE")).toInt();
    read.portName = entry.value(QStringLiteral("PORTNAME")).toString();
    // The type test relies on LINK_SERIAL being the lowest and LINK_NDI the highest accepted link
    // constant; a new type outside that range would be refused.
    if (read.portName.isEmpty() || read.type < PtzSettings::LINK_SERIAL || read.type > PtzSettings::LINK_NDI)
        return false;
    if (read.type == PtzSettings::LINK_TCP || read.type == PtzSettings::LINK_UDP)
        read.port = decimal(entry.value(QStringLiteral("PORT")));
    if (read.type == PtzSettings::LINK_SERIAL)
        read.baudRate = decimal(entry.value(QStringLiteral("BAUDRATE")));
    read.address = decimal(entry.value(QStringLiteral("ADDRESS")));
    read.protocol = decimal(entry.value(QStringLiteral("PROTOCOL")));
    // The current preset is not part of the entry, so reading starts at 0.
    read.currentPreset = 0;
    const QJsonObject names = entry.value(QStringLiteral("PRESET")).toObject();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        read.presets.insert(it.key().toInt(), it.value().toString());
    const QJsonObject pictures = entry.value(QStringLiteral("SNAPSHOT")).toObject();
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it)
        read.snapshots.insert(it.key().toInt(), MediaManager::pixmapFrom(it.value()));
    settings = read;
    return true;
}

} // namespace CameraSetting
