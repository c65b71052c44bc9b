#pragma once
// The main window of the live program: the title bar with the output buttons and running
// times, the switcher view, the switcher panel, the macro and chat panels and the two tabbed
// media areas below. Built hidden by the project manager, bound once to the control model
// after the engine and the managers exist (initModelBinding), shown by project loading. It
// keeps the running times and the clock, the recent-projects and macro menus, and saves the
// project. The control commands reach its switcher panel, T-bar, audio-mixer strips and media
// browsers through the singleton.
//
// One instance (Singleton); what the code below it asks of it is its ProgramWindow face. Thread: the user-interface thread. Owns its form, menus, panels
// and dialogs (Qt children) and its updater.

#include "app/common/ProgramWindow.h"
#include "app/window/Ui_WindowManager.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/timing/StopWatch.h"
#include "libkinetengine/engine/Snapshot.h"

#include <QImage>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QElapsedTimer>
#include <QSet>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTimer>

class AudioMixerWidget;
class ChatWidget;
class MonotonicClock;
class ConfigDialog;
class ContentsListDialog;
class GfxListWidget;
class IListWidget;
class IMediaPlay;
class ImageSetup;
class RefusedFilesList;
class IsoCorderSetup;
class MacroWidget;
class MediaListWidget;
class OutputDelaySetup;
class OutputSetup;
class PTZWidget;
class PreferencesDialog;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QMessageBox;
class QSlider;
class RangeSlider;
class QTabWidget;
class RecordingSetup;
class RenderViewGL;
class StreamingSetup;
class SwitcherSlider;
class TransitionListWidget;
class TransitionWidget;
class UnstoredSecretsQuestion;
class Updater;
class VideoMixerWidget;

class WindowManager : public QMainWindow, public ProgramWindow, public Singleton<WindowManager> {
    Q_OBJECT
public:
    enum { MaxRecentFiles = 20, MaxMacros = 20 };

    explicit WindowManager(QWidget* parent = nullptr);
    ~WindowManager() override;
    // The window itself; ProgramWindow::instance() is the same object seen from below.
    using Singleton<WindowManager>::instance;

    // Fills the window once the engine and the managers exist: menus, panels, dialogs, bindings
    // of the title-bar controls to their control values, the clock and the 33 ms tick.
    void initModelBinding();
    void addActions();
    void addMenus();
    void buildAudioMixer();
    void buildPtz();
    void buildVideohub();
    void buildSystem();
    void buildUsageStrip();
    void buildEmptySpace();
    void buildMediaList();

    // Project loading.
    int itemCount() const;
    void loadItems();
    void clearItems();
    void updateProjectInfo();
    // Records path as the most recent project (no suffix: nothing) and refreshes the menu.
    void setCurrentProjectFile(const QString& path);
    void updateRecentFiles();
    void updateMacroFiles(const QMap<QString, QKeySequence>& hotkeys) override;

    // Look-ups by slot.
    AudioMixerWidget* audioMixerWidget(int layoutType, int index) const;
    int mediaListCount(int layoutType, int layoutIndex) const override;
    void mediaListSelect(int layoutType, int index, int row);
    void mediaTabSelect(int layoutType, int index);
    MediaListWidget* mediaListWidget(int layout, int index) const;
    // The transport of the browser on the current page of the media tab changed last; null when
    // that page holds no clip, still, audio or M/E browser.
    IMediaPlay* currentListWiget() const override;
    GfxListWidget* gfxListWidget(int index) const;
    void showConfig(int layout, int index, int page) override;
    bool containConfig(int layout, int index) const override;
    RangeSlider* mediaPositionSlider(int layout, int index) const override;

    // Accessors.
    RenderViewGL* renderer() const override { return m_renderer; }
    QWidget* singleRenderer() const { return m_singleRenderer; }
    QStackedWidget* renderMode() const { return ui->renderMode; }
    ContentsListDialog* contentsDialog() const override { return m_contentsDialog; }
    PTZWidget* ptzWidget() const { return m_ptzWidget; }
    SwitcherSlider* switcherSlider() const { return m_slider; }
    VideoMixerWidget* videoMixerWidget() const override { return videoMixer; }
    OutputSetup* outputSetup() const { return m_outputSetup; }
    StreamingSetup* streamingSetupDialog() const { return streamingSetup; }
    RecordingSetup* recordingSetupDialog() const { return recordingSetup; }
    IsoCorderSetup* isoCorderSetupDialog() const { return isoCorderSetup; }
    ImageSetup* imageSetupDialog() const { return imageSetup; }
    OutputDelaySetup* outputDelaySetupDialog() const { return outputDelaySetup; }
    MacroWidget* macroPanel() const { return macroWidget; }
    Ui_WindowManager* form() const { return ui; }
    Updater* updater() const { return m_updater; }
    QMenu* recentMenu() const { return m_recentMenu; }
    QMenu* macroMenu() const { return m_macroMenu; }
    const QList<QAction*>& recentFileActions() const { return m_recentFileActs; }
    const QList<QAction*>& macroActions() const { return m_macroActs; }
    QAction* recentSeparator() const { return m_recentSeparator; }
    QAction* clearRecentAction() const { return m_clearRecentAct; }
    QActionGroup* safeAreaGroup() const { return m_safeAreaGroup; }
    QMessageBox* closeQuestion() const { return closeBox; }
    // The question at a quit with secrets the credential store has not taken (null before
    // the first quit).
    UnstoredSecretsQuestion* unstoredSecretsQuestion() const { return secretsQuestion; }
    // The message of the last failed save while it shows (null otherwise).
    QMessageBox* saveFailedMessage() const;
    bool isModelBound() const { return modelBound; }
    const QList<AudioMixerWidget*>& audioMixerList() const override { return audioMixers; }
    const QList<MediaListWidget*>& mediaListList() const { return mediaLists; }
    const QList<GfxListWidget*>& gfxListList() const { return gfxLists; }
    QTimer& clock() { return clockTimer; }
    // The clock's time source (the system clock unless a test gives its own; null: the system's).
    void setWallClock(const MonotonicClock* clock);
    // The clock label's format: the system locale's short time format without its seconds
    // (the label changes once a minute).
    static QString clockFormat();
    QTimer& meterTick() { return meterTimer; }
    // The save question on close (a window-modal box answered through finishClose).
    void maybeSave();
    // The save question before the open project is replaced by another (new, open, recent):
    // true when the project was saved or the operator chose not to; false keeps it open.
    bool maybeSaveBeforeReplacing();
    // The system asks the program to end: a project with a file of its own is saved, then the
    // window closes as after the save question (a project without a file closes unsaved).
    void quitFromSystem();
    // The running-time displays: each starts or stops its stop watch and shows or hides its
    // time label. A recording's runs from its Record click (sinceMs on the system's monotonic
    // clock, -1 for now), as its files hold what was drawn from then on.
    void streamingStart();
    void streamingStop();
    void recordingStart(qint64 sinceMs = -1);
    void recordingStop();
    // How a recording or stream ended.
    enum class OutputEnd { ByOperator, ByFault };
    // The recording (stream false) or the stream runs; the entries that could not start are
    // named in the status bar (as many as fit it) and on the button's tip, which take no focus
    // from the show. A new start takes the texts of the last run away. sinceMs: the recording's
    // Record click (see recordingStart).
    void outputStarted(bool stream, const QStringList& notStarted, qint64 sinceMs = -1);
    // The entries of the recording (stream false) or the stream still opening their file or
    // connecting to their server, named on the button's tip until each runs or is told.
    void outputConnecting(bool stream, const QStringList& entries);
    // The entries of the start under way that could not start, named on the button's tip
    // (before those still connecting) as each fails.
    void outputStartFaults(bool stream, const QStringList& faults);
    // No entry could start: the text (the caller's box says it) stays on the button's tip.
    void outputNotStarted(bool stream, const QString& text);
    // The operator stopped it, or its last entry stopped (told entry by entry, and kept).
    void outputStopped(bool stream, OutputEnd end);
    // An entry of the running recording (or stream) stopped while the others go on: the text
    // joins those of the entries that failed before it in the run, in the status bar (as many
    // as fit it, whole, then how many more) and on the output button's tip, until the output is
    // started again.
    void reportOutputFault(bool stream, const QString& text);
    // A recording (stream false) the operator stopped has closed a file: what it holds, in the
    // status bar and, while the output is off, on the button's tip, until it is started again.
    void outputClosed(bool stream, const QString& text);
    // A file a slot, browser or the studio could not open: named with the reason in the status
    // bar (files refused together are listed together, one a line) and logged; an import each
    // time it is tried, a file read from a kept list once a run.
    void reportFileRefused(const QString& path, const QString& reason, FileAttempt attempt,
                           FilePick pick = NoPick) override;
    // How long a notice of refused files stands before another pick's may take its place; one
    // that comes sooner is told with it.
    static constexpr int kRefusalReadMs = 5000;
    void isoCorderStart();
    void isoCorderStop();
    // The switcher column shows the transition browser for the panel widget, or the switcher.
    void showTransitionList(TransitionWidget* widget, bool flag) override;
    void hideTransitionList() override;

    // Read by the switcher views when they draw: 0 none, 1 SMPTE / EBU, 2 90% / 80%.
    int safeAreaType = 0;
    int safeAreaShown() const override { return safeAreaType; }
    QMainWindow* mainWindow() override { return this; }
    // The slots' and views' requests of the panels (ProgramWindow).
    void showSlotTitle(int layoutType, int index, const QString& title) override;
    void refreshAudioStrip(int layoutType, int index) override;
    void syncAudioStrip(int layoutType, int index) override;
    void setMediaFrameRate(int layout, int index, double frameRate) override;
    void showClipPlaying(int index, bool playing) override;
    RangeSlider* mediaListPosition(int layout, int index) const override;
    void jumpMediaList(int layout, int index, int frame) override;
    StripMeter stripMeter(int layoutType, int index) const override;
    void initializePtz() override;
    void cameraToPtz(int camera) override;
    bool outputDelayReady() const override;
    void openOutputDelay() override;
    bool editGraphics(int index, MediaGroup* group) override;
    void loadMedia(int layout, int index, const QStringList& files, int waitMs) override;
    VideoMixerWidget* videoMixer = nullptr;
    QThread* uiThread = nullptr;

public slots:
    void currenTime();
    void grab(QList<Snapshot> snapshots);
    void fullScreen(bool on);
    void showMacro(bool on) override;
    void showMacro();
    void showChat(bool on) override;
    void showChat();
    void showSwitcher(bool on);
    void showMediaBrowser(bool on);
    void showSafeArea(QAction* action);
    void liveMode(bool on);
    void restoreGui();
    // The save question's answer: saved (or not), the quit goes on once the credential store
    // has taken the secrets of the run, or the operator chose to quit without them.
    void finishClose(int answer);
    void manual();
    void visit();
    void about();
    void showPreferences();
    bool saveProject(QString path);
    bool saveProject();
    void updateCheck();
    bool newProject();
    void openProject(QString path);
    void openProject();
    void openRecentFile();
    void openRecentClear();
    bool saveProjectAs();
    void updateTimer();
    void mediaTabChange(int index);
    void mediaTabChange(QString name);
    void restartApp() override;
    void grabChange(Snapshot request, QImage image);
    void outputSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* makeAction(const char* text, const char* statusTip);
    // The quit itself: the studio hidden, the outputs stopped, the window closed.
    void quitNow();
    // Logs a failed save and tells the operator, naming the file and the reason.
    void reportSaveFailure(const QString& path, const QString& reason);
    // A snapshot that could not be stored: logged and shown in the status bar.
    void reportSnapshotFailure(const QString& path);
    // The button's tip: the output's state and what went wrong in its run.
    void showOutputState(bool stream);
    // Sentences of the recording's (or stream's) own in the status bar, as many as fit it;
    // taken away again only while they are still the text shown. A resize fits them again.
    void showOutputMessage(bool stream, const QStringList& sentences);
    void clearOutputMessage(bool stream);
    // The width the status bar draws its message in.
    int statusMessageWidth();
    // Per output: its entries still connecting, and the sentences of its text shown last.
    QStringList outputConnectingEntries[2];
    QStringList outputSentences[2];
    // Per output (recording 0, stream 1): the faults of its run, and its text shown last.
    QStringList outputNotes[2];
    QString outputMessage[2];
    // The refusals shown now, the picks they belong to, the status-bar line that tells them and
    // when they last changed; the refusals not picked together that came last (one burst, as a
    // pick) and when its last came; those of the last few picks; every refusal told this run;
    // the panel that lists several (above the status bar, letting every click through).
    QStringList refusedFiles;
    QSet<FilePick> noticePicks;
    QString refusedLine;
    QElapsedTimer refusedClock;
    FilePick refusedBurst = NoPick;
    QElapsedTimer refusedBurstClock;
    QMap<FilePick, QStringList> pickRefusals;
    QSet<QString> toldRefusals;
    RefusedFilesList* refusedList = nullptr;
    // A save question for the open project: its texts, buttons and their widths.
    QMessageBox* makeSaveQuestion(const QString& title);
    // The slot titles, control values and macros into the project document, as a save writes them.
    void writeDocumentParts();
    // Whether the project differs from the file last saved or opened (its thumbnail aside).
    bool hasUnsavedChanges();

    Ui_WindowManager* ui;
    SwitcherSlider* m_slider = nullptr;
    QMenuBar* m_menuBar = nullptr;
    ConfigDialog* configDialog = nullptr;
    MacroWidget* macroWidget = nullptr;
    ChatWidget* chatWidget = nullptr;
    PTZWidget* m_ptzWidget = nullptr;
    ContentsListDialog* m_contentsDialog = nullptr;
    TransitionListWidget* transitionList = nullptr;
    QList<MediaListWidget*> mediaLists;
    QList<GfxListWidget*> gfxLists;
    Updater* m_updater = nullptr;
    PreferencesDialog* preferencesDialog = nullptr;
    StreamingSetup* streamingSetup = nullptr;
    RecordingSetup* recordingSetup = nullptr;
    IsoCorderSetup* isoCorderSetup = nullptr;
    OutputSetup* m_outputSetup = nullptr;
    ImageSetup* imageSetup = nullptr;
    OutputDelaySetup* outputDelaySetup = nullptr;
    // The outputs' running times, hours:minutes:seconds (a days field first would read as a
    // timecode's frames last).
    StopWatch streamingWatch{StopWatch::ElapsedHourMinSec};
    StopWatch recordingWatch{StopWatch::ElapsedHourMinSec};
    StopWatch isoCorderWatch{StopWatch::ElapsedHourMinSec};
    QTimer clockTimer;
    // Fires when the shown minute ends, so the clock turns on time between the 10 s ticks.
    QTimer minuteTimer;
    const MonotonicClock* wallClock = nullptr;
    QList<AudioMixerWidget*> audioMixers;
    QTimer meterTimer;
    bool modelBound = false;
    QTabWidget* currentTabWidget = nullptr;
    QMessageBox* closeBox = nullptr;
    QPointer<QMessageBox> saveFailedBox;
    UnstoredSecretsQuestion* secretsQuestion = nullptr;
    bool closeAccepted = false;
    // The system asked the program to end: nothing more is asked.
    bool systemQuit = false;
    // The document as last saved (without its thumbnail) and the file it went to.
    QJsonObject savedDocument;
    QString savedPath;
    QImage snapshotImage;
    RenderViewGL* m_renderer = nullptr;
    QWidget* m_singleRenderer = nullptr;

    // Actions and menus.
    QAction* preferencesAct = nullptr;
    QAction* updateAct = nullptr;
    QAction* newAct = nullptr;
    QAction* openAct = nullptr;
    QList<QAction*> m_recentFileActs;
    QAction* m_clearRecentAct = nullptr;
    QAction* saveAct = nullptr;
    QAction* saveAsAct = nullptr;
    QAction* exitAct = nullptr;
    QList<QAction*> m_macroActs;
    QAction* macroSettingsAct = nullptr;
    QAction* streamingAct = nullptr;
    QAction* recordingAct = nullptr;
    QAction* isoCorderAct = nullptr;
    QAction* playoutAct = nullptr;
    QAction* grabAct = nullptr;
    QAction* streamingSettingsAct = nullptr;
    QAction* recordingSettingsAct = nullptr;
    QAction* isoCorderSettingsAct = nullptr;
    QAction* playoutSettingsAct = nullptr;
    QAction* grabSettingsAct = nullptr;
    QAction* outputDelayAct = nullptr;
    QAction* outputDelaySettingsAct = nullptr;
    QAction* fullScreenAct = nullptr;
    QAction* showMacroAct = nullptr;
    QAction* showChatAct = nullptr;
    QAction* showSwitcherAct = nullptr;
    QAction* showMediaBrowserAct = nullptr;
    QAction* liveModeAct = nullptr;
    QAction* restoreGuiAct = nullptr;
    QActionGroup* m_safeAreaGroup = nullptr;
    QAction* aboutAct = nullptr;
    QAction* manualAct = nullptr;
    QAction* visitAct = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_macroMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
};
