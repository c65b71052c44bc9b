// The main window's item operations for project loading, its labels, look-ups by slot, the
// View and Help slots and the end of the close question.
#include "app/config/ConfigDialog.h"
#include "app/contents/ChatWidget.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/macro/MacroWidget.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaSlider.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/OutputSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/common/About.h"
#include "app/common/Identity.h"
#include "app/shell/Restart.h"
#include "app/window/UnstoredSecretsQuestion.h"
#include "app/shell/PreferencesDialog.h"
#include "app/studio/KinetStudio.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/mix/GfxTransition.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <cmath>

// Adds up the media and graphics lists, the video mixer and the transition list. What loadItems()
// loads beyond these, such as preferences, macros and output presets, is not counted.
int WindowManager::itemCount() const
{
    int count = 0;
    for (MediaListWidget* list : mediaLists)
        count += list->itemCount();
    for (GfxListWidget* list : gfxLists)
        count += list->itemCount();
    count += videoMixer->itemCount();
    if (transitionList)
        count += transitionList->itemCount();
    return count;
}

// Loads the parts in a fixed order. The tested members are created in initModelBinding() and may
// still be null before it; videoMixer and macroWidget are used untested and must exist.
void WindowManager::loadItems()
{
    for (MediaListWidget* list : qAsConst(mediaLists))
        list->loadItems();
    for (GfxListWidget* list : qAsConst(gfxLists))
        list->loadItems();
    videoMixer->loadItems();
    if (transitionList)
        transitionList->loadItems();
    if (preferencesDialog)
        preferencesDialog->loadItems();
    macroWidget->loadItems();
    if (streamingSetup)
        streamingSetup->reloadPresets();
    if (recordingSetup)
        recordingSetup->reloadPresets();
    if (isoCorderSetup)
        isoCorderSetup->reloadPresets();
    if (m_outputSetup)
        m_outputSetup->reloadPresets();
    if (imageSetup)
        imageSetup->reloadPresets();
}

// Empties the contents but keeps the widgets, so loadItems() can fill the same lists again for the
// next project. The audio strips hold no items and are reset to their values instead.
void WindowManager::clearItems()
{
    videoMixer->clearItems();
    if (transitionList)
        transitionList->clearItems();
    if (preferencesDialog)
        preferencesDialog->clearItems();
    macroWidget->clearItems();
    for (MediaListWidget* list : qAsConst(mediaLists))
        list->clearItems();
    for (GfxListWidget* list : qAsConst(gfxLists))
        list->clearItems();
    for (AudioMixerWidget* strip : qAsConst(audioMixers))
        strip->valueReset();
}

// Writes size, rate and scan type in one label, for example 1920x1080 59.94i, or 1280x720 50p.
void WindowManager::updateProjectInfo()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    const ProjectModel::VideoOutput* video = project->projectPreset()->videoOutput();
    double rate = video->frameRate;
    // Only a fractional rate is rounded to two places: 60000/1001 is 59.94005..., times 100 and
    // rounded 5994, so 59.94. A whole rate is left alone, and the 'g' format prints it without
    // decimals, 25 as 25.
    if (std::floor(rate) != rate)
        rate = std::round(rate * 100.0) / 100.0;
    ui->project->setText(QStringLiteral("%1x%2 %3%4")
                             .arg(video->width)
                             .arg(video->height)
                             .arg(QString::number(rate, 'g', 6))
                             .arg(video->interlaced ? QStringLiteral("i") : QStringLiteral("p")));
}

// Takes the system's short time format and cuts the seconds out. The pattern removes one separator
// along with them, so HH.mm.ss gives HH.mm. Letters and quotes do not count as separators: mmss
// would otherwise lose an m. A format without seconds comes back unchanged.
QString WindowManager::clockFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // "HH:mm:ss" gives "HH:mm", "h:mm:ss AP" gives "h:mm AP".
    format.remove(QRegularExpression(QStringLiteral("[^\\w']?s+")));
    return format;
}

// Keeps the pointer without owning it, so the clock has to live as long as it is set here. Null
// returns to the system clock.
void WindowManager::setWallClock(const MonotonicClock* clock)
{
    wallClock = clock;
    if (modelBound)
        currenTime();
}

// Shows the time and plans its own next call. Starting the running timer again replaces the
// earlier plan, so the extra calls from clockTimer do no more than refresh it.
void WindowManager::currenTime()
{
    const QTime now = (wallClock ? wallClock : &MonotonicClock::system())->timeOfDay();
    ui->currentTime->setText(QLocale::system().toString(now, clockFormat()));
    // The next change of the shown text is the next full minute (a little after it, so that a
    // timer firing a few milliseconds early does not read the old minute).
    const int intoMinute = now.second() * 1000 + now.msec();
    // At 14:05:20.500 intoMinute is 20500, so the timer runs 39520 ms and fires at about
    // 14:06:00.020. The result lies between 21 and 60020 ms and is never zero, which would make
    // the timer fire in a tight loop.
    minuteTimer.start(60000 - intoMinute + 20);
}

// True only while the configuration dialog is on screen for exactly this slot; a hidden dialog
// still remembers its last slot, hence the test for visibility.
bool WindowManager::containConfig(int layout, int index) const
{
    return configDialog && configDialog->isVisible() && configDialog->layoutType() == layout &&
           configDialog->layoutIndex() == index;
}

// Brings a slot's page to the front. The tab is searched by title because the fixed pages before
// the lists shift the positions, so index alone does not give the tab. Layout types not named
// here, or a title that is not found, leave the tabs as they are.
void WindowManager::mediaTabSelect(int layoutType, int index)
{
    QTabWidget* tabs = nullptr;
    if (layoutType == LayoutType::Clip || layoutType == LayoutType::Still)
        tabs = ui->media1Tab;
    else if (layoutType == LayoutType::Me)
        tabs = ui->media2Tab;
    if (!tabs)
        return;
    const QString title = ModelManager::DisplayLayoutNameTr(layoutType, index, true, true);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) {
            tabs->setCurrentIndex(i);
            return;
        }
}

// Returns null when neither kind of list exists for the slot. The Me type is looked up separately
// because its lists are kept in gfxLists.
RangeSlider* WindowManager::mediaPositionSlider(int layout, int index) const
{
    if (MediaListWidget* list = mediaListWidget(layout, index))
        return list->mediaSlider()->slider();
    if (layout == LayoutType::Me)
        if (GfxListWidget* list = gfxListWidget(index))
            return list->mediaSlider()->slider();
    return nullptr;
}

// Finds the list on the front page of the tab area held in currentTabWidget. Pages without a list,
// such as PTZ or the audio mixer, give null, so callers have to be ready for that.
IMediaPlay* WindowManager::currentListWiget() const
{
    if (!currentTabWidget)
        return nullptr;
    QWidget* page = currentTabWidget->currentWidget();
    if (!page)
        return nullptr;
    if (currentTabWidget == ui->media1Tab)
        return page->findChild<MediaListWidget*>();
    if (currentTabWidget == ui->media2Tab)
        return page->findChild<GfxListWidget*>();
    return nullptr;
}

void WindowManager::showConfig(int layout, int index, int page)
{
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(layout, index) : nullptr;
    if (!configDialog)
        return;
    configDialog->setLayoutType(layout, index, page);
    // Blocks until the dialog is closed. What follows runs however it was closed, since the result
    // is not read.
    configDialog->exec();
    if (group && group->media() && media) {
        // The setting held for this source is removed first, then the group's present one is
        // saved. A slot without media has no source path to go by, so it is left out.
        media->removeEffectSetting(layout, index, SourcePath::of(*group->mediaPreset()));
        group->saveEffectSetting();
    }
}

void WindowManager::grab(QList<Snapshot> snapshots)
{
    if (KinetEngine* engine = KinetEngine::instance())
        engine->snapshots(snapshots);
}

// The menu action passes the wanted state in on; the tool button's argument is not used, and the
// window's present state is reversed instead.
void WindowManager::fullScreen(bool on)
{
    bool full = on;
    if (sender() == ui->fullscreen)
        full = !isFullScreen();
    // Deferred until the slot has returned to the event loop. The state is worked out beforehand
    // because sender() is valid only during the slot itself. With this as context, the call is
    // dropped if the window is gone by then.
    QTimer::singleShot(0, this, [this, full] { full ? showFullScreen() : showNormal(); });
}

void WindowManager::showMacro(bool on)
{
    macroWidget->setVisible(on);
    if (showMacroAct) {
        // The mark is set here as well because the call may come from elsewhere than the action,
        // for example from Macro Settings. Blocked signals keep that from being announced as a new
        // change.
        const QSignalBlocker block(showMacroAct);
        showMacroAct->setChecked(on);
    }
}

void WindowManager::showMacro()
{
    showMacro(true);
}

// Works as showMacro(bool) does: the widget first, then the menu mark with its signals blocked.
void WindowManager::showChat(bool on)
{
    chatWidget->setVisible(on);
    if (showChatAct) {
        const QSignalBlocker block(showChatAct);
        showChatAct->setChecked(on);
    }
}

void WindowManager::showChat()
{
    showChat(true);
}

void WindowManager::showSwitcher(bool on)
{
    ui->switcherContainer->setVisible(on);
}

void WindowManager::showMediaBrowser(bool on)
{
    ui->mediaBrowserContainer->setVisible(on);
}

// Called by the action group and once by addActions() at the start. The action's data, 0 to 2,
// becomes safeAreaType and is written out at once, so the next start finds it.
void WindowManager::showSafeArea(QAction* action)
{
    qDebug() << "WindowManager::showSafeArea";
    if (!action)
        return;
    safeAreaType = action->data().toInt();
    QSettings settings;
    settings.setValue(QStringLiteral("tq.safearea.type"), safeAreaType);
    settings.sync();
}

void WindowManager::restoreGui()
{
    // QSplitter treats sizes that do not add up to its length as proportions: 600 and 320 in a
    // splitter 1840 long give about 1200 and 640.
    ui->mainSplitter->setSizes({600, 320});
    // Equal halves: weights as small as {5, 5} would be outweighed by a tab's minimum width.
    const int width = qMax(ui->mediaSplitter->width(), 10);
    // Subtracting instead of halving twice keeps an odd pixel: 801 gives 400 and 401.
    ui->mediaSplitter->setSizes({width / 2, width - width / 2});
    if (m_renderer)
        m_renderer->restoreGui();
}

void WindowManager::liveMode(bool on)
{
    KinetEngine* engine = KinetEngine::instance();
    // The conditions below hold only for a call through a signal, such as the menu action. A
    // direct call has no sender and switches the mode without opening a scene.
    if (sender() && on) {
        GfxTransition* bus = engine ? engine->transition(0) : nullptr;
        Media* program = bus ? bus->programMedia() : nullptr;
        // Needs media on the program bus of transition 0 with a preset and a media kind of 512;
        // otherwise the slot returns before studioMode or the pages are touched.
        if (!program || !program->mediaPreset() || program->mediaPreset()->mediaInfo()->kind != 512)
            return;
        ProjectManager* project = ProjectManager::instance();
        KinetStudio* studio = project ? project->studio() : nullptr;
        // Runs each time live mode is entered this way. The unique connection keeps one saved
        // scene from calling gfxKinetSave() several times after several entries; it works because
        // the target is a member function and not a lambda.
        if (studio && !gfxLists.isEmpty())
            connect(studio, &KinetStudio::sceneSaved, gfxLists.first(), &GfxListWidget::gfxKinetSave, Qt::UniqueConnection);
        if (studio)
            studio->openScene(nullptr, QUrl::fromLocalFile(program->mediaPreset()->mediaInfo()->url));
    }
    if (engine)
        engine->studioMode = on;
    // The switcher and live mode exclude each other: on hides the switcher and shows page 1 of
    // renderMode, off brings back both the switcher and page 0.
    ui->switcherContainer->setVisible(!on);
    ui->renderMode->setCurrentIndex(on ? 1 : 0);
    if (liveModeAct) {
        const QSignalBlocker block(liveModeAct);
        liveModeAct->setChecked(on);
    }
}

// The address itself goes through tr(), so a translation can lead to a page in its own language;
// visit() does the same.
void WindowManager::manual()
{
    QDesktopServices::openUrl(QUrl(tr("https://www.brellin.example/support")));
}

void WindowManager::visit()
{
    QDesktopServices::openUrl(QUrl(tr("https://www.brellin.example")));
}

// Hands the widget to the list before turning to page 1 of the switcher container, so the page
// appears with its selection made. hideTransitionList() turns back to page 0.
void WindowManager::showTransitionList(TransitionWidget* widget, bool flag)
{
    if (transitionList)
        transitionList->seCurrentItem(widget, flag);
    ui->switcherContainer->setCurrentIndex(1);
}

void WindowManager::hideTransitionList()
{
    ui->switcherContainer->setCurrentIndex(0);
}

void WindowManager::about()
{
    About box(nullptr);
    box.setProdect(Identity::product());
    box.exec();
}

void WindowManager::showPreferences()
{
    if (!preferencesDialog)
        return;
    preferencesDialog->open();
    // Copies the stored preference into the project as 1 or 0; a setting never written counts as
    // on.
    if (ProjectManager* project = ProjectManager::instance())
        project->projectPreset()->processing()->enableEffect =
            QSettings().value(QStringLiteral("enableEffect"), true).toBool() ? 1 : 0;
}

// Carries out the answer to the save question, from the operator or from quitFromSystem(). Yes
// saves first and goes on only if that worked, No goes on directly, and anything else keeps the
// program running. Going on means quitNow() at once for the system, or the question about unstored
// secrets otherwise.
void WindowManager::finishClose(int answer)
{
    if (answer == QMessageBox::Yes) {
        if (!saveProject(QString())) {
            // The save failed and the operator is told why: once that is read, the question
            // comes again (answered No, the program ends without saving).
            if (saveFailedBox)
                connect(saveFailedBox, &QMessageBox::finished, this, &WindowManager::maybeSave);
            return;
        }
    } else if (answer != QMessageBox::No) {
        // Cancel: the program stays, and so does the project (a restart asked for is off).
        Restart::cancel();
        return;
    }
    // Asked by the system, the program ends at once (the store gets its few seconds at the end).
    if (systemQuit) {
        quitNow();
        return;
    }
    // Made once and used again for later quits. That also keeps the connection single, so one
    // decision is not handled twice.
    if (!secretsQuestion) {
        secretsQuestion = new UnstoredSecretsQuestion(this);
        connect(secretsQuestion, &UnstoredSecretsQuestion::decided, this, [this](bool quit) {
            if (quit) {
                quitNow();
            } else {
                // Cancel: the program stays, as at the save question's.
                Restart::cancel();
            }
        });
    }
    // decided() can come during this very call when nothing waits for the store, so quitNow() may
    // have run before ask() returns. The connection has to be made first, and nothing should
    // follow here.
    secretsQuestion->ask();
}

// The common end of an accepted quit: hides the studio window, stops the engine's output, then
// closes the window. closeAccepted is set before close() and also tells quitFromSystem() that
// finishClose() got this far.
void WindowManager::quitNow()
{
    closeAccepted = true;
    ProjectManager* project = ProjectManager::instance();
    if (project && project->studio() && project->studio()->isVisible())
        project->studio()->hide();
    if (KinetEngine* engine = KinetEngine::instance())
        engine->stopOutput();
    close();
}

// Ends the program without asking anything. A project that has its own file with the project
// suffix and is no demo is saved first; any other ends unsaved.
void WindowManager::quitFromSystem()
{
    ProjectManager* project = ProjectManager::instance();
    const bool hasFile = project && QFileInfo(project->projectFile()).suffix() == Identity::projectSuffix() &&
                         !project->isDemoProject();
    // Questions still open are taken away first, so a late answer cannot start a second quit or
    // cancel this one.
    if (closeBox && closeBox->isVisible())
        closeBox->hide();
    if (secretsQuestion)
        secretsQuestion->stop();
    // Set before finishClose(), which would otherwise open the question about unstored secrets and
    // wait for an operator.
    systemQuit = true;
    finishClose(hasFile ? QMessageBox::Yes : QMessageBox::No);
    // The answer passed was Yes or No, so the flag can still be false here only after a save that
    // failed.
    if (!closeAccepted) {
        // The save failed (logged): the old file is whole; end anyway, as the system asked.
        // No message stays open, as none would be read and it would keep the program running.
        if (saveFailedBox) {
            // finishClose() connected this box's finished() to maybeSave(). Closing it while still
            // connected would bring the save question back in the middle of the quit.
            disconnect(saveFailedBox, nullptr, this, nullptr);
            saveFailedBox->close();
        }
        closeAccepted = true;
        close();
    }
}
