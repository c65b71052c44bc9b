#pragma once
// Mesa's software rasterisers before 25.0 look up each texture a context maps or binds in the
// scenes of every other context of the display without those scenes' lock: two threads drawing
// at once in contexts that share nothing (the studio's window beside the engine) can crash
// inside the driver there.

#include <QString>

namespace SoftwareRasteriser {

// Whether the GL renderer and version texts are those of such a driver (llvmpipe or softpipe
// of a Mesa older than 25.0; a version text that names no Mesa release is taken as a driver of
// its own).
bool racesAcrossContexts(const QString& renderer, const QString& version);

// The start's warning for such a driver: empty for any other.
QString warning(const QString& renderer, const QString& version);

} // namespace SoftwareRasteriser
