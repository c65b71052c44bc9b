#pragma once
// The application settings dialog with the tabs "General", "Performance", "Hotkey" and "Watch
// Folder". The settings are kept in QSettings under plain keys; what the running program can
// take over at once (audio output device, background, the engine's usages and video queue
// size) is applied on OK, and a changed setting that only acts after a restart shows the
// restart notice with its "Restart app" button. The "Server" button switches the remote
// control servers and the field beside it shows the address they listen on as a browser takes
// it; bound beyond the loopback, the row under it shows the token clients need, in a field the
// operator selects and copies from. A start that fails is told under the button with its
// reason (and in the main window's status bar while the dialog is closed, until the servers
// run). The hotkey tab hosts the keyboard hotkey page and the MIDI mapping page with the choice
// of the MIDI device, which opens at once when chosen.
//
// The General tab's "OSC Listen Address" row names where the tickers take OSC text (empty: this
// machine only).
//
// Made once by the main window; open() reloads the rows and runs the dialog modally.
// Thread: the user-interface thread.

#include <QDialog>
#include <QString>

class CheckBox;
class ComboBox;
class HotkeyWidget;
class MidiWidget;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class TabWidget;
class WatchFolderWidget;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // The values whose change only acts after a restart.
    struct RestartCheck {
        bool effect = false;
        bool antialias = false;
        bool vsync = false;
        QString queueSize;
        int uploadUsage = 0;
        int encoderUsage = 0;
        QString language;
        bool operator==(const RestartCheck& other) const;
        bool operator!=(const RestartCheck& other) const { return !(*this == other); }
    };

    explicit PreferencesDialog(QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    // Fills the lists that depend on the engine and the control values and binds the rows.
    void initModelBinding();
    void loadItems();
    void clearItems();
    // Loads the rows from the settings and runs the dialog modally.
    void open() override;
    void accept() override;
    void reject() override;
    // Writes and applies the dialog's own rows.
    void apply();
    void defaultSetting();
    void updateCheck(RestartCheck& check) const;
    void block(bool on);
    void initTranslations();

    WatchFolderWidget* watchFolderWidget() const { return m_watchFolders; }
    HotkeyWidget* hotkeyWidget() const { return m_hotkeys; }
    MidiWidget* midiWidget() const { return m_midiPage; }
    ComboBox* midiDevice() const { return m_midiDevice; }
    TabWidget* tabWidget() const { return m_tabs; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    QWidget* restartContainer() const { return m_restartContainer; }
    QPushButton* restartButton() const { return m_restart; }
    QPushButton* runningServer() const { return m_runningServer; }
    QLineEdit* serverUrl() const { return m_serverUrl; }
    // The token row (shown while the running servers ask for the token) and its field.
    QWidget* serverTokenRow() const { return m_serverTokenRow; }
    QLineEdit* serverToken() const { return m_serverToken; }
    // Why the last start of the servers failed (hidden when none did).
    QLabel* serverError() const { return m_serverError; }
    // The OSC listen address of the tickers (empty: this machine only).
    QLineEdit* oscAddress() const { return m_oscAddress; }
    ComboBox* audioOutputDevice() const { return m_audioOutputDevice; }
    ComboBox* backgroundColor() const { return m_backgroundColor; }
    ComboBox* languageList() const { return m_languageList; }
    ComboBox* outputVideoQueueSize() const { return m_queueSize; }
    ComboBox* deinterlaceUsage() const { return m_deinterlace; }
    ComboBox* uploadUsage() const { return m_upload; }
    ComboBox* decoderUsage() const { return m_decoder; }
    ComboBox* encoderUsage() const { return m_encoder; }
    CheckBox* enableEffect() const { return m_effect; }
    CheckBox* enableAntialias() const { return m_antialias; }
    CheckBox* enableVsync() const { return m_vsync; }
    CheckBox* enableHotkeysBox() const { return m_enableHotkeys; }
    QToolButton* resetButton() const { return m_reset; }
    QToolButton* hotkeyResetButton() const { return m_hotkeyReset; }
    ComboBox* hotkeyInterface() const { return m_hotkeyInterface; }

private slots:
    void valueChange();
    void restartApp();
    void enableHotkeys(bool value);
    void hotkeyReset();
    void hotkeyInterfaceChange(int value);
    void midiDeviceChanged(const QString& value);
    // Shows where the remote-control servers listen (and their token beyond the loopback), or
    // why they could not start.
    void serverChange();
    // A start of the servers failed: told here and, while the dialog is closed, in the main
    // window's status bar.
    void serverStartFailed(const QString& reason);

private:
    // The main window's status bar (null without a main window).
    static QStatusBar* mainStatusBar();
    QWidget* buildGeneralTab();
    QWidget* buildPerformanceTab();
    QWidget* buildHotkeyTab();
    static void selectData(QComboBox* list, int data);
    // Opens the chosen audio device; a device that fails to open puts back the one that worked.
    void applyAudioDevice();

    TabWidget* m_tabs;
    QLineEdit* m_serverUrl = nullptr;
    QWidget* m_serverTokenRow = nullptr;
    QLineEdit* m_serverToken = nullptr;
    QLabel* m_serverError = nullptr;
    // The reason last told in the main window's status bar.
    QString m_toldInWindow;
    QLineEdit* m_oscAddress = nullptr;
    QPushButton* m_runningServer = nullptr;
    ComboBox* m_languageList = nullptr;
    ComboBox* m_backgroundColor = nullptr;
    ComboBox* m_audioOutputDevice = nullptr;
    CheckBox* m_tallyLights = nullptr;
    CheckBox* m_launchOnStartup = nullptr;
    CheckBox* m_playoutAtStartup = nullptr;
    CheckBox* m_openProjectAtStartup = nullptr;
    CheckBox* m_effect = nullptr;
    CheckBox* m_antialias = nullptr;
    CheckBox* m_vsync = nullptr;
    QToolButton* m_reset = nullptr;
    ComboBox* m_deinterlace = nullptr;
    ComboBox* m_queueSize = nullptr;
    ComboBox* m_upload = nullptr;
    ComboBox* m_decoder = nullptr;
    ComboBox* m_encoder = nullptr;
    QList<QWidget*> m_hiddenRows;
    ComboBox* m_hotkeyInterface = nullptr;
    QWidget* m_midiDeviceContainer = nullptr;
    ComboBox* m_midiDevice = nullptr;
    CheckBox* m_enableHotkeys = nullptr;
    QToolButton* m_hotkeyReset = nullptr;
    QStackedWidget* m_hotkeyStack = nullptr;
    HotkeyWidget* m_hotkeys = nullptr;
    MidiWidget* m_midiPage = nullptr;
    WatchFolderWidget* m_watchFolders;
    QWidget* m_restartContainer = nullptr;
    QPushButton* m_restart = nullptr;
    QDialogButtonBox* m_buttons;
    RestartCheck m_snapshot;
    RestartCheck m_current;
};
