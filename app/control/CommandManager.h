#pragma once
// The command dispatcher: the one place where a changed control value becomes an action. Every
// Variant's valueChanged(Model) reaches commandChange(), which runs the handler of the command
// type (switcher and keyer into the engine's buses, audio into the mixer strips, media lists
// into the input slots, tally, the remote-control switch) unless a handler of its own is busy,
// and then hands the record to the macro delegates and the network delegates, in that order.
// Remote clients and macro playback enter through command(), which sets the addressed value.
// The handlers reach the slots, outputs and panels: they are written above them, in commands/.
// One instance (Singleton), made after the engine (whose transition, recording and streaming
// results it receives queued) and before the ModelManager. Thread: the user-interface thread
// only; `busy` guards against re-entry on that thread. Delegates are not owned.

#include "app/control/Model.h"
#include "libcommon/core/Singleton.h"
#include "libencoder/core/OutputFault.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class ICommandDelegate;
class IOutputDevice;
struct OutputInfo;
class KinetEngine;
class MediaGroup;
class Media;
class Variant;

class CommandManager : public QObject, public Singleton<CommandManager> {
    Q_OBJECT
public:
    explicit CommandManager(QObject* parent = nullptr);
    ~CommandManager() override;

    void addMacroDelegate(ICommandDelegate* delegate);
    void removeMacroDelegate(ICommandDelegate* delegate);
    void addNetworkDelegate(ICommandDelegate* delegate);
    void removeNetworkDelegate(ICommandDelegate* delegate);

    // Entry of remote clients and macro playback: applies the record to its Variant without
    // force, or refuses it (false, and why when asked) when refusal() finds a reason; a refused
    // record changes nothing. An output start it causes never opens a setup dialog.
    bool command(const Model& model, QString* why = nullptr);
    // Why a record cannot be applied, or empty: it addresses no control value the program has
    // (a command, slot, bus or keyer beyond them); it presses a control that holds a value, sets
    // one that is pressed, or has a value type no control has; its value, read as the control's
    // own type (the type it is then applied as), is none the control takes (a boolean but 0 or
    // 1, a number out of its range, a row beyond its list, a name that is no input slot of the
    // kinds the control selects, BLACK besides for the background's program and preview); it is
    // the remote-control switch itself; or it presses a switcher part that waits for a
    // transition under way. The text has no comma.
    QString refusal(const Model& model) const;

    // The camera slots' engine sources that can record themselves, by slot name ('CAM 1'),
    // each source once (under the first slot that shows it): what per-input recording offers.
    static QMap<QString, Media*> recordingSources();
    // The monitor window for an output of device type 1: a multiview for the multiview
    // source, else a projector. The engine's device output manager owns it.
    static IOutputDevice* CreateMonitorOutput(OutputInfo* info);

    // True when the change is refused because the panel part it acts on is disabled; the
    // value is then taken back.
    bool skipCheck(const Model& model);
    // Which buses a call that applies the T-bar position again reaches: every selected bus (BKGD or
    // a keyer switched in arms its bus at the lever), or only those the lever holds (a transition
    // or a duration changed: a bus at rest, whose take has ended, stays at rest with the take's
    // result standing, whatever the lever shows until the dispatcher has heard of that end).
    enum class LeverReach { SelectedBuses, HeldBuses };
    // Applies the current T-bar position again.
    void switcherSlider(LeverReach reach = LeverReach::SelectedBuses);
    // Builds the tally string and hands it to the tally server.
    void tallyCommand();

    bool isBusy() const { return busy; }
    int currentLeadLayer() const { return leadLayer; }

    // One character per camera slot: "1" program, "2" preview, "0" others (-1: no camera).
    static QString tallyString(int programCamera, int previewCamera);
    // The media-list row that PREVIOUS (37) or NEXT (38) selects from row selected of count.
    static int mediaListRow(int commandType, int selected, int count);

public slots:
    void commandChange(Model model);

private slots:
    void transitionState(int layer, int state, bool isTake, double time);
    void recordingResult(int result);
    void streamingResult(int result);
    void recordingFault(const OutputFault& fault);
    void streamingFault(const OutputFault& fault);
    // A recording entry stopped by the operator has closed its file: what it holds is told.
    void recordingClosed(const OutputFault& closed);
    void recordingEntryStarted(int entry);
    void streamingEntryStarted(int entry);

private:
    // The outcome of a recording's or stream's start, or its end once no entry is left.
    void outputResult(bool stream, int result);
    void outputFault(bool stream, const OutputFault& fault);
    // An entry of the recording or stream no longer connecting (it runs, or it was told).
    void entrySettled(bool stream, int entry);
    // The entries of the last start of the recording (0) and of the stream (1) still opening
    // their file or connecting to their server, by their place among the entries started.
    QMap<int, QString> connectingEntries[2];
    // The entries of the last start of the recording (0) and of the stream (1) that could not
    // start, each with why.
    QStringList startFaults[2];
    // The recording (0) and the stream (1) had started: a failure now is no failed start.
    bool outputRunning[2] = {false, false};
    // When the recording's last start was asked (the Record click, on the system's monotonic
    // clock, ms): its running time counts from it.
    qint64 recordClickMs = -1;
    // Hands a carried-out change to the macro delegates, then to the network delegates.
    void deliver(const Model& model);
    void connectServer(const Model& model);
    void switcherSelect(const Model& model);
    void switcherBkgd(const Model& model);
    void switcherFtb(const Model& model);
    void switcherTake(const Model& model);
    void switcherSlider(const Model& model, bool moved, LeverReach reach = LeverReach::SelectedBuses);
    void dskSelect(const Model& model);
    void dskChange(const Model& model);
    void dskDuration(const Model& model);
    void dskTake(const Model& model);
    void streaming(const Model& model);
    void audioMixing(const Model& model);
    void mediaListPlay(const Model& model);

    // Helpers over the control values and the input slots.
    static Variant* value(int commandType, int layoutType = LayoutType::Switcher, int index = 0);
    static int intValue(int commandType, int layoutType = LayoutType::Switcher, int index = 0);
    static QString textValue(int commandType, int layoutType = LayoutType::Switcher, int index = 0);
    // Applies a value through the model manager without force.
    static void set(int commandType, int layoutType, int index, int valueType, const QString& text);
    static MediaGroup* slotNamed(const QString& name);
    static MediaGroup* groupOf(Media* media);
    static KinetEngine* engine();
    // Durations in tenths of a second, never below one tenth.
    static int backgroundDuration();
    static int keyerDuration(int keyer);
    static bool keyerSelected(int keyer);
    static double frameRate();
    bool backgroundHasSource() const;
    void computeLead();

    QList<ICommandDelegate*> macroDelegates;
    QList<ICommandDelegate*> networkDelegates;
    bool busy = false;
    // Set while command() applies a record: no dialog may open for it.
    bool unattended = false;
    // While an output handler runs, the values it puts back reach the delegates after the
    // record that started it.
    bool holdEchoes = false;
    QList<Model> heldEchoes;
    int leadLayer = -1;
    int leadDuration = 0;
    // The lead's length, in tenths, when AUTO started its take: the lever follows the take by
    // it (a duration chosen during the take is the next one's).
    int takeDuration = 0;
    bool sliderFollows = false;
};
