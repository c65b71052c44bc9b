#pragma once
// What the slots, views, panels and managers ask of the program's main window, which is built
// above them all (WindowManager implements it): status-bar reports, the slot settings, the
// panels it places and the safe-area choice. Code below the window reaches it only through
// this face, so it never includes the window.
//
// One instance (Singleton), the main window; null before it is built and after it goes.
// Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class AudioMixerWidget;
class ContentsListDialog;
class IMediaPlay;
class MediaGroup;
class QMainWindow;
class RangeSlider;
class RenderViewGL;
class TransitionWidget;
class VideoMixerWidget;

class ProgramWindow : public Singleton<ProgramWindow> {
public:
    // The level meter of a slot's audio strip, as the switcher view's tile draws it.
    struct StripMeter {
        bool shown = false;
        bool mixed = false;
        float scale = 0;
        int channels = 0;
        int value[8] = {};
        int peak[8] = {};
        QColor colors[5];
    };

    // The window itself: its font, its children and whether it shows.
    virtual QMainWindow* mainWindow() = 0;

    // How a file that cannot be opened came: brought in by the operator (an import, a drop, a
    // new title), told each time; or read from a list or folder the program keeps (a project's
    // list, a browser's folder), told once a run.
    enum class FileAttempt { Import, Reading };
    // The files the operator picked at once (one Open dialog, one drop): their refusals are told
    // together, however long each file takes to be read, and a later pick is told anew, or, when
    // the notice before it has not stood long enough to be read, with it (each file once).
    // NoPick for files not picked together: those refused within a moment of each other are
    // told together. Made on the user-interface thread.
    using FilePick = quint64;
    static constexpr FilePick NoPick = 0;
    static FilePick newFilePick()
    {
        static FilePick last = NoPick;
        return ++last;
    }
    // A file a slot, browser or the studio could not open: named with the reason in the
    // status bar (files refused together are named together) and logged.
    virtual void reportFileRefused(const QString& path, const QString& reason, FileAttempt attempt,
                                   FilePick pick = NoPick) = 0;
    // The slot settings dialog of a slot, opened at page; whether one is open for the slot.
    virtual void showConfig(int layout, int index, int page) = 0;
    virtual bool containConfig(int layout, int index) const = 0;
    // The row count of a slot's media browser and its position slider (null: none).
    virtual int mediaListCount(int layoutType, int layoutIndex) const = 0;
    virtual RangeSlider* mediaPositionSlider(int layout, int index) const = 0;
    // The transport of the browser on the current page of the media tab changed last; null when
    // that page holds no clip, still, audio or M/E browser.
    virtual IMediaPlay* currentListWiget() const = 0;
    virtual ContentsListDialog* contentsDialog() const = 0;
    // The switcher panel and the audio mixer's strips.
    virtual VideoMixerWidget* videoMixerWidget() const = 0;
    virtual const QList<AudioMixerWidget*>& audioMixerList() const = 0;
    // The switcher view.
    virtual RenderViewGL* renderer() const = 0;
    // The safe area the switcher views draw: 0 none, 1 SMPTE / EBU, 2 90% / 80%.
    virtual int safeAreaShown() const = 0;

    // What a slot's change shows in the panels: its title in the switcher view, its audio strip
    // refreshed or brought in line with the strips it shares its source with, the frame rate
    // of its browser's position bar, and the play state in the open settings of a clip slot.
    virtual void showSlotTitle(int layoutType, int index, const QString& title) = 0;
    virtual void refreshAudioStrip(int layoutType, int index) = 0;
    virtual void syncAudioStrip(int layoutType, int index) = 0;
    virtual void setMediaFrameRate(int layout, int index, double frameRate) = 0;
    virtual void showClipPlaying(int index, bool playing) = 0;
    // The position bar of a slot's media browser (null: none), and a jump of it to frame.
    virtual RangeSlider* mediaListPosition(int layout, int index) const = 0;
    virtual void jumpMediaList(int layout, int index, int frame) = 0;
    virtual StripMeter stripMeter(int layoutType, int index) const = 0;

    // The camera-control panel: filled from the loaded slots, or turned to a camera slot.
    virtual void initializePtz() = 0;
    virtual void cameraToPtz(int camera) = 0;
    // The program's output delay: whether it is set up (a length and a source), and its setup
    // dialog run.
    virtual bool outputDelayReady() const = 0;
    virtual void openOutputDelay() = 0;
    // Opens the graphics slot's scene for editing; false when its browser does not allow it (and
    // then says why).
    virtual bool editGraphics(int index, MediaGroup* group) = 0;

    // Asks the close question, then starts the program anew with the open project.
    virtual void restartApp() = 0;
    // Hands files to a slot's media browser, which adds them after waitMs.
    virtual void loadMedia(int layout, int index, const QStringList& files, int waitMs) = 0;

    // The macro and chat panels shown or hidden, the macro menu refreshed.
    virtual void showMacro(bool on) = 0;
    virtual void showChat(bool on) = 0;
    virtual void updateMacroFiles(const QMap<QString, QKeySequence>& hotkeys) = 0;
    // The switcher column shows the transition browser for the panel widget, or the switcher.
    virtual void showTransitionList(TransitionWidget* widget, bool flag) = 0;
    virtual void hideTransitionList() = 0;

protected:
    ProgramWindow() = default;
    ~ProgramWindow() = default;
};
