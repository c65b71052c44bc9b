#pragma once
// The layer kinds an operator may change while a scene plays: shapes and media that show an
// input slot's picture, texts, clocks and scrolling texts. Each keeps the values the live panel
// reads and writes; how they draw comes with their kinds' full forms.
//
// Thread: the user-interface thread, except where a member says otherwise.

#include "libkinetstudio/editors/KindEditorFactory.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QMutex>
#include <QString>

#include <atomic>

class TimerCallback;

namespace KStudio {

class ClockEditor : public ShapeEditor {
public:
    enum ClockType { WallClock = 0, Countdown = 1, Stopwatch = 2 };

    ClockEditor(BaseEditorFactory* factory, const KindTraits& traits);

    int clockType() const { return m_clockType; }
    void setClockType(int type) { m_clockType = type; }
    // Milliseconds a countdown runs.
    int duration() const { return m_duration; }
    void setDuration(int ms) { m_duration = ms; }
    bool isStop() const { return m_stop; }
    // True resets the timer (a countdown to its duration, a stopwatch to 0) and stops it.
    void setStop(bool on);
    // True starts the timer or resumes it, false pauses it; the stop flag is then cleared.
    void play(bool on);
    bool isPlaying() const { return m_playing; }
    // A countdown reached its end (called by the drawing thread): stops and tells the listener.
    void countdownEnded();

    // Told when a countdown ends, on the thread that draws the layer. Written by the
    // user-interface thread.
    std::atomic<TimerCallback*> stopCallback{nullptr};

private:
    int m_clockType = WallClock;
    int m_duration = 0;
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_playing{false};
};

class ScrollTextEditor : public KindEditor {
public:
    ScrollTextEditor(BaseEditorFactory* factory, const KindTraits& traits);

    KStudio::RollTextPreset rollTextPreset() const { return m_preset; }
    void setRollTextPreset(const KStudio::RollTextPreset& preset) { m_preset = preset; }

private:
    KStudio::RollTextPreset m_preset;
};

// The object of a kind as KindEditorFactory makes it: one of the classes above for their kinds.
BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits);

} // namespace KStudio
