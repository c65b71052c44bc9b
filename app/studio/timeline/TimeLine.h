#pragma once
// The studio's timeline as the window uses it: the layer list and the track area (each a drop
// target) in a splitter, the layer property group and the duration field, whose change sets
// the current scene's length; and the timeline commands the studio's actions reach.
//
// The layers, tracks, keyframes, playback and the layer commands come with the timeline
// proper: their slots exist so that the actions reach them; the flags of the selected layers
// are set here already.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "app/studio/canvas/DragDrop.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QList>
#include <QWidget>

class QGroupBox;
class QSplitter;
class TimecodeDisplay;

class TimeLineLayer : public QWidget, public DragDrop {
    Q_OBJECT
public:
    explicit TimeLineLayer(QWidget* parent = nullptr);
};

class TimeLineTrack : public QWidget, public DragDrop {
    Q_OBJECT
public:
    explicit TimeLineTrack(QWidget* parent = nullptr);

    // Sets the track area's duration, zone and scale.
    void durationChanged(int frames) { m_duration = frames; }
    int duration() const { return m_duration; }
    // The layers of the tracks being painted.
    QList<KStudio::BaseLayer*> drawTracks() const { return {}; }

private:
    int m_duration = 0;
};

class TimeLine : public QWidget, public IBaseTimeLine {
    Q_OBJECT
public:
    explicit TimeLine(QWidget* parent = nullptr);

    void initialize();
    // Shows frames in the duration field; a changed value becomes the current scene's length.
    void durationChange(int frames);
    void update(UpdateFlag flags) override;
    void deleteKeyframes(const QList<KStudio::BaseLayer*>&) {}

    QSplitter* splitter() const { return m_splitter; }
    TimeLineLayer* layerList() const { return m_layers; }
    TimeLineTrack* trackArea() const { return m_tracks; }
    QGroupBox* layerProperty() const { return m_layerProperty; }
    TimecodeDisplay* durationField() const { return m_duration; }
    bool isPlaying() const { return m_playing; }

public slots:
    void group() {}
    void unGroup() {}
    void lock(bool on);
    void visible(bool on);
    void sound(bool on);
    void exported(bool on);
    void selectAll() {}
    void timeReverse() {}
    // Stretches the selected objects' tracks by the factor the time stretch dialog is given.
    void timeStretch();
    void autoKeyframe(bool) {}
    void gotoStartFrame() {}
    void previousFrame() {}
    void play(bool on) { m_playing = on; }
    void nextFrame() {}
    void gotoEndFrame() {}

private:
    void updateDuration(int frames);
    // Sets a flag on the selected objects; hides: the flag hides them.
    template <class Set>
    void setOnSelected(Set set, bool hides);

    QSplitter* m_splitter;
    TimeLineLayer* m_layers;
    TimeLineTrack* m_tracks;
    QGroupBox* m_layerProperty;
    TimecodeDisplay* m_duration;
    bool m_playing = false;
};
