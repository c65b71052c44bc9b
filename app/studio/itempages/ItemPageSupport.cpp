/*
 * Answers questions several pages ask about their object and compares the source part of two
 * presets. The kind tests check flag bits, the size display finds its boxes by name in the panel,
 * and sameSourceRecords rests on one overload of same for each record, with sameList for the lists
 * of formats inside the device records.
 */
#include "app/studio/itempages/ItemPageSupport.h"

#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QSignalBlocker>

namespace itempage {

// One shared bit is enough: flags 6 match a value of 4, since 4 & 6 is 4, but not a value of 8. A
// null object or flags of 0 give false.
bool hasAnimation(KStudio::BaseEditor* object, int flags)
{
    return object && (int(object->animationTypes()) & flags) != 0;
}

bool hasObjectType(KStudio::BaseEditor* object, int flags)
{
    return object && (int(object->objectType()) & flags) != 0;
}

void showTransformSize(PropertyView* view, const QRectF& rect)
{
    if (!view)
        return;
    // The transform page's boxes, by their names: whichever transform page the panel holds.
    const struct {
        // These must equal the object names of the boxes; a box that is not found is passed over
        // silently.
        const char* name;
        double value;
    } boxes[] = {{"transformWidth", rect.width()}, {"transformHeight", rect.height()}};
    for (const auto& box : boxes)
        if (auto* field = view->findChild<SpinBox*>(QString::fromLatin1(box.name))) {
            // Quiet for this box only until the end of the pass, when the blocker restores the
            // signal state it found.
            const QSignalBlocker quiet(field);
            field->setValue(box.value, false);
        }
}

} // namespace itempage

namespace {

bool same(const MediaModel::ScreenCaptureInfo& a, const MediaModel::ScreenCaptureInfo& b)
{
    return a.screenId == b.screenId && a.rect == b.rect && a.className == b.className &&
           a.windowName == b.windowName && a.exeName == b.exeName && a.cursor == b.cursor &&
           a.lowLatency == b.lowLatency && a.windowHandle == b.windowHandle && a.captureFlags == b.captureFlags;
}

// A field left out of this list would let two records that differ in it alone count as equal; the
// same holds for the other overloads.
bool same(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b)
{
    return a.id == b.id && a.url == b.url && a.width == b.width && a.height == b.height &&
           a.duration == b.duration && a.deinterlace == b.deinterlace && a.videoDelay == b.videoDelay &&
           a.audioDelay == b.audioDelay && a.playlist == b.playlist && a.bandwidth == b.bandwidth &&
           a.transport == b.transport && a.connect == b.connect && a.kind == b.kind && a.live == b.live &&
           a.useAlpha == b.useAlpha && a.premultipliedAlpha == b.premultipliedAlpha && a.remoteMode == b.remoteMode &&
           a.remoteText1 == b.remoteText1 && a.remoteText2 == b.remoteText2 && a.display == b.display &&
           a.source == b.source && a.ndiUrl == b.ndiUrl && a.lowBandwidth == b.lowBandwidth &&
           a.audioOnly == b.audioOnly;
}

bool same(const MediaModel::VideoDeviceFormat& a, const MediaModel::VideoDeviceFormat& b)
{
    return a.name == b.name && a.pixelFormat == b.pixelFormat && a.width == b.width && a.height == b.height &&
           a.frameRate == b.frameRate && a.fieldOrder == b.fieldOrder && a.colorimetry == b.colorimetry &&
           a.driverMode == b.driverMode && a.modeId == b.modeId;
}

bool same(const MediaModel::AudioDeviceFormat& a, const MediaModel::AudioDeviceFormat& b)
{
    return a.name == b.name && a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample;
}

// Compares position by position: the same formats in another order count as different, and two
// empty lists as equal. The overloads for the element types stand above, where the unqualified
// call in the template finds them.
template <class T>
bool sameList(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}

// The formats go through sameList, which compares each entry by its fields; the other members use
// their own comparison.
bool same(const MediaModel::VideoDevice& a, const MediaModel::VideoDevice& b)
{
    return a.name == b.name && a.formatDetection == b.formatDetection && a.internalKeying == b.internalKeying &&
           a.externalKeying == b.externalKeying && a.hdKeying == b.hdKeying && a.connection == b.connection &&
           a.format == b.format && a.connections == b.connections && sameList(a.formats, b.formats) &&
           a.deviceIndex == b.deviceIndex;
}

bool same(const MediaModel::AudioDevice& a, const MediaModel::AudioDevice& b)
{
    return a.id == b.id && a.name == b.name && a.connection == b.connection && a.format == b.format &&
           a.connections == b.connections && sameList(a.formats, b.formats) && a.api == b.api && a.input == b.input;
}

} // namespace

namespace itempage {

// Stops at the first record that differs. All four pointers are dereferenced untested, so both
// presets must supply every record.
bool sameSourceRecords(const MediaPreset& a, const MediaPreset& b)
{
    return same(*a.screenCaptureInfo(), *b.screenCaptureInfo()) && same(*a.mediaInfo(), *b.mediaInfo()) &&
           same(*a.videoDevice(), *b.videoDevice()) && same(*a.audioDevice(), *b.audioDevice());
}

} // namespace itempage
