#pragma once
// The style a text shape takes where its characters set none: the host's default font and the
// fill and stroke pages' current styles. The host's system manager answers (the library entry
// names it as the source); without one a text shape keeps its own fallbacks.
//
// User-interface thread.

#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QColor>
#include <QFont>

namespace KStudio {

class TextDefaults {
public:
    virtual ~TextDefaults() = default;
    virtual QFont defaultFont() = 0;
    virtual FillStyle defaultFill() { return FillStyle(1, QColor(85, 170, 255, 255)); }
    virtual StrokeStyle defaultStroke() { return StrokeStyle(0); }

    // Asked each time a text needs a default; a null answer leaves the fallbacks.
    using Source = TextDefaults* (*)();
    static void setSource(Source source);
    static TextDefaults* current();
};

} // namespace KStudio
