// The drivers the start warns of: Mesa's software rasterisers before 25.0, by the renderer and
// version texts the driver gives, and no other.
#include "libkinetengine/engine/linux/SoftwareRasteriser.h"

#include <gtest/gtest.h>

// Checks the yes-or-no answer and the warning text together, so that the two cannot come apart: a
// text is given exactly when the answer is yes.
TEST(SoftwareRasteriser, OnlyMesasSoftwareRasterisersBefore25AreWarnedOf)
{
    struct Case {
        const char* renderer;
        const char* version;
        bool races;
    };
    // Renderer and version must both match. The radeonsi row has the old Mesa 22.3.6 and even
    // names LLVM, yet is not warned of; 24.3.4 and 25.0.7 stand on either side of the limit; an
    // empty version gives no warning.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "3.1 Mesa 24.3.4-1", true},
        {"softpipe", "3.3 (Compatibility Profile) Mesa 20.3.5", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa 25.0.7-2~bpo12+1", false},
        {"llvmpipe (LLVM 19.1.7, 256 bits)", "4.5 (Compatibility Profile) Mesa 26.1.0", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "4.6 (Compatibility Profile) Mesa 22.3.6", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "4.6.0 NVIDIA 535.183.01", false},
        {"llvmpipe", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + " / " + c.version);
        EXPECT_EQ(SoftwareRasteriser::racesAcrossContexts(c.renderer, c.version), c.races);
        const QString warning = SoftwareRasteriser::warning(c.renderer, c.version);
        EXPECT_EQ(warning.isEmpty(), !c.races);
        if (c.races) {
            // The warning must quote the driver's version text whole, not just the number read
            // from it.
            EXPECT_TRUE(warning.contains(c.version)) << warning.toStdString();
        }
    }
}
