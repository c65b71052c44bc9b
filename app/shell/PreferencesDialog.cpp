/*
 * Builds the preferences tabs and carries values between their controls, the stored settings and
 * the running engine. The constructor makes the controls, and initModelBinding() then fills the
 * lists and connects them. open() loads the stored values, takes a snapshot of those that need a
 * restart and runs the dialog; valueChange() compares against that snapshot to show or hide the
 * restart notice. accept() stores the dialog's own values and then lets the hotkey, MIDI and watch
 * folder pages store theirs, while reject() has the pages restore themselves.
 */
#include "app/shell/PreferencesDialog.h"

#include "app/system/OscListening.h"
#include "app/shell/Translation.h"

#include "app/contents/WatchFolderWidget.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiWidget.h"
#include "app/project/ProjectManager.h"
#include "app/shell/HotkeyWidget.h"
#include "app/shell/Translation.h"
#include "app/common/ProgramWindow.h"
#include "libkinetengine/audio/linux/AudioRenderSDL.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const resetIcon = ":/resources/appicons/refresh.png";

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A labelled list in a row of its own.
QWidget* listRow(const QString& name, const QString& label, ComboBox* list, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowLabel(label, row));
    // The general tab creates its lists without a parent; from here the row owns the list.
    list->setParent(row);
    list->setFixedWidth(266);
    layout->addWidget(list);
    return row;
}

// A strict less-than without regard to case, as std::sort needs it.
bool caseCompare(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Null while there is no project manager, so callers check before use and can still store settings
// without an engine.
KinetEngine* engine()
{
    ProjectManager* project = ProjectManager::instance();
    return project ? project->engine() : nullptr;
}

// The model value that switches the remote servers on and off; null while there is no model.
Variant* runningServerValue()
{
    ModelManager* model = ModelManager::instance();
    return model ? model->variant(CommandType::RunningServer, LayoutType::System, 0) : nullptr;
}
} // namespace

// Covers the values whose change shows the restart notice. The audio device, deinterlacing,
// decoder and background are left out, so changing them never shows it.
bool PreferencesDialog::RestartCheck::operator==(const RestartCheck& o) const
{
    return effect == o.effect && antialias == o.antialias && vsync == o.vsync && queueSize == o.queueSize &&
           uploadUsage == o.uploadUsage && encoderUsage == o.encoderUsage && language == o.language;
}

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent), m_tabs(new TabWidget(this)), m_watchFolders(new WatchFolderWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Preferences"));
    resize(547, 400);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setFocusPolicy(Qt::ClickFocus);
    m_tabs->addTab(buildGeneralTab(), tr("General"));
    m_tabs->addTab(buildPerformanceTab(), tr("Performance"));
    m_tabs->addTab(buildHotkeyTab(), tr("Hotkey"));
    m_watchFolders->setObjectName(QStringLiteral("watchFolderWidget"));
    auto* watchTab = new QWidget;
    watchTab->setObjectName(QStringLiteral("watchFolderTab"));
    auto* watchLayout = new QVBoxLayout(watchTab);
    watchLayout->setContentsMargins(0, 0, 0, 0);
    watchLayout->addWidget(m_watchFolders);
    m_tabs->addTab(watchTab, tr("Watch Folder"));

    auto* line = new Frame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);

    m_restartContainer = new QWidget(this);
    m_restartContainer->setObjectName(QStringLiteral("restartContainer"));
    auto* restartRow = new QHBoxLayout(m_restartContainer);
    restartRow->setContentsMargins(0, 0, 0, 0);
    auto* notice = new QLabel(tr("* You must restart the app for the settings to take effect."), m_restartContainer);
    notice->setWordWrap(true);
    m_restart = new QPushButton(tr("Restart app"), m_restartContainer);
    m_restart->setObjectName(QStringLiteral("restart"));
    restartRow->addWidget(notice);
    restartRow->addWidget(m_restart);

    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setMinimumHeight(30);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_restartContainer);
    bottom->addStretch();
    bottom->addWidget(m_buttons);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(line);
    column->addLayout(bottom);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);

    const QFontMetrics metrics(font());
    // The tab bar is as wide as the longest translated title, at least 90 pixels, plus 10 of
    // margin.
    int tabWidth = 90;
    for (int i = 0; i < m_tabs->count(); ++i)
        tabWidth = qMax(tabWidth, metrics.horizontalAdvance(m_tabs->tabText(i)));
    m_tabs->setTabBarWidth(tabWidth + 10);
    const int restartWidth = metrics.horizontalAdvance(m_restart->text());
    // A text of 91 pixels or more gets 10 extra, so 120 becomes 130; a shorter one gets a fixed
    // 100.
    m_restart->setFixedWidth(restartWidth >= 91 ? restartWidth + 10 : 100);

    serverChange();
    // Hidden controls still take part in open() and apply(), so their stored values are read and
    // written back like the others.
    for (QWidget* row : qAsConst(m_hiddenRows))
        row->hide();
    // Runs before initModelBinding() connects the language list, so filling it does not count as a
    // change by the user.
    initTranslations();
    m_restartContainer->hide();
    m_tabs->setCurrentIndex(0);
    // Comes after the rows and the notice are hidden, so the size fits what is visible.
    adjustSize();
}

PreferencesDialog::~PreferencesDialog()
{
    qDebug() << "destroy Preferences";
}

QWidget* PreferencesDialog::buildGeneralTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("generalTab"));
    auto* column = new QVBoxLayout(tab);

    auto* server = new QWidget(tab);
    server->setObjectName(QStringLiteral("serverContainer"));
    auto* serverRow = new QHBoxLayout(server);
    serverRow->setContentsMargins(0, 0, 0, 0);
    // Read-only, not disabled: the operator selects and copies the address and the token. The
    // field holds the address alone, so that a copy of it is one; its label stands beside it.
    serverRow->addWidget(rowLabel(tr("IP Address :"), server));
    m_serverUrl = new QLineEdit(server);
    m_serverUrl->setObjectName(QStringLiteral("serverUrl"));
    m_serverUrl->setReadOnly(true);
    m_serverUrl->setAlignment(Qt::AlignCenter);
    m_serverUrl->setMinimumWidth(180);
    m_runningServer = new QPushButton(tr("Server"), server);
    m_runningServer->setObjectName(QStringLiteral("runningServer"));
    m_runningServer->setCheckable(true);
    serverRow->addWidget(m_serverUrl);
    serverRow->addWidget(m_runningServer);
    column->addWidget(server);

    m_serverTokenRow = new QWidget(tab);
    m_serverTokenRow->setObjectName(QStringLiteral("serverTokenContainer"));
    auto* tokenRow = new QHBoxLayout(m_serverTokenRow);
    tokenRow->setContentsMargins(0, 0, 0, 0);
    tokenRow->addWidget(rowLabel(tr("Token :"), m_serverTokenRow));
    m_serverToken = new QLineEdit(m_serverTokenRow);
    m_serverToken->setObjectName(QStringLiteral("serverToken"));
    m_serverToken->setReadOnly(true);
    m_serverToken->setAlignment(Qt::AlignCenter);
    tokenRow->addWidget(m_serverToken, 1);
    // Stays hidden until serverChange() finds running servers on an address that asks for a token.
    m_serverTokenRow->hide();
    column->addWidget(m_serverTokenRow);

    m_serverError = new QLabel(tab);
    m_serverError->setObjectName(QStringLiteral("serverError"));
    m_serverError->setWordWrap(true);
    // Selectable, so that the operator can copy the reason of a failed start.
    m_serverError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_serverError->setStyleSheet(QStringLiteral("color: #ff6b6b;"));
    m_serverError->hide();
    column->addWidget(m_serverError);

    m_languageList = new ComboBox;
    m_languageList->setObjectName(QStringLiteral("languageList"));
    column->addWidget(listRow(QStringLiteral("languageContainer"), tr("Interface Language:"), m_languageList, tab));
    m_backgroundColor = new ComboBox;
    m_backgroundColor->setObjectName(QStringLiteral("backgroundColor"));
    // The index itself is stored and given to the project, so the order is part of the settings: 0
    // is the checkerboard, 1 is black. New entries belong at the end.
    m_backgroundColor->addItems({tr("Checkerboard"), tr("Black")});
    column->addWidget(listRow(QStringLiteral("bkgdContainer"), tr("Background Color:"), m_backgroundColor, tab));
    m_audioOutputDevice = new ComboBox;
    m_audioOutputDevice->setObjectName(QStringLiteral("audioOutputDevice"));
    column->addWidget(
        listRow(QStringLiteral("audioOutContainer"), tr("Audio Output Device:"), m_audioOutputDevice, tab));
    // Where the tickers take OSC text: empty keeps it to this machine.
    auto* osc = new QWidget(tab);
    osc->setObjectName(QStringLiteral("oscContainer"));
    auto* oscRow = new QHBoxLayout(osc);
    oscRow->setContentsMargins(0, 0, 0, 0);
    oscRow->addWidget(new QLabel(tr("OSC Listen Address:"), osc));
    m_oscAddress = new QLineEdit(osc);
    m_oscAddress->setObjectName(QStringLiteral("oscListenAddress"));
    m_oscAddress->setPlaceholderText(tr("This machine only"));
    oscRow->addWidget(m_oscAddress);
    column->addWidget(osc);

    auto* checks = new QGridLayout;
    m_tallyLights = new CheckBox(tr("Tally Light"), tab);
    m_tallyLights->setObjectName(QStringLiteral("tallyLights"));
    m_launchOnStartup = new CheckBox(tr("Launch on startup"), tab);
    m_launchOnStartup->setObjectName(QStringLiteral("launchOnStartup"));
    m_playoutAtStartup = new CheckBox(tr("Playout at startup"), tab);
    m_playoutAtStartup->setObjectName(QStringLiteral("playoutAtStartup"));
    m_openProjectAtStartup = new CheckBox(tr("Open recent project at startup"), tab);
    m_openProjectAtStartup->setObjectName(QStringLiteral("openProjectAtStartup"));
    checks->addWidget(m_tallyLights, 0, 1);
    checks->addWidget(m_launchOnStartup, 1, 1);
    checks->addWidget(m_playoutAtStartup, 1, 2);
    checks->addWidget(m_openProjectAtStartup, 2, 1, 1, 2);
    column->addLayout(checks);
    column->addStretch();
    // Collected here and hidden at the end of the constructor.
    m_hiddenRows << m_tallyLights << m_launchOnStartup;
    return tab;
}

QWidget* PreferencesDialog::buildPerformanceTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("performanceTab"));
    auto* grid = new QGridLayout(tab);
    m_effect = new CheckBox(tr("Enable Effect"), tab);
    m_effect->setObjectName(QStringLiteral("enableEffect"));
    m_antialias = new CheckBox(tr("Enable Antialias"), tab);
    m_antialias->setObjectName(QStringLiteral("enableAntialias"));
    m_vsync = new CheckBox(tr("Enable VSync"), tab);
    m_vsync->setObjectName(QStringLiteral("enableVsync"));
    // Only a starting state: open() replaces it with the stored values.
    for (CheckBox* box : {m_effect, m_antialias, m_vsync})
        box->setChecked(true);
    m_reset = new QToolButton(tab);
    m_reset->setObjectName(QStringLiteral("reset"));
    m_reset->setText(tr("Default"));
    m_reset->setIcon(QIcon(QString::fromLatin1(resetIcon)));
    m_reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reset->setAutoRaise(true);
    grid->addWidget(m_effect, 0, 0);
    grid->addWidget(m_antialias, 0, 1);
    grid->addWidget(m_vsync, 0, 2);
    grid->addWidget(m_reset, 0, 3);
    int row = 1;
    // Sets the member through the reference and moves on to the next grid row. The label is
    // returned so that a hidden list can take its label with it.
    auto addList = [&](const QString& name, const QString& label, ComboBox*& list) {
        list = new ComboBox(tab);
        list->setObjectName(name);
        QLabel* text = rowLabel(label, tab);
        grid->addWidget(text, row, 0);
        grid->addWidget(list, row, 1, 1, 3);
        ++row;
        return text;
    };
    addList(QStringLiteral("deinterlaceUsage"), tr("Deinterlace:"), m_deinterlace);
    addList(QStringLiteral("outputVideoQueueSize"), tr("VideoQueueSize:"), m_queueSize);
    addList(QStringLiteral("uploadUsage"), tr("Upload Usage:"), m_upload);
    QLabel* decoderLabel = addList(QStringLiteral("decoderUsage"), tr("Video Decoder:"), m_decoder);
    QLabel* encoderLabel = addList(QStringLiteral("encoderUsage"), tr("Video Encoder:"), m_encoder);
    grid->setRowStretch(row, 1);
    // Offers 1 to 10, then 20 and 30. The text is the value: open() finds the stored size by text
    // and apply() parses it back into a number, so entries must stay plain numbers.
    for (int i = 1; i <= 10; ++i)
        m_queueSize->addItem(QString::number(i));
    m_queueSize->addItems({QStringLiteral("20"), QStringLiteral("30")});
    m_hiddenRows << decoderLabel << m_decoder << encoderLabel << m_encoder;
    return tab;
}

QWidget* PreferencesDialog::buildHotkeyTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("hotkeyTab"));
    auto* grid = new QGridLayout(tab);
    m_hotkeyInterface = new ComboBox(tab);
    m_hotkeyInterface->setObjectName(QStringLiteral("hotkeyInterface"));
    // Index 0 is the keyboard and 1 is MIDI. The pages must be added to m_hotkeyStack in the same
    // order, and the hotkey slots below test these numbers.
    m_hotkeyInterface->addItems({tr("Keyboard"), tr("Midi")});
    m_midiDeviceContainer = new QWidget(tab);
    m_midiDeviceContainer->setObjectName(QStringLiteral("midiDeviceContainer"));
    auto* midiRow = new QHBoxLayout(m_midiDeviceContainer);
    midiRow->setContentsMargins(0, 0, 0, 0);
    midiRow->addWidget(new QLabel(tr("Device:"), m_midiDeviceContainer));
    m_midiDevice = new ComboBox(m_midiDeviceContainer);
    m_midiDevice->setObjectName(QStringLiteral("midiDevice"));
    midiRow->addWidget(m_midiDevice);
    m_enableHotkeys = new CheckBox(tr("Enable Hotkeys"), tab);
    m_enableHotkeys->setObjectName(QStringLiteral("enableHotkeys"));
    m_enableHotkeys->setChecked(true);
    m_hotkeyReset = new QToolButton(tab);
    m_hotkeyReset->setObjectName(QStringLiteral("hotkeyReset"));
    m_hotkeyReset->setText(tr("Reset"));
    m_hotkeyReset->setIcon(QIcon(QString::fromLatin1(resetIcon)));
    m_hotkeyReset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_hotkeyReset->setAutoRaise(true);
    grid->addWidget(new QLabel(tr("Interface:"), tab), 0, 0);
    grid->addWidget(m_hotkeyInterface, 0, 1);
    grid->addWidget(m_midiDeviceContainer, 0, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(m_enableHotkeys, 0, 4);
    grid->addWidget(m_hotkeyReset, 0, 5);
    m_hotkeyStack = new QStackedWidget(tab);
    m_hotkeyStack->setObjectName(QStringLiteral("stackedWidget"));
    m_hotkeys = new HotkeyWidget;
    m_hotkeys->setObjectName(QStringLiteral("hotkeyWidget"));
    m_midiPage = new MidiWidget;
    m_midiPage->setObjectName(QStringLiteral("midiWidget"));
    m_hotkeyStack->addWidget(m_hotkeys);
    m_hotkeyStack->addWidget(m_midiPage);
    grid->addWidget(m_hotkeyStack, 1, 0, 1, 6);
    // List and stack follow each other. This does not loop, because setting the index that is
    // already current emits no signal.
    connect(m_hotkeyInterface, qOverload<int>(&QComboBox::currentIndexChanged), m_hotkeyStack,
            &QStackedWidget::setCurrentIndex);
    connect(m_hotkeyStack, &QStackedWidget::currentChanged, m_hotkeyInterface, &QComboBox::setCurrentIndex);
    return tab;
}

void PreferencesDialog::initTranslations()
{
    // English is listed without needing a locale file.
    QStringList names{QStringLiteral("English")};
    const QDir folder(QStringLiteral(":/resources/locales"));
    // The part of the file name before the first dot is taken as a locale: a file named de.qm
    // would be listed as Deutsch.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        names << QLocale(file.fileName().section(QLatin1Char('.'), 0, 0)).nativeLanguageName();
    std::sort(names.begin(), names.end(), caseCompare);
    m_languageList->clear();
    m_languageList->addItems(names);
}

// Fills the lists that depend on the engine and the MIDI ports, then connects the controls. It is
// meant to run once, before open(): a second call would connect every signal again, and each
// change would then be handled twice.
void PreferencesDialog::initModelBinding()
{
    m_audioOutputDevice->clear();
    // Must stay first: defaultSetting() and the fallback in applyAudioDevice() choose index 0.
    m_audioOutputDevice->addItem(tr("Default"));
    if (KinetEngine* e = engine())
        m_audioOutputDevice->addItems(e->audioDevices());
    // The number attached to each entry is what gets stored and handed to the engine; the text is
    // only for show. Position and number can differ: decoder 0 is the second entry, which is why
    // open() selects by data.
    m_deinterlace->clear();
    m_deinterlace->addItem(tr("Auto"), 0);
    m_deinterlace->addItem(tr("Manual"), 1);
    m_upload->clear();
    m_upload->addItem(tr("OpenGL(PBO)"), 0);
    m_upload->addItem(tr("Direct"), 1);
    m_decoder->clear();
    m_decoder->addItem(tr("H/W(VIDEOTOOLBOX)"), 3);
    m_decoder->addItem(tr("S/W"), 0);
    m_encoder->clear();
    m_encoder->addItem(tr("H/W(Direct)"), 1);
    m_encoder->addItem(tr("H/W(Copy)"), 0);

    // Without a network manager the server fields just keep showing the stopped state.
    if (NetworkManager* network = NetworkManager::instance()) {
        connect(network, &NetworkManager::startFailed, this, &PreferencesDialog::serverStartFailed);
        connect(network, &NetworkManager::runningChanged, this, &PreferencesDialog::serverChange);
    }
    if (Variant* server = runningServerValue()) {
        // Button and model value follow each other, so a switch made elsewhere shows here too.
        // setChecked() emits toggled only on a real change, which ends the round trip.
        connect(m_runningServer, &QPushButton::toggled, server, qOverload<bool>(&Variant::setValue));
        connect(server, qOverload<bool>(&Variant::valueChanged), m_runningServer, &QPushButton::setChecked);
        // The servers start or stop once the value has been dispatched: show their address after.
        connect(server, qOverload<bool>(&Variant::valueChanged), this, &PreferencesDialog::serverChange,
                Qt::QueuedConnection);
        // The operator's choice is kept with the settings and starts the servers again at the
        // next start; a start that fails (a port taken) leaves the choice as it was.
        connect(m_runningServer, &QPushButton::clicked, this, [](bool on) {
            // Hooked to clicked rather than toggled: setChecked() does not emit clicked, so a
            // change coming from the model is not stored as the operator's choice.
            QSettings settings;
            settings.setValue(QStringLiteral("remoteServer"), on);
            settings.sync();
        });
        // Comes after the connections above, so that starting the servers also updates the button
        // and the address. A value that is already "1" is left alone.
        if (QSettings().value(QStringLiteral("remoteServer"), false).toBool() && server->strValue != QLatin1String("1"))
            server->setValue(true);
    }
    // Connected after the lists are filled, or every clear() and addItem() would call
    // valueChange().
    for (ComboBox* list : {m_audioOutputDevice, m_deinterlace, m_queueSize, m_upload, m_decoder, m_encoder, m_languageList})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, &PreferencesDialog::valueChange);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_effect, m_antialias, m_vsync, m_reset, m_tallyLights, m_launchOnStartup, m_playoutAtStartup,
             m_openProjectAtStartup})
        connect(button, &QAbstractButton::clicked, this, &PreferencesDialog::valueChange);
    connect(m_restart, &QPushButton::clicked, this, &PreferencesDialog::restartApp);
    connect(m_hotkeyInterface, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PreferencesDialog::hotkeyInterfaceChange);

    QSettings settings;
    // The two pages keep separate states. Both are set before the check box is connected, and the
    // box then shows the keyboard's, as that interface is the first one chosen.
    m_hotkeys->enableHotkeys(settings.value(QStringLiteral("enableHotkeys"), true).toBool());
    m_midiPage->enableHotkeys(settings.value(QStringLiteral("enableMidi"), true).toBool());
    connect(m_enableHotkeys, &QCheckBox::toggled, this, &PreferencesDialog::enableHotkeys);
    connect(m_hotkeyReset, &QToolButton::clicked, this, &PreferencesDialog::hotkeyReset);
    m_enableHotkeys->setChecked(m_hotkeys->hotkeysEnabled());
    // The device list belongs to the MIDI interface; hotkeyInterfaceChange() shows it when that is
    // chosen.
    m_midiDeviceContainer->hide();
    m_midiDevice->clear();
    m_midiDevice->addItem(tr("None"));
    if (MidiManager* midi = MidiManager::instance())
        m_midiDevice->addItems(midi->midiPorts());
    m_midiDevice->setCurrentIndex(0);
    // Must be connected after the list is filled: the first addItem() would otherwise select
    // "None" and store it over the device that is read just below.
    connect(m_midiDevice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { midiDeviceChanged(m_midiDevice->itemText(index)); });
    // The stored device opens through the selection change; a device no longer present leaves
    // "None" chosen and opens nothing.
    const QString device = settings.value(QStringLiteral("midiDevice")).toString();
    if (!device.isEmpty()) {
        const int index = m_midiDevice->findText(device);
        // Index 0 is "None", which is already chosen, and -1 means not found, so only a real port
        // triggers the change.
        if (index > 0)
            m_midiDevice->setCurrentIndex(index);
    }
}

// Adds rows to both pages, so clearItems() has to come first when rows are already there.
void PreferencesDialog::loadItems()
{
    m_hotkeys->loadItems();
    m_midiPage->loadItems();
}

void PreferencesDialog::clearItems()
{
    m_hotkeys->clearItems();
    m_midiPage->clearItems();
}

// A stored number that no entry carries leaves the selection as it is instead of emptying the
// list.
void PreferencesDialog::selectData(QComboBox* list, int data)
{
    const int index = list->findData(data);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Keeps valueChange() quiet while open() fills the controls. The start-up check boxes are not
// needed here: they are connected through clicked, which setChecked() does not emit. Calls do not
// nest, so one block(false) lifts them all.
void PreferencesDialog::block(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_audioOutputDevice, m_effect, m_antialias, m_vsync, m_deinterlace,
                                                      m_queueSize, m_upload, m_decoder, m_encoder, m_backgroundColor,
                                                      m_languageList})
        w->blockSignals(on);
}

// Used for both the snapshot and the current state, so the two are always read from the controls
// in the same way.
void PreferencesDialog::updateCheck(RestartCheck& check) const
{
    check.effect = m_effect->isChecked();
    check.antialias = m_antialias->isChecked();
    check.vsync = m_vsync->isChecked();
    check.queueSize = m_queueSize->currentText();
    check.uploadUsage = m_upload->currentData().toInt();
    check.encoderUsage = m_encoder->currentData().toInt();
    check.language = m_languageList->currentText();
}

// Loads the stored values into the controls, then shows the dialog and returns only when it is
// closed. The order matters: fill with signals blocked, unblock, take the snapshot, and only then
// run the event loop.
void PreferencesDialog::open()
{
    m_tabs->setCurrentIndex(0);
    block(true);
    QSettings settings;
    // Selects by the text shown. A missing key, or a text that is no longer in the list such as an
    // unplugged audio device, leaves the current selection.
    auto setText = [&settings](QComboBox* list, const char* key) {
        const QVariant stored = settings.value(QString::fromLatin1(key));
        if (!stored.isValid())
            return;
        const int index = list->findText(stored.toString());
        if (index >= 0)
            list->setCurrentIndex(index);
    };
    setText(m_audioOutputDevice, "audioOutputDevice");
    setText(m_queueSize, "outputVideoQueueSize");
    // The language in use (or the one stored for the next start), never merely the first entry.
    const int language = m_languageList->findText(Translation::languageInUse(settings));
    if (language >= 0)
        m_languageList->setCurrentIndex(language);
    m_playoutAtStartup->setChecked(settings.value(QStringLiteral("playoutAtStartup"), false).toBool());
    m_openProjectAtStartup->setChecked(settings.value(QStringLiteral("openProjectAtStartup"), false).toBool());
    m_tallyLights->setChecked(settings.value(QStringLiteral("tallyLights"), true).toBool());
    m_launchOnStartup->setChecked(settings.value(QStringLiteral("launchOnStartup"), false).toBool());
    m_effect->setChecked(settings.value(QStringLiteral("enableEffect"), false).toBool());
    // Stored as a sample count, shown as on or off: anything above 0 is on, and apply() writes 4
    // or 0.
    m_antialias->setChecked(settings.value(QStringLiteral("multiSamples"), 0).toInt() > 0);
    m_vsync->setChecked(settings.value(QStringLiteral("enableVsync"), false).toBool());
    m_oscAddress->setText(OscListening::configured());
    const int background = settings.value(QStringLiteral("backgroundColor"), 0).toInt();
    // A stored index outside the list is ignored.
    if (background >= 0 && background < m_backgroundColor->count())
        m_backgroundColor->setCurrentIndex(background);
    selectData(m_deinterlace, settings.value(QStringLiteral("deinterlaceUsage"), 0).toInt());
    selectData(m_upload, settings.value(QStringLiteral("uploadUsage"), 0).toInt());
    selectData(m_decoder, settings.value(QStringLiteral("decoderUsage"), 0).toInt());
    selectData(m_encoder, settings.value(QStringLiteral("encoderUsage"), 0).toInt());
    block(false);
    // Taken from the controls rather than from the settings, so a stored value that could not be
    // selected does not count as a change. Taken any earlier, the values just loaded would look
    // like edits.
    updateCheck(m_snapshot);
    m_current = m_snapshot;
    m_restartContainer->hide();
    // The servers may have started or stopped since the dialog was last shown.
    serverChange();
    exec();
}

// Compares with the snapshot on every change, so the notice disappears again when the user goes
// back to the original values. On a reset, the lists changed by defaultSetting() call this slot
// again; sender() is then the list, so the reset does not repeat.
void PreferencesDialog::valueChange()
{
    if (sender() == m_reset)
        defaultSetting();
    updateCheck(m_current);
    m_restartContainer->setVisible(m_current != m_snapshot);
}

// Sets the controls alone; nothing is stored or given to the engine before apply(). Data 0 stands
// for Auto, OpenGL(PBO), S/W and H/W(Copy) in the four lists at the end.
void PreferencesDialog::defaultSetting()
{
    m_audioOutputDevice->setCurrentIndex(0);
    m_effect->setChecked(true);
    m_antialias->setChecked(false);
    m_vsync->setChecked(true);
    // Looked up by text, because position and value differ: "10" is at index 9.
    m_queueSize->setCurrentIndex(m_queueSize->findText(QStringLiteral("10")));
    m_backgroundColor->setCurrentIndex(0);
    for (QComboBox* list : {static_cast<QComboBox*>(m_deinterlace), static_cast<QComboBox*>(m_upload),
                            static_cast<QComboBox*>(m_decoder), static_cast<QComboBox*>(m_encoder)})
        selectData(list, 0);
}

// Switches the sound to the chosen device and stores the choice only once that device has opened.
// On failure the list and the sound go back to the device that worked before.
void PreferencesDialog::applyAudioDevice()
{
    KinetEngine* e = engine();
    AudioRenderSDL* output = e ? e->audioOutput() : nullptr;
    const QString chosen = m_audioOutputDevice->currentText();
    // With no audio output there is nothing to try the name on, so it is stored for later.
    if (!output) {
        QSettings().setValue(QStringLiteral("audioOutputDevice"), chosen);
        return;
    }
    const QString working = output->currentDevice();
    // The chosen device is already open: leaving it alone keeps the sound from being interrupted.
    if (output->device() != 0 && chosen == working)
        return;
    if (output->deviceOpen(chosen, nullptr)) {
        output->play();
        QSettings().setValue(QStringLiteral("audioOutputDevice"), chosen);
        return;
    }
    // The device that worked comes back, and so does the sound; the stored choice stays.
    {
        // Blocked so that correcting the selection does not run valueChange(). A name missing from
        // the list falls back to "Default".
        const QSignalBlocker blocker(m_audioOutputDevice);
        const int index = m_audioOutputDevice->findText(working);
        m_audioOutputDevice->setCurrentIndex(index >= 0 ? index : 0);
    }
    // Reopens the old device only when the failed attempt left none open.
    if (output->device() == 0 && output->deviceOpen(working, nullptr))
        output->play();
    QMessageBoxEx::critical(this, tr("critical"), tr("Cannot open audio device"));
}

// Writes the dialog's own controls to the settings and, where an engine is there, to the running
// project as well. Called by accept() and restartApp(); the pages store their own data separately.
void PreferencesDialog::apply()
{
    QSettings settings;
    applyAudioDevice();
    settings.setValue(QStringLiteral("enableEffect"), m_effect->isChecked());
    settings.setValue(QStringLiteral("multiSamples"), m_antialias->isChecked() ? 4 : 0);
    settings.setValue(QStringLiteral("enableVsync"), m_vsync->isChecked());
    KinetEngine* e = engine();
    // Null without an engine; the settings are still written, and only the live copies are
    // skipped.
    ProjectModel::Processing* processing = e ? e->projectPreset()->processing() : nullptr;
    const int deinterlace = m_deinterlace->currentData().toInt();
    if (processing)
        processing->deinterlaceUsage = deinterlace;
    settings.setValue(QStringLiteral("deinterlaceUsage"), deinterlace);
    // The number goes to the running engine and to the settings.
    const int queue = m_queueSize->currentText().toInt(nullptr, 10);
    if (e)
        e->outputVideoQueueSizeChange(queue);
    settings.setValue(QStringLiteral("outputVideoQueueSize"), queue);
    const int upload = m_upload->currentData().toInt();
    const int decoder = m_decoder->currentData().toInt();
    const int encoder = m_encoder->currentData().toInt();
    if (processing) {
        processing->uploadUsage = upload;
        processing->decoderUsage = decoder;
        processing->encoderUsage = encoder;
    }
    settings.setValue(QStringLiteral("uploadUsage"), upload);
    settings.setValue(QStringLiteral("decoderUsage"), decoder);
    settings.setValue(QStringLiteral("encoderUsage"), encoder);
    if (ProjectManager* project = ProjectManager::instance())
        project->backgroundColor = m_backgroundColor->currentIndex();
    settings.setValue(QStringLiteral("backgroundColor"), m_backgroundColor->currentIndex());
    // Only a language the user chose is stored: an untouched list leaves the system language
    // (or the stored choice) in charge.
    if (m_languageList->currentText() != m_snapshot.language)
        settings.setValue(QStringLiteral("locale"), m_languageList->currentText());
    settings.setValue(QStringLiteral("tallyLights"), m_tallyLights->isChecked());
    settings.setValue(QStringLiteral("launchOnStartup"), m_launchOnStartup->isChecked());
    settings.setValue(QStringLiteral("playoutAtStartup"), m_playoutAtStartup->isChecked());
    settings.setValue(QStringLiteral("openProjectAtStartup"), m_openProjectAtStartup->isChecked());
    // Read from the pages and not from the check box, which shows only the interface chosen at the
    // moment.
    settings.setValue(QStringLiteral("enableHotkeys"), m_hotkeys->hotkeysEnabled());
    settings.setValue(QStringLiteral("enableMidi"), m_midiPage->hotkeysEnabled());
    // Written out now rather than at some later turn of the event loop, so the values are on disk
    // before a restart.
    settings.sync();
    OscListening::store(m_oscAddress->text());
    // Read back so that the field shows the address as it was kept, which may differ from the text
    // typed.
    m_oscAddress->setText(OscListening::configured());
}

// Stores everything and closes. The pages' results are not checked, so a hotkey file that could
// not be saved is reported by its page, and the dialog closes all the same.
void PreferencesDialog::accept()
{
    apply();
    m_hotkeys->apply();
    m_midiPage->apply();
    m_watchFolders->apply();
    QDialog::accept();
}

// Only the pages need undoing: the dialog's own controls are loaded afresh by the next open(). The
// server switch and the MIDI device were stored when they were chosen, and stay.
void PreferencesDialog::reject()
{
    m_hotkeys->cancel();
    m_midiPage->cancel();
    m_watchFolders->cancel();
    QDialog::reject();
}

void PreferencesDialog::restartApp()
{
    // Only the dialog's own rows; the pages' pending edits are dropped. The window's restart
    // asks the close question and starts the new instance once this one has ended.
    apply();
    // Comes after apply(), so the dialog's values are already stored when the pages drop their
    // edits and the dialog closes.
    reject();
    // The zero timer lets this click handler return before the window starts its restart. With the
    // dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [] {
        if (ProgramWindow* window = ProgramWindow::instance())
            window->restartApp();
    });
}

void PreferencesDialog::hotkeyInterfaceChange(int value)
{
    // The box now shows the state of the other page; blocked, because showing it is not a request
    // to change it.
    const QSignalBlocker blocker(m_enableHotkeys);
    m_enableHotkeys->setChecked(value == 1 ? m_midiPage->hotkeysEnabled() : m_hotkeys->hotkeysEnabled());
    m_midiDeviceContainer->setVisible(value != 0);
}

// One check box serves two pages: it acts at once on the page of the interface chosen in the list,
// and the other page keeps its state.
void PreferencesDialog::enableHotkeys(bool value)
{
    if (m_hotkeyInterface->currentIndex() == 1)
        m_midiPage->enableHotkeys(value);
    else
        m_hotkeys->enableHotkeys(value);
}

// Asks first, then resets only the page of the chosen interface. For the keyboard page this
// changes the fields, and the shortcuts follow when the dialog is accepted.
void PreferencesDialog::hotkeyReset()
{
    if (QMessageBoxEx::question(this, tr("Warning"), tr("Are you sure you want to reset this setting?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    if (m_hotkeyInterface->currentIndex() == 0)
        m_hotkeys->defaultValue();
    else
        m_midiPage->defaultValue();
}

// Takes effect and is stored at once, without waiting for OK. The stored device takes this same
// path at start-up, through the selection made in initModelBinding().
void PreferencesDialog::midiDeviceChanged(const QString& value)
{
    if (MidiManager* midi = MidiManager::instance())
        midi->openPort(value);
    QSettings settings;
    settings.setValue(QStringLiteral("midiDevice"), value);
    settings.sync();
}

// Brings the address, token and error fields in line with the servers. It runs from the
// constructor, from open() and after each change of the servers' state, and works without a
// network manager, showing them as stopped.
void PreferencesDialog::serverChange()
{
    NetworkManager* network = NetworkManager::instance();
    const QHostAddress address = NetworkManager::bindAddress();
    // True only with a network manager, so the uses of network that depend on running need no
    // check of their own.
    const bool running = network && network->isRunning();
    // While running, the address the operator opens in a browser: the page's (it finds its
    // WebSocket).
    const QString shown = running ? NetworkManager::authority(address, network->httpPort()) : address.toString();
    m_serverUrl->setText(shown);
    // The token is shown only while the servers run on an address that asks for one; otherwise the
    // field is emptied as well as hidden.
    const bool tokenShown = running && NetworkManager::asksForToken(address);
    m_serverToken->setText(tokenShown ? network->token() : QString());
    m_serverTokenRow->setVisible(tokenShown);
    // An error from an earlier attempt is not shown once the servers run.
    const QString error = network && !running ? network->lastError() : QString();
    m_serverError->setText(error);
    m_serverError->setVisible(!error.isEmpty());
    // A reason told in the main window goes once the servers run.
    if (running && !m_toldInWindow.isEmpty()) {
        // Clears the status bar only if it still shows our reason; a later message from elsewhere
        // stays.
        if (QStatusBar* bar = mainStatusBar())
            if (bar->currentMessage() == m_toldInWindow)
                bar->clearMessage();
        m_toldInWindow.clear();
    }
}

// Null while there is no program window or main window, which can be the case when the servers
// fail early at start-up.
QStatusBar* PreferencesDialog::mainStatusBar()
{
    ProgramWindow* window = ProgramWindow::instance();
    QMainWindow* main = window ? window->mainWindow() : nullptr;
    return main ? main->statusBar() : nullptr;
}

// Always puts the reason in the dialog's label, and also in the main window's status bar when the
// dialog is not visible, since nobody would see the label then. An empty reason hides the label
// and is not announced.
void PreferencesDialog::serverStartFailed(const QString& reason)
{
    m_serverError->setText(reason);
    m_serverError->setVisible(!reason.isEmpty());
    if (isVisible() || reason.isEmpty())
        return;
    // Until another message takes its place or the servers run.
    if (QStatusBar* bar = mainStatusBar()) {
        bar->showMessage(reason);
        // Remembered so that serverChange() can recognise and remove this message later.
        m_toldInWindow = reason;
    }
}
