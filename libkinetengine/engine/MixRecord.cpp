/*
 * Fills a frame's record from the buses and compares two records to tell whether the mix has to be
 * drawn again. recordBuses() takes each source through recordSource() and gives up at the first
 * thing that can change uncounted, leaving the record partly filled, so its result has to be
 * checked before the record is compared. recordFade() reads the recorded programs and therefore
 * comes after recordBuses(). The pointers are kept as identities: the comparisons look at their
 * values and do not follow them.
 */
#include "libkinetengine/engine/MixRecord.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/mix/ITransition.h"
#include "libkinetengine/sources/Media.h"

namespace {

// Records media; false for a live source, whose picture may move without a count.
bool recordSource(Media* media, MixRecord::Source& out)
{
    out = MixRecord::Source();
    // An empty place is recordable: the fields stay at their defaults, so two frames with nothing
    // here compare equal.
    if (!media)
        return true;
    out.media = media;
    MediaPreset* preset = media->mediaPreset();
    if (preset && preset->mediaInfo()->live)
        return false;
    GLTexture* texture = media->texture();
    out.sourcePictures = media->pictures();
    out.crop = media->renderCropRect();
    out.flip = media->flip();
    out.quarterTurns = media->rotate();
    if (texture) {
        out.texture = texture;
        out.framebuffer = texture->textureFbo();
        out.texturePictures = texture->pictures();
        out.enabled = texture->enableTexture();
        out.rect = texture->rect();
    }
    return true;
}

} // namespace

bool MixRecord::Source::operator==(const Source& other) const
{
    return media == other.media && texture == other.texture && framebuffer == other.framebuffer
           && sourcePictures == other.sourcePictures && texturePictures == other.texturePictures
           && enabled == other.enabled && rect == other.rect && crop == other.crop && flip == other.flip
           && quarterTurns == other.quarterTurns;
}

bool MixRecord::Bus::operator==(const Bus& other) const
{
    return preview == other.preview && program == other.program && previewVisible == other.previewVisible
           && effect == other.effect && seeking == other.seeking && state == other.state && lever == other.lever
           && effectPicture == other.effectPicture;
}

bool MixRecord::operator==(const MixRecord& other) const
{
    // The opacity is compared exactly, so a fade's step, however small, makes the records differ.
    return buses == other.buses && needs == other.needs && opacity == other.opacity && black == other.black
           && direct == other.direct && directFrame == other.directFrame && directOnly == other.directOnly
           && previewStanding == other.previewStanding;
}

bool MixRecord::sameProgram(const MixRecord& other) const
{
    if (buses.size() != other.buses.size() || needs != other.needs || opacity != other.opacity
        || black != other.black || direct != other.direct || directFrame != other.directFrame
        || directOnly != other.directOnly)
        return false;
    for (size_t i = 0; i < buses.size(); ++i) {
        const Bus& a = buses[i];
        const Bus& b = other.buses[i];
        // A bus held by the T-bar or taking shows its preview on program as well.
        const bool atRest = !a.seeking && a.state == GfxTransition::Idle;
        // Looking at a's rest alone is enough, since a pair differing in seeking or state fails
        // here anyway. Two idle buses that differ only in preview pass; with seeking set on both,
        // the same difference fails.
        if (!(a.program == b.program) || a.effect != b.effect || a.seeking != b.seeking || a.state != b.state
            || a.lever != b.lever || !(a.effectPicture == b.effectPicture)
            || (!atRest && !(a.preview == b.preview && a.previewVisible == b.previewVisible)))
            return false;
    }
    return true;
}

bool MixRecord::samePreview(const MixRecord& other) const
{
    return buses == other.buses && needs == other.needs && previewStanding == other.previewStanding;
}

bool MixRecord::recordBuses(const QList<GfxTransition*>& list)
{
    // Assigned afresh, not resized: a bus at rest writes no lever or effectPicture below, and
    // values left from an earlier recording would make equal frames differ.
    buses.assign(size_t(list.size()), Bus());
    for (int i = 0; i < list.size(); ++i) {
        GfxTransition* bus = list.at(i);
        if (bus->isStartPending() || bus->isPreparePending())
            return false;
        Bus& out = buses[size_t(i)];
        out.previewVisible = bus->isPreviewVisible();
        ITransition* effect = bus->transition();
        out.effect = effect;
        out.seeking = bus->isSeekingActive();
        out.state = bus->state();
        if (out.seeking) {
            // Held by the T-bar (the state may say a take runs: the lever is off its end).
            if (!effect || !bus->isLeverPositionDrawn() || effect->playState() == ITransition::Playing)
                return false;
            out.lever = bus->leverDrawn();
            // An effect without media passes with an empty effectPicture; one whose media is live
            // leaves the frame without a record.
            if (!recordSource(effect->media(), out.effectPicture))
                return false;
        } else if (out.state != GfxTransition::Idle) {
            return false;
        }
        if (!recordSource(bus->previewMedia(), out.preview) || !recordSource(bus->programMedia(), out.program))
            return false;
    }
    return true;
}

void MixRecord::recordFade(double programOpacity, bool coveredWithBlack)
{
    bool drawn = false;
    for (const Bus& bus : buses)
        drawn = drawn || (bus.program.texture && bus.program.enabled);
    black = coveredWithBlack;
    // Read as (coveredWithBlack || drawn) ? programOpacity : 1.0. Over an empty program without
    // black, 0.3 and then 0.4 are both recorded as 1.0, so the fade's steps leave the records
    // equal; with black, 0.3 and 0.4 are kept and differ.
    opacity = coveredWithBlack || drawn ? programOpacity : 1.0;
}
