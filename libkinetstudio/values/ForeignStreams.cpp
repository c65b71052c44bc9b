/*
 * Writes and reads source settings, effect models and chat layouts as plain sequences of fields
 * with no tags or field names. Each read() must therefore take the fields in exactly the order and
 * width its write() puts them. Integers and enumerations pass through 32-bit values, and lists go
 * through the Payload helpers, which store a count first. The stream version is not set here, so
 * both sides need the caller to use the same one.
 */
#include "libkinetstudio/values/ForeignStreams.h"

#include "libkinetstudio/values/PayloadStream.h"

namespace KStudio::ForeignStreams {

namespace {

// Goes through a qint32 so that enumerations and integers share one stored width of 4 bytes. When
// the data has run out the field becomes 0 and does not keep its earlier value.
template <class T>
void readInt(QDataStream& s, T& field)
{
    qint32 v = 0;
    s >> v;
    field = T(v);
}

void writeInts(QDataStream& s, const QList<int>& list)
{
    Payload::writeList(s, list, [](QDataStream& out, int v) { out << qint32(v); });
}

// Each element takes 4 bytes, so a stored count of 1000 with 10 bytes left is cut to 3, the last
// one incomplete.
void readInts(QDataStream& s, QList<int>& list)
{
    Payload::readList(s, list, 4, [](QDataStream& in, int& v) { readInt(in, v); });
}

} // namespace

// The order is video device, audio device, media info, screen capture. A field added, dropped or
// moved here shifts everything after it, so read() has to change with it and data already saved no
// longer matches.
void write(QDataStream& s, const MediaPreset& preset)
{
    const MediaModel::VideoDevice& v = *preset.videoDevice();
    s << v.name << qint32(v.connection) << qint32(v.format);
    writeInts(s, v.connections);
    Payload::writeList(s, v.formats, [](QDataStream& out, const MediaModel::VideoDeviceFormat& f) {
        out << f.name << qint32(f.pixelFormat) << qint32(f.width) << qint32(f.height) << f.frameRate
            << qint32(f.fieldOrder) << qint32(f.colorimetry) << f.driverMode;
    });
    s << qint32(v.deviceIndex);

    const MediaModel::AudioDevice& a = *preset.audioDevice();
    s << a.id << a.name << qint32(a.connection) << qint32(a.format);
    writeInts(s, a.connections);
    Payload::writeList(s, a.formats, [](QDataStream& out, const MediaModel::AudioDeviceFormat& f) {
        // channels fills two slots, so a value of 2 is stored as 2, 2. Both must stay, or the
        // reader would take sampleRate from the wrong place.
        out << f.name << qint32(f.channels) << qint32(f.channels) << qint32(f.sampleRate) << qint32(f.bitsPerSample);
    });

    const MediaModel::MediaInfo& m = *preset.mediaInfo();
    s << m.id << m.url << qint32(m.width) << qint32(m.height) << m.duration << qint32(m.deinterlace)
      << qint32(m.videoDelay) << qint32(m.audioDelay) << qint32(m.playlist) << m.connect << m.live << m.useAlpha
      << qint32(m.kind) << m.transport << m.remoteText1 << m.remoteText2 << m.display << m.source << m.lowBandwidth
      << m.audioOnly << qint32(m.bandwidth) << qint32(m.remoteMode) << m.ndiUrl;

    const MediaModel::ScreenCaptureInfo& c = *preset.screenCaptureInfo();
    s << c.screenId << c.rect << c.className << c.windowName << c.exeName << c.cursor << c.lowLatency;
}

// Fills the records inside preset in place. No status is checked or returned, so a caller that
// cares about short data has to look at the stream's status afterwards.
void read(QDataStream& s, MediaPreset& preset)
{
    MediaModel::VideoDevice& v = *preset.videoDevice();
    s >> v.name;
    readInt(s, v.connection);
    readInt(s, v.format);
    readInts(s, v.connections);
    // A format is at least 33 bytes.
    Payload::readList(s, v.formats, 33, [](QDataStream& in, MediaModel::VideoDeviceFormat& f) {
        in >> f.name;
        readInt(in, f.pixelFormat);
        readInt(in, f.width);
        readInt(in, f.height);
        in >> f.frameRate;
        readInt(in, f.fieldOrder);
        readInt(in, f.colorimetry);
        in >> f.driverMode;
    });
    readInt(s, v.deviceIndex);

    MediaModel::AudioDevice& a = *preset.audioDevice();
    s >> a.id >> a.name;
    readInt(s, a.connection);
    readInt(s, a.format);
    readInts(s, a.connections);
    // An audio format is at least 20 bytes: 4 for the length of an empty name and 16 for four
    // integers. With 50 bytes left, at most 3 elements are tried.
    Payload::readList(s, a.formats, 20, [](QDataStream& in, MediaModel::AudioDeviceFormat& f) {
        in >> f.name;
        readInt(in, f.channels);
        readInt(in, f.channels); // the second copy is the one kept
        readInt(in, f.sampleRate);
        readInt(in, f.bitsPerSample);
    });

    MediaModel::MediaInfo& m = *preset.mediaInfo();
    s >> m.id >> m.url;
    readInt(s, m.width);
    readInt(s, m.height);
    s >> m.duration;
    readInt(s, m.deinterlace);
    readInt(s, m.videoDelay);
    readInt(s, m.audioDelay);
    readInt(s, m.playlist);
    s >> m.connect >> m.live >> m.useAlpha;
    readInt(s, m.kind);
    s >> m.transport >> m.remoteText1 >> m.remoteText2 >> m.display >> m.source >> m.lowBandwidth >> m.audioOnly;
    readInt(s, m.bandwidth);
    readInt(s, m.remoteMode);
    s >> m.ndiUrl;

    MediaModel::ScreenCaptureInfo& c = *preset.screenCaptureInfo();
    s >> c.screenId >> c.rect >> c.className >> c.windowName >> c.exeName >> c.cursor >> c.lowLatency;
}

// The enabled flag is not part of the stored form, which is why read() takes it from the model it
// is given.
void write(QDataStream& s, const EffectModel& model)
{
    s << model.categoryName() << model.effectName();
    Payload::writeList(s, model.values(), [](QDataStream& out, const EffectValue& v) {
        out << qint32(v.type) << v.name << v.comment << v.minimum << v.maximum << v.value << v.checked;
        Payload::writeStringList(out, v.items);
        out << v.text << v.color;
    });
}

void read(QDataStream& s, EffectModel& model)
{
    QString category, name;
    s >> category >> name;
    QList<EffectValue> values;
    // A value is at least 56 bytes.
    Payload::readList(s, values, 56, [](QDataStream& in, EffectValue& v) {
        // The 56 bytes are 4 for the type, 4 each for empty name, comment and text, 24 for three
        // doubles, 1 for the flag, 4 for an empty item list and 11 for the colour.
        readInt(in, v.type);
        in >> v.name >> v.comment >> v.minimum >> v.maximum >> v.value >> v.checked;
        Payload::readStringList(in, v.items);
        in >> v.text >> v.color;
    });
    // Builds a fresh model from the stored names and values, then carries over the enabled state
    // before model is overwritten. Swapping the last two steps would lose that state.
    EffectModel result(category, name);
    result.setValues(values);
    result.setEnabled(model.isEnabled());
    model = result;
}

void write(QDataStream& s, const ChatPreset& p)
{
    s << qint32(p.width) << qint32(p.height) << qint32(p.fontSize) << p.fontFamily << p.backgroundColor
      << p.messageColor << p.useBackground << p.bold << p.messageUnderName << p.hideWebIcon << p.showYouTube
      << p.showTwitch << p.hideUserIcon;
}

// The three sizes come first as 32-bit integers, then the font family, two colours and the
// switches in the order they were written.
void read(QDataStream& s, ChatPreset& p)
{
    readInt(s, p.width);
    readInt(s, p.height);
    readInt(s, p.fontSize);
    s >> p.fontFamily >> p.backgroundColor >> p.messageColor >> p.useBackground >> p.bold >> p.messageUnderName >>
        p.hideWebIcon >> p.showYouTube >> p.showTwitch >> p.hideUserIcon;
}

// Values are compared by position, so the same values in another order count as different. The
// enabled flag is not looked at.
bool sameEffect(const EffectModel& a, const EffectModel& b)
{
    if (a.categoryName() != b.categoryName() || a.effectName() != b.effectName())
        return false;
    const QList<EffectValue>& va = a.values();
    const QList<EffectValue>& vb = b.values();
    // Equal sizes must be settled first, as the loop indexes both lists by the length of one.
    if (va.size() != vb.size())
        return false;
    for (int i = 0; i < va.size(); ++i)
        if (!va.at(i).sameSetting(vb.at(i)))
            return false;
    return true;
}

} // namespace KStudio::ForeignStreams
