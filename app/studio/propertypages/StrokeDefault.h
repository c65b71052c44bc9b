#pragma once
// The studio's default stroke as the application's settings keep it ("ks.stroke.color"): a
// stroke record whose width is stored relative to the canvas width. Qt turns a settings file's
// values into records when the process first opens the file, long before any canvas has its
// size, so the width read that way means nothing; load() reads the file's text afresh instead,
// with the canvas size known. store() writes the record and syncs at once, while the canvas has
// the size it is read back at.
//
// Thread: the user-interface thread.

#include "libkinetstudio/values/StrokeStyle.h"

namespace StrokeDefault {

// The stored default; StrokeStyle(0) when none is stored or it does not read as a stroke.
KStudio::StrokeStyle load();
// Stores stroke as the default. Nothing is written while the canvas has no size: the width
// could not be made relative to it.
void store(const KStudio::StrokeStyle& stroke);

} // namespace StrokeDefault
