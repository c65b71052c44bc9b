/*
 * Compares two media presets by their stored form: both are written to bytes at the same stream
 * version, so a field the writer leaves out cannot make them differ.
 */
#include "libkinetstudio/model/PropertyEquality.h"

#include "libkinetstudio/values/PayloadStream.h"

namespace KStudio {

namespace {
QByteArray storedForm(const MediaPreset& preset)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(Payload::Version);
    ForeignStreams::write(s, preset);
    return bytes;
}
} // namespace

bool PropertyEquality<MediaPreset>::equal(const MediaPreset& a, const MediaPreset& b)
{
    return storedForm(a) == storedForm(b);
}

} // namespace KStudio
