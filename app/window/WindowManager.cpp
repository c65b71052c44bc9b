/*
 * Builds the program's main window, places it on the screen, and asks about unsaved work before
 * the window closes or the project is replaced. The constructor creates the form and restores the
 * geometry and splitter sizes that the accepted close wrote to the settings, so both ends must
 * agree on keys and types. A close runs in two passes: the first is refused and leads to the save
 * question, and a later one, with closeAccepted set, stores the layout and quits. The look-ups at
 * the end find strips and browsers by layout type and index, and report a missing one as null or
 * zero.
 */
#include "app/window/WindowManager.h"

#include "app/system/OscListening.h"

#include "app/control/Model.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/common/Identity.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/system/CredentialStore.h"
#include "app/updater/UpdateFeed.h"
#include "libupdater/check/Updater.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThread>

WindowManager::WindowManager(QWidget* parent) : QMainWindow(parent), ui(new Ui_WindowManager)
{
    ui->setupUi(this);
    // The status bar is there from the start, at the height of a message: nothing above it
    // moves when the first one comes.
    statusBar()->setMinimumHeight(statusBar()->sizeHint().height());
    // QSettings stores a QList<int> through its stream operators, so they must be registered
    // before the splitter sizes are read below or written in closeEvent.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");

    // Created without a parent: addWidget on the stacked widget takes ownership, so neither page
    // is deleted by hand.
    m_renderer = new RenderViewGL(nullptr);
    m_renderer->setObjectName(QStringLiteral("renderer"));
    ui->renderMode->addWidget(m_renderer);
    m_singleRenderer = new QWidget(nullptr);
    m_singleRenderer->setObjectName(QStringLiteral("singleRenderer"));
    ui->renderMode->addWidget(m_singleRenderer);

    // Registered by name so that snapshots can travel as arguments of queued signals and calls,
    // which copy them through the meta-type system.
    qRegisterMetaType<Snapshot>("Snapshot");
    qRegisterMetaType<QList<Snapshot>>("QList<Snapshot>");
    QMessageBoxEx::setCustomTextForButton(QMessageBox::Yes, tr("Yes"));
    QMessageBoxEx::setCustomTextForButton(QMessageBox::No, tr("No"));

    // Geometry: 1650 x 900 (the screen's size when it is narrower) less the title bar, centred.
    QScreen* screen = QGuiApplication::primaryScreen();
    QSize size(1650, 900);
    // The width alone decides: a 1440 x 900 screen gives 1440 x 900, while a 1920 x 1080 one keeps
    // 1650 x 900.
    if (screen && screen->geometry().width() < 1650)
        size = screen->geometry().size();
    QStyleOptionTitleBar option;
    option.initFrom(this);
    // setGeometry places the area inside the frame, so the title bar's height comes off first:
    // with a 30-pixel bar, 900 becomes 870.
    size.setHeight(size.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
    if (screen) {
        // Centred in the area that task bars and docks leave free: 1650 x 870 within 1920 x 1040
        // at the origin lands at x 135, y 85.
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry());
        setGeometry(placed);
        qDebug() << "availableGeometry" << placed << screen->availableGeometry();
    }

    QSettings settings;
    if (!settings.value(QStringLiteral("fullscreen"), false).toBool()) {
        const QVariant geometry = settings.value(QStringLiteral("windowGeometry"));
        const QVariant state = settings.value(QStringLiteral("windowState"));
        // Both values or neither: with one missing, as on a first run, the centred placement above
        // stands.
        if (geometry.isValid() && state.isValid()) {
            restoreGeometry(geometry.toByteArray());
            // The 0 is the state's version and must equal the one given to saveState in
            // closeEvent; on a mismatch restoreState changes nothing.
            restoreState(state.toByteArray(), 0);
        }
    }
    const QList<int> mainSizes = settings.value(QStringLiteral("mainSplitter")).value<QList<int>>();
    const QList<int> mediaSizes = settings.value(QStringLiteral("mediaSplitter")).value<QList<int>>();

    QFont productFont(QStringLiteral("Arial"), 16, 75);
    ui->product->setFont(productFont);
    ui->product->setText(Identity::product());

    videoMixer = ui->videoMixer;
    macroWidget = ui->macroWidget;
    chatWidget = ui->chatWidget;
    m_slider = videoMixer->switcherMixerWidget()->switcherSlider();
    m_menuBar = new QMenuBar(this);
    setMenuBar(m_menuBar);
    ui->fullscreen->hide();

    m_updater = new Updater(this);
    // The updater holds its icon by plain pointer, so the one it came with is freed before the
    // pointer is overwritten.
    delete m_updater->icon;
    m_updater->icon = new QPixmap(QStringLiteral(":/resources/appicons/appicon.png"));
    m_updater->feedUrl = UpdateFeed::address(UpdateFeed::configuredHost(), Identity::product(), UpdateFeed::machineDescription());
    m_updater->setPublicKey(UpdateFeed::configuredKey());
    // The tickers of the scenes listen where the preferences say.
    OscListening::apply();

    // A splitter treats the sizes as proportions when they don't add up to its real length: 600
    // and 320 share 1840 pixels as about 1200 and 640. An absent setting reads as an empty list,
    // which selects these defaults.
    ui->mainSplitter->setSizes(mainSizes.isEmpty() ? QList<int>{600, 320} : mainSizes);
    // The browsers' halves share the width evenly until the operator moves them: the M/E
    // browser's three columns need about as much room as the clip browser's list.
    ui->mediaSplitter->setSizes(mediaSizes.isEmpty() ? QList<int>{1000, 1000} : mediaSizes);
    uiThread = QThread::currentThread();
}

WindowManager::~WindowManager()
{
    // Taken back before the form goes, so that the store keeps no notice that outlives this
    // window.
    CredentialStore::setNotice(nullptr);
    delete ui;
    ui = nullptr;
}

void WindowManager::closeEvent(QCloseEvent* event)
{
    // Until closeAccepted is set, a close request only starts the question. maybeSave returns
    // without waiting for the answer, so the event has to be ignored here.
    if (!closeAccepted) {
        event->ignore();
        maybeSave();
        return;
    }
    QSettings settings;
    // A full-screen window leaves the stored pair alone, so the next start gets the last windowed
    // placement. The splitter sizes are stored either way.
    if (!isFullScreen()) {
        settings.setValue(QStringLiteral("windowGeometry"), saveGeometry());
        settings.setValue(QStringLiteral("windowState"), saveState(0));
    }
    settings.setValue(QStringLiteral("mainSplitter"), QVariant::fromValue(ui->mainSplitter->sizes()));
    settings.setValue(QStringLiteral("mediaSplitter"), QVariant::fromValue(ui->mediaSplitter->sizes()));
    settings.sync();
    event->accept();
    // The main window's accepted close ends the program: other top-level widgets (page
    // views, monitor windows, the studio) never keep it running.
    QCoreApplication::quit();
}

// The box is a child of the window, but its lifetime is the caller's choice: maybeSave keeps its
// box for later quits, maybeSaveBeforeReplacing deletes its own after the answer.
QMessageBox* WindowManager::makeSaveQuestion(const QString& title)
{
    ProjectManager* project = ProjectManager::instance();
    const QString file = project ? project->projectFile() : QString();
    auto* box = new QMessageBox(QMessageBox::Warning, title,
                                tr("Do you want to save the changes made to the document %1?\nIf you do not save, your changes will be lost.")
                                    .arg(QFileInfo(file).baseName()),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // A project without a file of its own is saved under a name asked for.
    box->button(QMessageBox::Yes)->setText(QFileInfo(file).suffix() != Identity::projectSuffix() ? tr("Save...") : tr("Save"));
    box->button(QMessageBox::No)->setText(tr("Don't Save"));
    box->button(QMessageBox::Cancel)->setText(tr("Cancel"));
    box->setDefaultButton(QMessageBox::Yes);
    // Escape, or closing the box, counts as Cancel, so dismissing the question never discards
    // work.
    box->setEscapeButton(QMessageBox::Cancel);
    const QFontMetrics metrics(font());
    // One width for all three buttons: the widest label, at least 60, plus 20 for padding. Labels
    // of 48, 72 and 45 pixels give 92; labels all under 60 give 80. "Save..." is measured even
    // when the button reads "Save".
    int width = 60;
    for (const QString& text : {tr("Save..."), tr("Don't Save"), tr("Cancel")})
        width = qMax(width, metrics.horizontalAdvance(text));
    for (QAbstractButton* button : box->buttons())
        button->setFixedWidth(width + 20);
    return box;
}

void WindowManager::maybeSave()
{
    // Nothing changed since the last save: nothing to ask (the close goes on once this event is
    // done with).
    if (!hasUnsavedChanges()) {
        // No is passed because there is nothing to save.
        QMetaObject::invokeMethod(this, [this] { finishClose(QMessageBox::No); }, Qt::QueuedConnection);
        return;
    }
    if (!closeBox) {
        closeBox = makeSaveQuestion(tr("Quit"));
        closeBox->setObjectName(QStringLiteral("closeBox"));
        closeBox->setWindowModality(Qt::WindowModal);
        // Connected only when the box is created, so that each answer reaches finishClose once
        // however often the box is opened.
        connect(closeBox, &QMessageBox::finished, this, &WindowManager::finishClose);
    }
    // open() returns at once and leaves the event loop running, unlike exec(); the answer arrives
    // through the finished signal.
    closeBox->open();
}

bool WindowManager::maybeSaveBeforeReplacing()
{
    // Nothing on screen yet: there is no open project to lose.
    if (!isVisible())
        return true;
    QMessageBox* box = makeSaveQuestion(Identity::product());
    box->setObjectName(QStringLiteral("replaceBox"));
    // Blocks in a nested event loop, since the caller needs the answer as a return value before it
    // replaces the project.
    const int answer = box->exec();
    delete box;
    if (answer == QMessageBox::No)
        return true;
    // The save's own result decides: when it returns false, the open project stays.
    if (answer == QMessageBox::Yes)
        return saveProject(QString());
    return false;
}

void WindowManager::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Window-state changes can arrive before the model is bound, when the action may not exist
    // yet.
    if (modelBound && event->type() == QEvent::WindowStateChange && fullScreenAct) {
        // Without the blocker, setChecked would emit toggled and send a change the window has
        // already made back to the action's receivers.
        const QSignalBlocker block(fullScreenAct);
        fullScreenAct->setChecked(isFullScreen());
    }
}

// Linear search for the strip matching both values; null when there is none, so callers must
// check.
AudioMixerWidget* WindowManager::audioMixerWidget(int layoutType, int index) const
{
    for (AudioMixerWidget* strip : audioMixers)
        if (strip->layoutType() == layoutType && strip->layoutIndex() == index)
            return strip;
    return nullptr;
}

MediaListWidget* WindowManager::mediaListWidget(int layout, int index) const
{
    for (MediaListWidget* list : mediaLists)
        if (list->layoutType() == layout && list->layoutIndex() == index)
            return list;
    return nullptr;
}

// Here the index is the position in the list, not a layoutIndex to match as in mediaListWidget; a
// negative or too large one gives null.
GfxListWidget* WindowManager::gfxListWidget(int index) const
{
    return index >= 0 && index < gfxLists.size() ? gfxLists.at(index) : nullptr;
}

// M/E browsers live in their own list, so the layout type picks which one is searched. A browser
// that doesn't exist counts as 0, the same as an empty one.
int WindowManager::mediaListCount(int layoutType, int layoutIndex) const
{
    if (layoutType == LayoutType::Me) {
        GfxListWidget* list = gfxListWidget(layoutIndex);
        return list ? list->listWidget()->count() : 0;
    }
    MediaListWidget* list = mediaListWidget(layoutType, layoutIndex);
    return list ? list->listWidget()->count() : 0;
}

// Does nothing when the browser doesn't exist. The row is handed on unchecked.
void WindowManager::mediaListSelect(int layoutType, int index, int row)
{
    if (layoutType == LayoutType::Me) {
        if (GfxListWidget* list = gfxListWidget(index))
            list->currentRowChange(row);
    } else if (MediaListWidget* list = mediaListWidget(layoutType, index)) {
        list->currentRowChange(row);
    }
}
