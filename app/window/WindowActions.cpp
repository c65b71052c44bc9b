// The main window's actions and menus, the recent-projects menu and the macro menu.
#include "app/macro/MacroManager.h"
#include "app/macro/MacroWidget.h"
#include "app/window/WindowManager.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

// Both texts go through tr() at run time, in this class's translation context; one without a
// translation is shown as passed. The window is the parent and deletes the action. Neither a menu
// nor a slot is attached here: callers connect it, and addMenus() places it.
QAction* WindowManager::makeAction(const char* text, const char* statusTip)
{
    auto* action = new QAction(tr(text), this);
    if (statusTip)
        action->setStatusTip(tr(statusTip));
    return action;
}

// Runs before addMenus(), which inserts the actions made here. The buttons in ui and macroWidget
// must exist already, as they are the targets or sources of connections below.
void WindowManager::addActions()
{
    preferencesAct = makeAction("Preferences...", "Preferences");
    // On macOS this role moves the action into the application menu; on other platforms it stays
    // where addMenus() puts it.
    preferencesAct->setMenuRole(QAction::ApplicationSpecificRole);
    connect(preferencesAct, &QAction::triggered, this, &WindowManager::showPreferences);
    updateAct = makeAction("Checking for Updates...", "Checking for Updates");
    updateAct->setMenuRole(QAction::ApplicationSpecificRole);
    connect(updateAct, &QAction::triggered, this, &WindowManager::updateCheck);
    newAct = makeAction("New...", "Create a new project");
    newAct->setShortcuts(QKeySequence::New);
    connect(newAct, &QAction::triggered, this, &WindowManager::newProject);
    openAct = makeAction("Open...", "Open project");
    openAct->setShortcuts(QKeySequence::Open);
    connect(openAct, &QAction::triggered, this, qOverload<>(&WindowManager::openProject));
    // A fixed pool of hidden actions, made once. updateRecentFiles() later changes just their
    // text, data and visibility, so menu and connections never need rebuilding when the list
    // changes.
    for (int i = 0; i < MaxRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &WindowManager::openRecentFile);
        m_recentFileActs.append(action);
    }
    m_clearRecentAct = makeAction("Clear Menu", nullptr);
    connect(m_clearRecentAct, &QAction::triggered, this, &WindowManager::openRecentClear);
    saveAct = makeAction("Save", "Save project");
    saveAct->setShortcuts(QKeySequence::Save);
    connect(saveAct, &QAction::triggered, this, qOverload<>(&WindowManager::saveProject));
    saveAsAct = makeAction("Save As...", "Save project As");
    saveAsAct->setShortcuts(QKeySequence::SaveAs);
    connect(saveAsAct, &QAction::triggered, this, &WindowManager::saveProjectAs);
    exitAct = makeAction("Exit", "Exit Application");
    exitAct->setShortcuts(QKeySequence::Close);
    // Exit goes through close() like the window's own close button, so both meet the same close
    // handling.
    connect(exitAct, &QAction::triggered, this, &QWidget::close);
    // The same kind of pool for macros, filled by updateMacroFiles(). A macro beyond MaxMacros
    // gets no menu entry.
    for (int i = 0; i < MaxMacros; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, macroWidget, &MacroWidget::activated);
        m_macroActs.append(action);
    }
    macroSettingsAct = makeAction("Macro Settings", "Macro Settings");
    connect(macroSettingsAct, &QAction::triggered, this, qOverload<>(&WindowManager::showMacro));

    // Ties a menu action and a button together in both directions. Choosing the action checks the
    // button; its toggled() then sets the action, which already has that state, so nothing more is
    // sent. A button changed by a click or by the model updates the action's mark through
    // toggled() without emitting triggered(), so the two cannot chase each other.
    const auto pair = [this](const char* text, QPushButton* button) {
        QAction* action = makeAction(text, text);
        action->setCheckable(true);
        connect(action, &QAction::triggered, button, &QPushButton::setChecked);
        connect(button, &QPushButton::toggled, action, &QAction::setChecked);
        return action;
    };
    streamingAct = pair("Streaming", ui->streaming);
    recordingAct = pair("Recording", ui->recording);
    isoCorderAct = pair("DOR Adadoz", ui->isoCorder);
    playoutAct = pair("Playout", ui->playout);
    grabAct = makeAction("Grab", "Grab");
    // Grab has no on/off state, so it presses the button instead of setting it; whatever is bound
    // to the button's clicked() follows from the menu too.
    connect(grabAct, &QAction::triggered, ui->grab, [this] { ui->grab->animateClick(); });

    // These actions share one slot, and the connection passes nothing that names the output. The
    // small configuration buttons are connected to the same slot in initModelBinding().
    const auto settingsAction = [this](const char* text) {
        QAction* action = makeAction(text, text);
        connect(action, &QAction::triggered, this, &WindowManager::outputSettings);
        return action;
    };
    streamingSettingsAct = settingsAction("Streaming Settings...");
    recordingSettingsAct = settingsAction("Recording Settings...");
    isoCorderSettingsAct = settingsAction("DOR Adadoz Settings...");
    playoutSettingsAct = settingsAction("Playout Settings...");
    grabSettingsAct = settingsAction("Grab Settings...");
    outputDelayAct = makeAction("Output Delay", "Output Delay");
    outputDelaySettingsAct = settingsAction("Output Delay Settings...");

    // The starting mark calls no slot, because setChecked() does not emit triggered(). It
    // therefore has to agree with what the window shows at the start: Show Macro begins unchecked,
    // and initModelBinding() hides the macro widget. An action made with visible false is still
    // added to its menu but not shown there.
    const auto checkable = [this](const char* text, bool checked, bool visible) {
        QAction* action = makeAction(text, text);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setVisible(visible);
        return action;
    };
    fullScreenAct = checkable("FullScreen", false, true);
    connect(fullScreenAct, &QAction::triggered, this, &WindowManager::fullScreen);
    showMacroAct = checkable("Show Macro", false, true);
    connect(showMacroAct, &QAction::triggered, this, qOverload<bool>(&WindowManager::showMacro));
    showChatAct = checkable("Show Chat", false, false);
    connect(showChatAct, &QAction::triggered, this, qOverload<bool>(&WindowManager::showChat));
    showSwitcherAct = checkable("Show Switcher", true, true);
    connect(showSwitcherAct, &QAction::triggered, this, &WindowManager::showSwitcher);
    showMediaBrowserAct = checkable("Show MediaBrowser", true, true);
    connect(showMediaBrowserAct, &QAction::triggered, this, &WindowManager::showMediaBrowser);
    liveModeAct = checkable("Live Mode", false, false);
    connect(liveModeAct, &QAction::triggered, this, &WindowManager::liveMode);
    restoreGuiAct = makeAction("Restore UI", "Restore UI");
    connect(restoreGuiAct, &QAction::triggered, this, &WindowManager::restoreGui);

    m_safeAreaGroup = new QActionGroup(this);
    m_safeAreaGroup->setExclusive(true);
    int data = 0;
    // The data counts 0, 1, 2 in list order and is what showSafeArea() stores in the settings.
    // Reordering the texts would give a stored choice another meaning; a new one belongs at the
    // end, with the upper bound below raised.
    for (const char* text : {"None", "SMPTE / EBU", "90% / 80%"}) {
        QAction* action = m_safeAreaGroup->addAction(tr(text));
        action->setCheckable(true);
        action->setData(data++);
    }
    connect(m_safeAreaGroup, &QActionGroup::triggered, this, &WindowManager::showSafeArea);
    // Clamped because the value is used as an index into the three actions: a stored 7 becomes 2,
    // a -1 becomes 0, and text that is no number reads as 0.
    const int stored = qBound(0, QSettings().value(QStringLiteral("tq.safearea.type"), 0).toInt(), 2);
    QAction* initial = m_safeAreaGroup->actions().at(stored);
    initial->setChecked(true);
    // Called directly, since checking an action from code does not emit the group's triggered().
    // Without it safeAreaType would not take the stored choice.
    showSafeArea(initial);

    aboutAct = makeAction("About", "About");
    aboutAct->setMenuRole(QAction::AboutRole);
    connect(aboutAct, &QAction::triggered, this, &WindowManager::about);
    manualAct = makeAction("Manual", "Manual");
    connect(manualAct, &QAction::triggered, this, &WindowManager::manual);
    visitAct = makeAction("Visit Website", "Visit Website");
    connect(visitAct, &QAction::triggered, this, &WindowManager::visit);
}

// Puts the actions of addActions() into the menus, once. The object names are not translated, so a
// menu can be found by name in any language, unlike by its title.
void WindowManager::addMenus()
{
    QMenu* file = m_menuBar->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(newAct);
    file->addAction(openAct);
    m_recentMenu = file->addMenu(tr("Open Recent"));
    m_recentMenu->setObjectName(QStringLiteral("menuRecent"));
    // The whole pool goes in, hidden entries included; position in the menu equals index in the
    // pool, so the newest project comes first.
    for (QAction* action : qAsConst(m_recentFileActs))
        m_recentMenu->addAction(action);
    m_recentSeparator = m_recentMenu->addSeparator();
    m_recentMenu->addAction(m_clearRecentAct);
    file->addSeparator();
    file->addAction(saveAct);
    file->addAction(saveAsAct);
    file->addSeparator();
    file->addAction(exitAct);
    file->addSeparator();
    file->addAction(preferencesAct);
    // Fills the pool from the stored list. It comes after the separator and the Clear Menu action
    // are in place, since it sets both according to whether there is anything to show.
    updateRecentFiles();

    QMenu* macro = m_menuBar->addMenu(tr("Macro"));
    macro->setObjectName(QStringLiteral("menuMacro"));
    m_macroMenu = macro->addMenu(tr("Macro List"));
    for (QAction* action : qAsConst(m_macroActs))
        m_macroMenu->addAction(action);
    macro->addSeparator();
    macro->addAction(macroSettingsAct);

    QMenu* output = m_menuBar->addMenu(tr("Output"));
    output->setObjectName(QStringLiteral("menuOutput"));
    QMenu* outputSettingsMenu = output->addMenu(tr("Output Settings"));
    for (QAction* action : {streamingSettingsAct, recordingSettingsAct, isoCorderSettingsAct, playoutSettingsAct, grabSettingsAct})
        outputSettingsMenu->addAction(action);
    output->addSeparator();
    // These are the same action objects that are paired with the buttons, so their marks follow
    // the outputs without further work here.
    for (QAction* action : {streamingAct, recordingAct, isoCorderAct, playoutAct, grabAct})
        output->addAction(action);

    QMenu* view = m_menuBar->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addAction(fullScreenAct);
    view->addSeparator();
    for (QAction* action : {showMacroAct, showChatAct, showSwitcherAct, showMediaBrowserAct, liveModeAct})
        view->addAction(action);
    view->addSeparator();
    QMenu* safeArea = view->addMenu(tr("Safe Area"));
    // Exclusiveness comes from the action group, not from the menu, so the actions can be added as
    // they are.
    safeArea->addActions(m_safeAreaGroup->actions());
    view->addSeparator();
    view->addAction(restoreGuiAct);

    QMenu* help = m_menuBar->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(aboutAct);
    help->addSeparator();
    help->addAction(updateAct);
    help->addSeparator();
    help->addAction(manualAct);
    help->addAction(visitAct);
}

// Moves a project to the top of the stored list and refreshes the menu. With a, b, c stored, b
// deleted from disk and c passed, the list becomes a, c, then a, then c, a. A path without a
// suffix, an empty one included, leaves everything as it was.
void WindowManager::setCurrentProjectFile(const QString& path)
{
    if (QFileInfo(path).suffix().isEmpty())
        return;
    QSettings settings;
    QStringList files = settings.value(QStringLiteral("recentProjectFiles")).toStringList();
    for (auto it = files.begin(); it != files.end();) {
        const QFileInfo info(*it);
        // erase() returns the entry after the removed one, so the iterator steps forward only when
        // an entry is kept; stepping in both cases would skip one. A folder of that name counts as
        // gone too.
        it = info.exists() && info.isFile() ? it + 1 : files.erase(it);
    }
    // Removed before it is put in front, so a reopened project moves up instead of appearing
    // twice. Paths are compared as text.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    settings.setValue(QStringLiteral("recentProjectFiles"), files);
    // Writes the list out now instead of leaving it to a later turn of the event loop.
    settings.sync();
    updateRecentFiles();
}

// Shows the stored list without changing it. A file that is missing now, say on a drive not
// connected, is left out of the menu but can return at a later refresh, unless
// setCurrentProjectFile() has dropped it meanwhile.
void WindowManager::updateRecentFiles()
{
    // Before addActions() the pool is empty, and indexing it below would be out of range.
    if (m_recentFileActs.isEmpty())
        return;
    QStringList files;
    for (const QString& file : QSettings().value(QStringLiteral("recentProjectFiles")).toStringList()) {
        const QFileInfo info(file);
        if (info.exists() && info.isFile())
            files.append(file);
    }
    // With three stored paths and one missing, shown is 2: actions 0 and 1 are filled and the rest
    // hidden.
    const int shown = qMin(files.size(), int(MaxRecentFiles));
    for (int i = 0; i < MaxRecentFiles; ++i) {
        QAction* action = m_recentFileActs.at(i);
        if (i < shown) {
            // The menu shows the bare file name, while the full path travels in the data, so two
            // projects of the same name in different folders stay distinct.
            action->setText(QFileInfo(files.at(i)).fileName());
            action->setData(files.at(i));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    // The separator exists only once addMenus() has run.
    if (m_recentSeparator)
        m_recentSeparator->setVisible(shown > 0);
    m_clearRecentAct->setEnabled(shown > 0);
}

// Refills the macro pool in the manager's order. hotkeys is keyed by macro id, not by name or
// position.
void WindowManager::updateMacroFiles(const QMap<QString, QKeySequence>& hotkeys)
{
    MacroManager* manager = MacroManager::instance();
    if (!manager || m_macroActs.isEmpty())
        return;
    // All are hidden first, so a shorter list leaves no old entries: after five macros and now
    // three, actions 3 and 4 stay hidden.
    for (QAction* action : qAsConst(m_macroActs))
        action->setVisible(false);
    const QList<MacroData*>& macros = manager->macros();
    const int shown = qMin(macros.size(), int(MaxMacros));
    for (int i = 0; i < shown; ++i) {
        QAction* action = m_macroActs.at(i);
        // A macro without a hotkey gets an empty sequence. That is needed because the action may
        // still carry the shortcut of the macro it stood for before.
        action->setShortcut(hotkeys.value(macros.at(i)->id, QKeySequence()));
        action->setText(macros.at(i)->name);
        action->setData(macros.at(i)->id);
        action->setVisible(true);
    }
}
