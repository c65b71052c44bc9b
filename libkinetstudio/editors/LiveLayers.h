#pragma once
// The layer kinds an operator may change while a scene plays: shapes and media that show an
// input slot's picture, texts, clocks and scrolling texts. Each keeps the values the live panel
// reads and writes; how they draw comes with their kinds' full forms.
//
// Thread: the user-interface thread, except where a member says otherwise.

#include "libkinetstudio/editors/KindEditorFactory.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QMutex>
#include <QString>

namespace KStudio {

class TextEditor : public ShapeEditor {
public:
    TextEditor(BaseEditorFactory* factory, const KindTraits& traits);

    QString toPlainText() const;
    // Replaces the whole text by one run of the string (under the text lock: the drawing
    // thread reads it).
    void setVirtualText(const QString& text);

private:
    mutable QMutex m_textMutex;
    QString m_text;
};

// The object of a kind as KindEditorFactory makes it: one of the classes above for their kinds.
BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits);

} // namespace KStudio
