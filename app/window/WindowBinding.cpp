// Binding the main window to the control model, and the builders of its media-area pages.
#include "librouter/widget/VideohubWidget.h"
#include "app/config/ConfigDialog.h"
#include "app/config/OutputDelaySetup.h"
#include "app/contents/ChatWidget.h"
#include "app/contents/ContentsListDialog.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroWidget.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/OutputSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/shell/PreferencesDialog.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/PTZWidget.h"
#include "app/switcher/SystemUsageWidget.h"
#include "app/system/SimpleSystemUsageWidget.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/system/CredentialStore.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QTabBar>
#include <QStyle>

namespace {
// Sets the bar to the widest tab text, at least 90, plus 10: a widest text of 130 gives 140, and
// short texts give 100. It measures the tabs present at the call, so pages have to be added first.
void fitTabBar(TabWidget* tabs, const QFontMetrics& metrics)
{
    int width = 90;
    for (int i = 0; i < tabs->count(); ++i)
        width = qMax(width, metrics.horizontalAdvance(tabs->tabText(i)));
    tabs->setTabBarWidth(width + 10);
}

// Looks up a system-wide model value at index 0. The result is null without a model manager, so
// callers test it before connecting.
Variant* value(int command)
{
    ModelManager* model = ModelManager::instance();
    return model ? model->variant(command, LayoutType::System, 0) : nullptr;
}
} // namespace

// Builds the window's contents and connects them to the model, once. The order counts: actions
// before menus, pages before tab widths are measured and tab signals connected, and modelBound
// last. ui, m_menuBar, videoMixer, macroWidget and chatWidget have to exist already.
void WindowManager::initModelBinding()
{
    addActions();
    addMenus();
    // The order of these calls is the order of the tabs in media1Tab: audio mixer, PTZ, video hub,
    // system, the disabled gap, then the media lists.
    buildAudioMixer();
    buildPtz();
    buildVideohub();
    buildSystem();
    buildEmptySpace();
    buildMediaList();
    videoMixer->initModelBinding();
    // After the video mixer's own binding, because the strip joins a layout it finds there and
    // creates one only if there is none.
    buildUsageStrip();
    macroWidget->initModelBinding();
    const QFontMetrics metrics(font());
    fitTabBar(ui->media1Tab, metrics);
    fitTabBar(ui->media2Tab, metrics);
    ui->streamingTime->hide();
    ui->recordingTime->hide();
    ui->isoCorderTime->hide();
    showOutputState(false);
    showOutputState(true);

    ProjectManager* project = ProjectManager::instance();
    // Converting a null pointer to its base type keeps it null, so without a project manager the
    // setup dialogs receive a null output.
    OutputInterface* output = project;
    streamingSetup = new StreamingSetup(this, output);
    recordingSetup = new RecordingSetup(this, output);
    isoCorderSetup = new IsoCorderSetup(this, output);
    m_outputSetup = new OutputSetup(this, output);
    imageSetup = new ImageSetup(this, output);
    outputDelaySetup = new OutputDelaySetup(this);
    outputDelaySetup->initModelBinding();
    chatWidget->initModelBinding();
    preferencesDialog = new PreferencesDialog(this);
    // A credential store that cannot be reached or has not answered in time, and the secrets
    // entered meanwhile that it has not taken: the operator reads it here, not only in the log,
    // also when it was so at the start; the words go once the store has answered and taken them.
    CredentialStore::setNotice([this](const QString& text) { statusBar()->showMessage(text); },
                               [this](const QString& text) {
                                   // Clears the status bar only while it still shows this very
                                   // text; a different message that has replaced it meanwhile
                                   // stays.
                                   if (statusBar()->currentMessage() == text)
                                       statusBar()->clearMessage();
                               });
    ui->runnungTimeLabel->hide();
    ui->runningTime->hide();

    connect(&recordingWatch, &StopWatch::timeString, ui->recordingTime, &QLabel::setText);
    connect(&streamingWatch, &StopWatch::timeString, ui->streamingTime, &QLabel::setText);
    connect(&isoCorderWatch, &StopWatch::timeString, ui->isoCorderTime, &QLabel::setText);
    for (QToolButton* button : {ui->playoutConfig, ui->streamingConfig, ui->recordingConfig, ui->isoConfig, ui->grabConfig})
        connect(button, &QToolButton::clicked, this, &WindowManager::outputSettings);
    connect(ui->fullscreen, &QToolButton::clicked, this, &WindowManager::fullScreen);
    // One table for both directions of the binding, so an output added here is connected from
    // button to model and back.
    const struct {
        QPushButton* button;
        int command;
    } outputs[] = {{ui->streaming, CommandType::Streaming},
                   {ui->recording, CommandType::Recording},
                   {ui->isoCorder, CommandType::IsoCorder},
                   {ui->playout, CommandType::Playout}};
    // The menu actions need no connection of their own to the model: they set the buttons, and the
    // buttons' toggled() arrives here.
    for (const auto& o : outputs)
        if (Variant* v = value(o.command))
            connect(o.button, &QPushButton::toggled, v, qOverload<bool>(&Variant::setValue));
    // Grab is an event and not a state, so it is passed on as a click instead of a value.
    if (Variant* grabValue = value(CommandType::Grab))
        connect(ui->grab, &QPushButton::clicked, grabValue, &Variant::click);
    // Both signals are needed: currentChanged() is not emitted when the tab already in front is
    // clicked, while tabBarClicked() is not emitted when code changes the tab. Connected after the
    // pages are built, so the first page becoming current during addTab() does not call the slot.
    for (QTabWidget* tabs : {ui->media1Tab, ui->media2Tab}) {
        connect(tabs, &QTabWidget::currentChanged, this, qOverload<int>(&WindowManager::mediaTabChange));
        connect(tabs, &QTabWidget::tabBarClicked, this, qOverload<int>(&WindowManager::mediaTabChange));
    }
    // The way back, from model to button. A checkable button emits toggled() only when its state
    // really changes, so a value that came from the button ends here.
    for (const auto& o : outputs)
        if (Variant* v = value(o.command))
            connect(v, qOverload<bool>(&Variant::valueChanged), o.button, &QPushButton::setChecked);
    if (Variant* grabValue = value(CommandType::Grab))
        connect(grabValue, &Variant::clicked, ui->grab, [this] { ui->grab->animateClick(); });
    // The media browser values carry text, not a switch, hence the QString overloads of signal and
    // slot.
    for (int command : {CommandType::MediaBrowser1, CommandType::MediaBrowser2})
        if (Variant* v = value(command))
            connect(v, qOverload<QString>(&Variant::valueChanged), this, qOverload<QString>(&WindowManager::mediaTabChange));

    // Two timers drive the clock. minuteTimer fires just after the shown minute changes; this one
    // repeats every ten seconds, so a clock set by hand or a wake from sleep shows soon as well.
    clockTimer.setInterval(10000);
    clockTimer.start();
    connect(&clockTimer, &QTimer::timeout, this, &WindowManager::currenTime);
    minuteTimer.setSingleShot(true);
    minuteTimer.setTimerType(Qt::PreciseTimer);
    connect(&minuteTimer, &QTimer::timeout, this, &WindowManager::currenTime);
    // Shows the time at once and starts minuteTimer, which is single-shot and is started again at
    // each call; its settings and connection therefore come first.
    currenTime();
    // About 30 updates a second (1000 / 33).
    meterTimer.setInterval(33);
    meterTimer.start();
    connect(&meterTimer, &QTimer::timeout, this, &WindowManager::updateTimer);

    preferencesDialog->initModelBinding();
    configDialog = new ConfigDialog(this);
    // Both start hidden, which matches the unchecked Show Macro and Show Chat actions.
    macroWidget->hide();
    chatWidget->hide();
    m_contentsDialog = new ContentsListDialog(this);
    transitionList = ui->transitionList;
    ui->streamingConfig->setToolTip(tr("Streaming Settings"));
    ui->recordingConfig->setToolTip(tr("Recording Settings"));
    ui->playoutConfig->setToolTip(tr("Playout Settings"));
    ui->grabConfig->setToolTip(tr("Grab Settings"));
    if (KinetEngine* engine = KinetEngine::instance())
        connect(engine, &KinetEngine::grabChanged, this, &WindowManager::grabChange);
    // Set at the end: until then setWallClock() only stores the clock, and the currenTime() call
    // above picks it up.
    modelBound = true;
}

// Builds a row of equally wide strips inside a scroll area: one per camera, clip, audio and Me
// slot, then preview and program. The nesting is page, scroll area, holder, row; the scroll area
// lets the row be wider than the tab.
void WindowManager::buildAudioMixer()
{
    auto* page = new QWidget(this);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(scroll);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("tab"));
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    QMargins margins = row->contentsMargins();
    // Only the bottom margin is replaced; the other three stay as the style gives them.
    margins.setBottom(12);
    row->setContentsMargins(margins);

    // The table's order is the order of the strips from left to right, and prefix plus index is
    // the object name, such as cam_mixer0. Strips of LayoutType::Me are named gfx_mixer.
    const struct {
        int layout;
        int count;
        const char* prefix;
    } kinds[] = {{LayoutType::Cam, SlotCount::Cam, "cam_mixer"},
                 {LayoutType::Clip, SlotCount::Clip, "clip_mixer"},
                 {LayoutType::Audio, SlotCount::Audio, "audio_mixer"},
                 {LayoutType::Me, SlotCount::Me, "gfx_mixer"}};
    const QFontMetrics metrics(font());
    // First pass: finds the widest label, at least 70, so that each strip can get the same width.
    // It has to measure the same names that the strips are given below, or a long one would not
    // fit.
    int width = 70;
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.count; ++i)
            width = qMax(width, metrics.horizontalAdvance(ModelManager::DisplayLayoutNameTr(kind.layout, i, true, true)));
    for (int layout : {LayoutType::Preview, LayoutType::Program})
        width = qMax(width, metrics.horizontalAdvance(ModelManager::DisplayLayoutNameTr(layout, 0, true, false)));

    // Equal minimum and maximum fix the width; 16777215 is Qt's largest widget size and leaves the
    // height free. Appending to audioMixers is what lets clearItems() reset the strip.
    const auto place = [&](AudioMixerWidget* strip, const QString& name) {
        strip->setObjectName(name);
        strip->setMinimumSize(width, 0);
        strip->setMaximumSize(width, 16777215);
        row->addWidget(strip);
        audioMixers.append(strip);
    };
    MediaManager* media = MediaManager::instance();
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.count; ++i) {
            auto* strip = new AudioMixerWidget(kind.layout, i, holder);
            place(strip, QString::fromLatin1(kind.prefix) + QString::number(i));
            // Without a media manager the strip still gets its label, with a null group.
            strip->setMediaGroup(ModelManager::DisplayLayoutNameTr(kind.layout, i, true, true),
                                 media ? media->itemOfType(kind.layout, i) : nullptr);
        }
    KinetEngine* engine = KinetEngine::instance();
    // Preview and program come last and take a monitor of the engine instead of a media group;
    // without an engine that monitor is null.
    auto* preview = new AudioMixerWidget(LayoutType::Preview, 0, holder);
    place(preview, QStringLiteral("pvw_mixer"));
    preview->setAudioMonitor(ModelManager::DisplayLayoutNameTr(LayoutType::Preview, 0, true, false),
                             engine ? engine->previewMonitor() : nullptr);
    auto* program = new AudioMixerWidget(LayoutType::Program, 0, holder);
    place(program, QStringLiteral("pgm_mixer"));
    program->setAudioMonitor(ModelManager::DisplayLayoutNameTr(LayoutType::Program, 0, true, false),
                             engine ? engine->programMonitor() : nullptr);
    // The scroll area takes ownership of the holder here. The holder already has its layout and
    // strips by now, as QScrollArea needs the layout in place before setWidget() for the contents
    // to show.
    scroll->setWidget(holder);
    ui->media1Tab->addTab(page, ModelManager::DisplayLayoutNameTr(LayoutType::AudioMixer, 0, true, false));
}

// A plain page without margins, so the PTZ widget fills the tab. addTab() takes ownership of the
// page, and the page owns the widget.
void WindowManager::buildPtz()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tab"));
    auto* row = new QHBoxLayout(page);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_ptzWidget = new PTZWidget(page);
    m_ptzWidget->setObjectName(QStringLiteral("ptzWidget"));
    row->addWidget(m_ptzWidget);
    ui->media1Tab->addTab(page, ModelManager::DisplayLayoutNameTr(LayoutType::Ptz, 0, true, false));
}

// Built like the PTZ page, but no member keeps the hub widget; the page owns it, and its object
// name is the handle for finding it.
void WindowManager::buildVideohub()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tab"));
    auto* row = new QHBoxLayout(page);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* hub = new VideohubWidget(page);
    hub->setObjectName(QStringLiteral("videohubWidget"));
    row->addWidget(hub);
    ui->media1Tab->addTab(page, ModelManager::DisplayLayoutNameTr(LayoutType::VideoHub, 0, true, false));
}

// Like the audio mixer's page, the content sits in a scroll area, so a small window scrolls the
// gauges instead of squeezing them.
void WindowManager::buildSystem()
{
    auto* page = new QWidget(this);
    auto* pageLayout = new QHBoxLayout(page);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(scroll);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("tab"));
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* usage = new SystemUsageWidget(holder);
    usage->setObjectName(QStringLiteral("systemUsageWidget"));
    row->addWidget(usage);
    usage->initialize();
    scroll->setWidget(holder);
    ui->media1Tab->addTab(page, ModelManager::DisplayLayoutNameTr(LayoutType::System, 0, true, false));
}

void WindowManager::buildUsageStrip()
{
    // The machine-load gauges at the foot of the switcher panel.
    auto* column = qobject_cast<QVBoxLayout*>(videoMixer->layout());
    // A widget can have just one layout, so an existing vertical one is reused. The cast also
    // gives null for a layout of another kind, so the video mixer must have either none or a
    // QVBoxLayout.
    if (!column) {
        column = new QVBoxLayout(videoMixer);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free height and pushes the gauges to the bottom.
        column->addStretch(1);
    }
    auto* usage = new SimpleSystemUsageWidget(videoMixer);
    usage->setObjectName(QStringLiteral("simplesystemUsage"));
    column->addWidget(usage, 0, Qt::AlignHCenter | Qt::AlignBottom);
    usage->initialize();
}

// A tab without text that cannot be selected, serving as a gap between the fixed pages and the
// media lists added after it.
void WindowManager::buildEmptySpace()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tab"));
    const int index = ui->media1Tab->addTab(page, QString());
    ui->media1Tab->setTabEnabled(index, false);
}

// Makes one list page per slot: clips, stills and audio in media1Tab, Me slots in media2Tab. The
// lists are also kept in mediaLists and gfxLists, which itemCount(), loadItems() and clearItems()
// walk through.
void WindowManager::buildMediaList()
{
    ProjectManager* project = ProjectManager::instance();
    // Object names are prefix plus index. A look-up by name has to use the prefixes exactly as
    // they stand here, stilList included.
    const struct {
        int layout;
        int count;
        const char* prefix;
    } kinds[] = {{LayoutType::Clip, SlotCount::Clip, "clipList"},
                 {LayoutType::Still, SlotCount::Still, "stilList"},
                 {LayoutType::Audio, SlotCount::Audio, "audioList"}};
    // The page is made without a parent; addTab() becomes its owner a few lines further on.
    const auto pageFor = [] {
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("tab"));
        auto* column = new QVBoxLayout(page);
        column->setObjectName(QStringLiteral("verticalLayout"));
        column->setSpacing(0);
        column->setContentsMargins(0, 4, 0, 0);
        return page;
    };
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.count; ++i) {
            QWidget* page = pageFor();
            auto* list = new MediaListWidget(page);
            list->setObjectName(QString::fromLatin1(kind.prefix) + QString::number(i));
            page->layout()->addWidget(list);
            mediaLists.append(list);
            list->initModelBinding(kind.layout, i);
            // mediaTabSelect() finds a tab by comparing this title, so both places must build it
            // with the same arguments.
            ui->media1Tab->addTab(page, ModelManager::DisplayLayoutNameTr(kind.layout, i, true, true));
            // Without a project manager the lists are built all the same, but their loaded()
            // signal goes nowhere.
            if (project)
                connect(list, &MediaListWidget::loaded, project, &ProjectManager::progressStep);
        }
    for (int i = 0; i < SlotCount::Me; ++i) {
        QWidget* page = pageFor();
        auto* list = new GfxListWidget(page);
        list->setObjectName(QStringLiteral("gfxList") + QString::number(i));
        page->layout()->addWidget(list);
        // Appended in slot order, so position in gfxLists equals the Me index; liveMode() takes
        // the first one as the receiver of saved scenes.
        gfxLists.append(list);
        list->initModelBinding(LayoutType::Me, i);
        ui->media2Tab->addTab(page, ModelManager::DisplayLayoutNameTr(LayoutType::Me, i, true, true));
        if (project)
            connect(list, &GfxListWidget::loaded, project, &ProjectManager::progressStep);
    }
}
