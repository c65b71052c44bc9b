/*
 * Keeps a clock's state in two flags and picks an object's class by its type id. A clock is
 * running (playing set), paused (neither set) or reset (stop set).
 */
#include "libkinetstudio/editors/LiveLayers.h"

#include "libcommon/timing/SimpleTimer.h"

namespace KStudio {

ClockEditor::ClockEditor(BaseEditorFactory* factory, const KindTraits& traits) : ShapeEditor(factory, traits) {}

void ClockEditor::setStop(bool on)
{
    m_stop = on;
    // Clearing the stop flag does not start the timer; only play(true) does.
    if (on)
        m_playing = false;
}

void ClockEditor::play(bool on)
{
    m_playing = on;
    m_stop = false;
}

void ClockEditor::countdownEnded()
{
    setStop(true);
    // Loaded once, so the null test and the call use the same pointer even if it is replaced
    // meanwhile.
    if (TimerCallback* listener = stopCallback.load())
        listener->stopped();
}

ScrollTextEditor::ScrollTextEditor(BaseEditorFactory* factory, const KindTraits& traits)
    : KindEditor(factory, traits)
{
}

BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits)
{
    switch (traits.editorType) {
    case 100: // Media
    case 103: // Shape
    case 104: // RectangleShape
    case 105: // EllipseShape
    case 106: // PolygonShape
        return new ShapeEditor(factory, traits);
    case 212:
        return new ClockEditor(factory, traits);
    case 213:
        return new ScrollTextEditor(factory, traits);
    default:
        return new KindEditor(factory, traits);
    }
}

} // namespace KStudio
