#pragma once
// The layer kinds an operator may change while a scene plays: shapes and media that show an
// input slot's picture, texts, clocks and scrolling texts. This header gathers their editors,
// which keep the values the live panel reads and writes and draw the layers.
//
// Thread: the user-interface thread, except where a member says otherwise.

#include "libkinetstudio/editors/KindEditorFactory.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/values/Text.h"

#include <QMutex>
#include <QString>
