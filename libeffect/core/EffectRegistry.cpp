/*
 * Turns fixed tables of effect names into creators for the rest of the library. effects() joins
 * the tables once and fills each missing factory by asking EffectClassRegistry for the class name;
 * what is still missing remains null for the caller to skip. systemPass() works from a separate
 * table and asks anew at each call. Registered names and class names are separate columns: the
 * class name must match the text given to TQ_EFFECT_CLASS, while the registered name is what the
 * effect is created under.
 */
#include "libeffect/core/EffectRegistry.h"

#include "libeffect/core/EffectClassRegistry.h"

#include "libeffect/passes/FillColor.h"

#include <cstring>

namespace {

// One table per category; order within a table is the display order.
const EffectRegistration kBlur[] = {
    {"Blur", "GaussianBlur", "FastBlur", nullptr},
    {"Blur", "DirectionalBlur", "DirectionalBlur", nullptr},
    {"Blur", "RadialBlur", "RadialBlur", nullptr},
    {"Blur", "ZoomBlur", "ZoomBlur", nullptr},
};

// Name and class may differ: "Sepia Tone" is made by Sepia and "White Balance" by WhiteBalance, so
// changing the class column alone leaves the registered name intact. FillColor brings its own
// factory and does not depend on an announcement.
const EffectRegistration kColorCorrection[] = {
    {"ColorCorrection", "BrightnessContrast", "BrightnessContrast", nullptr},
    {"ColorCorrection", "Colorize", "Colorize", nullptr},
    {"ColorCorrection", "Levels", "Levels", nullptr},
    {"ColorCorrection", "HueSaturation", "HueSaturation", nullptr},
    {"ColorCorrection", "Exposure", "Exposure", nullptr},
    {"ColorCorrection", "Sepia Tone", "Sepia", nullptr},
    {"ColorCorrection", "White Balance", "WhiteBalance", nullptr},
    {"ColorCorrection", "Isolate", "Isolate", nullptr},
    {"ColorCorrection", "Desaturation", "Desaturation", nullptr},
    {"ColorCorrection", "Invert", "Invert", nullptr},
    {"ColorCorrection", "FillColor", "FillColor", &makeEffect<FillColor>},
};

const EffectRegistration kDistort[] = {
    {"Distort", "Ripple", "Ripple", nullptr},
    {"Distort", "PageCurl", "PageCurl", nullptr},
    {"Distort", "Shockwave", "Shockwave", nullptr},
    {"Distort", "Wobble", "Wobble", nullptr},
    {"Distort", "Swirl", "Swirl", nullptr},
    {"Distort", "Mirror", "Mirror", nullptr},
};

const EffectRegistration kGenerator[] = {
    {"Generator", "Wave", "Wave", nullptr},
    {"Generator", "Wave2", "Wave2", nullptr},
    {"Generator", "Space", "Space", nullptr},
    {"Generator", "WaterTurbulence", "WaterTurbulence", nullptr},
    {"Generator", "Lazer", "Lazer", nullptr},
    {"Generator", "Background", "Background", nullptr},
};

// Colorkey is created by the class announced as ColorKeyer; the two spellings are not
// interchangeable in a lookup.
const EffectRegistration kKeying[] = {
    {"Keying", "Chromakey", "Chromakey", nullptr},
    {"Keying", "Colorkey", "ColorKeyer", nullptr},
};

const EffectRegistration kNoise[] = {
    {"Noise", "Noise", "Noise", nullptr},
};

const EffectRegistration kSharpen[] = {
    {"Sharpen", "HighpassSharpen", "HighpassSharpen", nullptr},
};

const EffectRegistration kStylize[] = {
    {"Stylize", "Pixelate", "Pixelate", nullptr},
    {"Stylize", "Threshold", "Threshold", nullptr},
    {"Stylize", "ThresholdMask", "ThresholdMask", nullptr},
    {"Stylize", "Erode", "Erode", nullptr},
    {"Stylize", "OldFilm", "OldFilm", nullptr},
    {"Stylize", "Vignette", "Vignette", nullptr},
    {"Stylize", "SkinSmoothing", "HighPassSkinSmoothing", nullptr},
};

const EffectRegistration kTransition[] = {
    {"Transition", "CrossZoom", "CrossZoom", nullptr},
    {"Transition", "DirectionalWipe", "DirectionalWipe", nullptr},
    {"Transition", "DreamyZoom", "DreamyZoom", nullptr},
    {"Transition", "SquaresWipe", "SquaresWipe", nullptr},
    {"Transition", "RandomSquares", "RandomSquares", nullptr},
    {"Transition", "Dissolve", "Dissolve", nullptr},
    {"Transition", "DoomScreen", "DoomScreen", nullptr},
    {"Transition", "TilesScanline", "TilesScanline", nullptr},
    {"Transition", "Slide", "Slide", nullptr},
    {"Transition", "CircleOpen", "CircleOpen", nullptr},
    {"Transition", "Disformation", "Disformation", nullptr},
    {"Transition", "Doorway", "Doorway", nullptr},
    {"Transition", "FadeColor", "FadeColor", nullptr},
    {"Transition", "FadeGrayscale", "FadeGrayscale", nullptr},
    {"Transition", "Flash", "Flash", nullptr},
    {"Transition", "Flyeye", "Flyeye", nullptr},
    {"Transition", "Fold", "Fold", nullptr},
    {"Transition", "Mosaic", "Mosaic", nullptr},
    {"Transition", "TPageCurl", "TPageCurl", nullptr},
    {"Transition", "Radial", "Radial", nullptr},
    {"Transition", "TRipple", "TRipple", nullptr},
    {"Transition", "Squeeze", "Squeeze", nullptr},
    {"Transition", "Swap", "Swap", nullptr},
    {"Transition", "TSwirl", "TSwirl", nullptr},
    {"Transition", "Wind", "Wind", nullptr},
    {"Transition", "Cube", "Cube", nullptr},
};

const EffectRegistration kVideo[] = {
    {"Video", "Deinterlace", "Deinterlace", nullptr},
    {"Video", "DeNoise", "DeNoise", nullptr},
};

const EffectRegistration kVR[] = {
    {"VR", "PlaneToSphere", "PlaneToSphere", nullptr},
};

struct SystemPassRegistration {
    const char* name;
    const char* className;
};

// A class can serve here and in the user tables at once: FastBlur makes both Feather and the
// GaussianBlur effect, and Deinterlace makes BobDeinterlace as well as the Video entry. The
// creator is given a different name in each case.
const SystemPassRegistration kSystemPasses[] = {
    {"Feather", "FastBlur"},
    {"DropShadow", "DropShadow"},
    {"InnerShadow", "InnerShadow"},
    {"FastGaussianBlur", "FastGaussianBlur"},
    {"BobDeinterlace", "Deinterlace"},
};

// Entries without a factory of their own take the one their class announced with
// TQ_EFFECT_CLASS; classes not in the library stay without one.
template <size_t N>
void appendTable(QVector<EffectRegistration>& all, const EffectRegistration (&table)[N])
{
    // The entry is copied because the table is const; only the copy receives the factory that was
    // found.
    for (EffectRegistration entry : table) {
        // find() gives null for an unannounced class, and the entry is appended all the same, so
        // the order and number of entries do not depend on which classes are built in.
        if (!entry.create)
            entry.create = EffectClassRegistry::find(QString::fromLatin1(entry.className));
        all.append(entry);
    }
}

} // namespace

namespace EffectRegistry {

const QStringList& categories()
{
    // Audio and Tracking have no effect table, so effects() holds no entry under them.
    static const QStringList list = {"Audio",   "Blur",    "ColorCorrection", "Distort",    "Generator",
                                     "Keying",  "Noise",   "Sharpen",         "Stylize",    "Tracking",
                                     "Transition", "Video", "VR"};
    return list;
}

const QVector<EffectRegistration>& effects()
{
    // Built at the first call and then fixed: a class announced after that would keep a null
    // factory here. Announcements run during static initialisation, so the first call belongs
    // after it.
    static const QVector<EffectRegistration> all = [] {
        QVector<EffectRegistration> list;
        appendTable(list, kBlur);
        appendTable(list, kColorCorrection);
        appendTable(list, kDistort);
        appendTable(list, kGenerator);
        appendTable(list, kKeying);
        appendTable(list, kNoise);
        appendTable(list, kSharpen);
        appendTable(list, kStylize);
        appendTable(list, kTransition);
        appendTable(list, kVideo);
        appendTable(list, kVR);
        return list;
    }();
    return all;
}

// Compares names exactly, case included, and needs a non-null name. Null comes back both for an
// unknown name and for a class that was not announced, so the caller cannot tell the two apart.
EffectFactory systemPass(const char* name)
{
    for (const SystemPassRegistration& entry : kSystemPasses)
        if (std::strcmp(entry.name, name) == 0)
            return EffectClassRegistry::find(QString::fromLatin1(entry.className));
    return nullptr;
}

} // namespace EffectRegistry
