#pragma once
// The studio's timeline panel: the layer list beside the track area, under the frame ruler and
// above the zoom scroll bar, the duration and current-frame fields and the display choice. It
// turns transport commands into a current frame that it renders on every shown object of the
// current scene, follows the scene's duration and play zone, and outside the program's window
// runs a 30-per-second pulse that advances the frame while playing.
//
// The library and the studio's views reach it as IBaseTimeLine. Thread: the user-interface
// thread; the pulse thread only posts one playback tick at a time.

#include "app/studio/timeline/TimeLineForm.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "libcommon/timing/IPulseTimerCallBack.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/model/PropertySetListener.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <atomic>
#include <memory>

class EffectStackView;
class PulseTimer;
class QGroupBox;
class QSplitter;
class TimecodeDisplay;

namespace KStudio {
class IEvent;
}

class TimeLine : public QWidget,
                 public Ui::TimeLine,
                 public IBaseTimeLine,
                 public KStudio::PropertySetListener,
                 public IPulseTimerCallBack {
    Q_OBJECT
public:
    // The period of the playback pulse, in units of 100 ns (30 frames a second).
    static constexpr unsigned PulsePeriod = 333333;

    explicit TimeLine(QWidget* parent = nullptr);
    ~TimeLine() override;

    // IBaseTimeLine
    void initialize() override;
    void durationChange(int frames) override;
    KStudio::SceneEditor* sceneRoot() override;
    // Puts the layers before (DropAbove) or after (DropBelow) the target among its parent's
    // children, or into it (DropInto); undo makes it one step.
    void moveToLayer(const QList<KStudio::BaseLayer*>& layers, const QString& target, int dropPosition,
                     bool undo) override;
    // Makes the layers children of the target; undo makes it one step.
    virtual void moveToParent(const QList<KStudio::BaseLayer*>& layers, const QString& target, bool undo);
    // Each object copies, moves or deletes its own selected keyframes, as one step.
    void copyKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset) override;
    void moveKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset) override;
    void deleteKeyframes(const QList<KStudio::BaseLayer*>& layers) override;
    // One step of a track drag: the first step opens the undo step, so that one undo restores
    // the tracks as they were before the drag. The scene is drawn again at its frame.
    void moveTracks(const QList<KStudio::BaseLayer*>& layers, int offset, bool firstStep) override;
    void resizeTracks(const QList<KStudio::BaseLayer*>& layers, int startOffset, int endOffset,
                      bool firstStep) override;
    // The scene's play zone; undo opens the step "Area Changed" that the drag's later changes join.
    virtual void resizeArea(int start, int end, bool undo);
    void scrubTo(int frame, bool flag) override;
    void update(UpdateFlag flags) override;
    void scrollUp() override;
    void scrollDown() override;
    void scrollLeft() override;
    void scrollRight() override;
    void addTimeLine(ITimeLine* item) override { m_timelines.append(item); }
    void removeTimeLine(ITimeLine* item) override { m_timelines.removeOne(item); }
    ITimeLineLayer* timeLineLayer() override { return m_layerList; }
    ITimeLineTrack* timeLineTrack() override { return m_trackList; }

    QList<ITimeLine*> timelines() const { return m_timelines; }
    bool isPlaying() const { return m_playing.load(); }
    bool hasPulse() const { return m_pulse != nullptr; }

    // The form's parts as the studio window reaches them.
    QSplitter* splitter() const;
    TimeLineLayer* layerList() const { return m_layerList; }
    TimeLineTrack* trackArea() const { return m_trackList; }
    QWidget* layerProperty() const;
    TimecodeDisplay* durationField() const { return durationSpin; }

    // KStudio::PropertySetListener
    void onPropertyChanged(KStudio::PropertySet* set, KStudio::PropertyBase* property) override;
    // IPulseTimerCallBack: on the pulse thread.
    void timerCallback() override;

public slots:
    void autoKeyframe(bool value);
    void gotoStartFrame();
    void previousFrame();
    void play(bool value);
    void nextFrame();
    void gotoEndFrame();
    void updateScrollBar();
    void updateDuration(int frameLength);
    void lock(bool value);
    void visible(bool value);
    void sound(bool value);
    void exported(bool value);
    // Puts the selected objects into a new group (an empty root group at the canvas centre when
    // nothing is selected).
    void group();
    // Moves the children of the selected group to its parent and removes the group.
    void unGroup();
    void timecodeChanged(int value);
    // Reverses the tracks of the selected objects.
    void timeReverse();
    // Stretches the selected objects' tracks by the factor the time stretch dialog is given.
    void timeStretch();
    void selectAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onObjectState(KStudio::IEvent* event);
    // The effect panel's page of a new object (effect: the widget of a new effect on its
    // object's page); built once the change that made the object has let go of the engine's
    // canvas, and not at all when the object is gone by then.
    void addEffectPage(EffectStackView* stack, KStudio::BaseEditor* object, bool effect);
    void onSelectionChange(KStudio::IEvent* event);
    void refreshKeyframeButtons(KStudio::BaseEditor* object);
    // Once the edit under way is done: the movement paths of keys that went rebuilt, the scene's
    // children ordered by their z-indexes (an undo restores the indexes, not the order), the
    // scroll bar fitted to the rows.
    void refreshSoon();
    void refresh();
    void listenTo(KStudio::BaseEditor* object);
    void stopListening(KStudio::BaseEditor* object);
    // Sets a flag on the selected objects as one undo step; hides: the flag hides them.
    template <class Set>
    void setOnSelected(const QString& step, Set set, bool hides);
    // The selected objects of the current scene that are no keyframes, depth first.
    QList<KStudio::BaseEditor*> selectedObjects();
    // Sets the scene's frame again and renders its shown objects at it.
    void renderCurrentFrame();

    QList<ITimeLine*> m_timelines;
    std::unique_ptr<PulseTimer> m_pulse;
    std::atomic<bool> m_playing{false};
    bool m_refreshQueued = false;
    bool m_sortDue = false;
    bool m_scrollBarDue = false;
    QSet<QString> m_stalePaths;
};
