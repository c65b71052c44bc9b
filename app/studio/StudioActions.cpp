// The studio window's actions, tool bars, zoom box, menus and recent files, the panel collapse
// toggles and the small window commands.
#include "app/studio/KinetStudio.h"

#include "app/common/About.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/studio/dialogs/Preferences.h"
#include "app/studio/dialogs/ProjectSelect.h"
#include "app/studio/dialogs/TrackingDialog.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/strips/StatusBarWidget.h"
#include "app/studio/strips/ToolsWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "libcommon/module/LibCommon.h"
#include "libeffect/core/LibEffect.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libupdater/check/Updater.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The position in this table is the blend mode's number: addActions stores it as the action's
// data, and separatorAfter tests the same numbers. A name inserted in the middle would shift both,
// so table, separators and the count of 26 change together.
const char* const KinetStudio::m_blendModeNames[26] = {
    "Normal",     "Darken",      "Multiply",  "ColorBurn",  "LinearBurn", "DarkerColor", "Add",
    "Lighten",    "Screen",      "ColorDodge", "LinearDodge", "LighterColor", "Overlay",   "SoftLight",
    "HardLight",  "LinearLight", "VividLight", "PinLight",   "HardMix",    "Difference", "Exclusion",
    "Negation",   "Subtract",    "Divide",    "Hue",        "Saturation"};

namespace {
// updateRecentFiles reads and setCurrentFile writes the list under this one key; another key would
// leave the saved list behind.
const QString kRecentFilesKey = QStringLiteral("recentFileList");

// The blend modes after which the menu has a separator.
bool separatorAfter(int mode)
{
    // The numbers index m_blendModeNames and close its groups: Normal alone, Darken to DarkerColor
    // (1 to 5), Add to LighterColor (6 to 11), Overlay to HardMix (12 to 18), Difference to Divide
    // (19 to 23), then Hue and Saturation.
    return mode == 0 || mode == 5 || mode == 11 || mode == 18 || mode == 23;
}

// The first picture serves the unchecked state and the second the checked one, so a checkable
// action swaps pictures by itself when it is toggled.
QIcon twoStateIcon(const char* off, const char* on)
{
    QIcon icon(QString::fromLatin1(off));
    icon.addFile(QString::fromLatin1(on), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// Fills holder with one new tool bar. The layout installs itself on holder, and a widget takes
// only one layout, so this is called once for each holder, and holder must not have a layout yet.
QToolBar* toolBarIn(QWidget* holder, Qt::Orientation orientation, int iconSize)
{
    auto* bar = new QToolBar(holder);
    bar->setOrientation(orientation);
    bar->setIconSize(QSize(iconSize, iconSize));
    // The casts give both branches of the conditional the same type.
    auto* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(holder))
                                               : static_cast<QBoxLayout*>(new QHBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    return bar;
}
// A collapsed panel of a two-sided splitter shown again at the size it had (as far as the
// splitter holds it), the other side taking the rest: given in proportions, the panel would
// come back smaller at every show.
void showPanel(QSplitter* splitter, int panel, int size)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The two sizes add up to the present total, so the splitter has no need to rescale them. With
    // a total of 800 and a saved size of 300, panel 1 gives {500, 300}; a saved size of 900 is cut
    // to 800 and gives {0, 800}.
    const int shown = std::clamp(size, 0, total);
    splitter->setSizes(panel == 0 ? QList<int>{shown, total - shown} : QList<int>{total - shown, shown});
}

} // namespace

// The slot comes as a SLOT() string, so a misspelt name still compiles and shows only as a warning
// at run time. Without a slot the caller makes the connection itself. The window owns the action.
QAction* KinetStudio::makeAction(const QString& text, const QString& tip, const char* slot)
{
    auto* action = new QAction(text, this);
    if (!tip.isEmpty())
        action->setStatusTip(tip);
    if (slot)
        connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

// Makes the actions once and wires them to the window, canvas, timeline, view manager and panels.
// It has to run after the form is set up, whose widgets it connects to, and before addMenus, which
// puts these same actions into the menus.
void KinetStudio::addActions()
{
    GraphicsView* canvas = m_ui->graphicsView;
    TimeLine* timeline = m_ui->timeline;
    ViewManager* view = ViewManager::instance();

    // File.
    actionNew = makeAction(tr("New"), tr("Create a new scene"), SLOT(projectSelect()));
    actionNew->setShortcut(QKeySequence::New);
    actionOpen = makeAction(tr("Open"), tr("Open scene"));
    actionOpen->setShortcut(QKeySequence::Open);
    // Open passes an empty URL, where openRecentFile passes the address of a known file.
    connect(actionOpen, &QAction::triggered, this, [this] { openScene(QUrl()); });
    // The loop variable is a reference to the array's pointer, so each new action lands in
    // recentFileActions. The actions stay hidden until updateRecentFiles gives them a text and a
    // path.
    for (QAction*& recent : recentFileActions) {
        recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &KinetStudio::openRecentFile);
    }
    actionSave = makeAction(tr("Save"), tr("Save scene"), SLOT(saveScene()));
    actionSave->setShortcut(QKeySequence::Save);
    actionSaveAs = makeAction(tr("Save As"), tr("Save scene As"), SLOT(saveSceneAs()));
    // Plain X11 sessions have no platform key for Save As.
    const QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    actionSaveAs->setShortcuts(saveAsKeys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}
                                                    : saveAsKeys);
    actionExportClip = makeAction(tr("Export Clip"), tr("Export Clip"), SLOT(exportClip()));
    actionExportImage = makeAction(tr("Export Image"), tr("Export Image"), SLOT(exportImage()));
    actionExit = makeAction(tr("Exit"), tr("Exit Application"), SLOT(exitApp()));
    actionExit->setShortcut(QKeySequence::Close);
    actionAbout = makeAction(tr("About"), tr("About"), SLOT(showAbout()));
    actionPreferences = makeAction(tr("Preferences"), tr("Preferences"), SLOT(showPreferences()));
    // On macOS this role moves the entry from the menu it was added to into the application menu;
    // elsewhere it has no effect.
    actionPreferences->setMenuRole(QAction::ApplicationSpecificRole);
    actionCheckUpdates = makeAction(tr("Checking for Updates..."), tr("Checking for Updates"), SLOT(updateCheck()));
    actionCheckUpdates->setMenuRole(QAction::ApplicationSpecificRole);

    // Edit.
    actionUndo = makeAction(tr("Undo"), tr("Undo"), SLOT(cmdUndo()));
    actionUndo->setShortcut(QKeySequence::Undo);
    actionRedo = makeAction(tr("Redo"), tr("Redo"), SLOT(cmdRedo()));
    actionRedo->setShortcut(QKeySequence::Redo);
    actionCut = makeAction(tr("Cut"), tr("Cut Selected Object"), SLOT(editCut()));
    actionCut->setShortcut(QKeySequence::Cut);
    actionCopy = makeAction(tr("Copy"), tr("Copy Selected Object"), SLOT(editCopy()));
    actionCopy->setShortcut(QKeySequence::Copy);
    actionPaste = makeAction(tr("Paste"), tr("Paste Object From Clipboard"), SLOT(editPaste()));
    actionPaste->setShortcut(QKeySequence::Paste);
    actionDelete = makeAction(tr("Delete"), tr("Delete Selected Object"), SLOT(editDelete()));
    // setShortcuts replaces the whole list, so both keys are given in one call. A later
    // setShortcut would leave just one of them.
    actionDelete->setShortcuts({QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)});
    actionRename = makeAction(tr("Rename"), tr("Rename Selected Item"), SLOT(editRename()));
    actionRename->setShortcut(QKeySequence(QStringLiteral("F2")));
    actionAddToTemplate = makeAction(tr("Add to Template"), tr("Add to Template"), SLOT(copyToTemplate()));
    actionAddToStyles = makeAction(tr("Add to Styles"), tr("Add to Styles"), SLOT(copyToStyle()));

    // Layer.
    actionNewGroup = makeAction(tr("New Group"), tr("New Group"));
    // New Group and Group run the same timeline slot; a change to TimeLine::group reaches both.
    connect(actionNewGroup, &QAction::triggered, timeline, &TimeLine::group);
    actionGroup = makeAction(tr("Group"), tr("Group Object"));
    connect(actionGroup, &QAction::triggered, timeline, &TimeLine::group);
    actionUnGroup = makeAction(tr("UnGroup"), tr("UnGroup Object"));
    connect(actionUnGroup, &QAction::triggered, timeline, &TimeLine::unGroup);
    // For canvas slots without arguments: the checked flag that triggered carries is dropped by
    // the connection.
    const auto canvasAction = [this, canvas](const QString& text, const QString& tip, void (GraphicsView::*slot)()) {
        QAction* action = makeAction(text, tip);
        connect(action, &QAction::triggered, canvas, slot);
        return action;
    };
    actionBringToFront = canvasAction(tr("&Bring To Front"), tr("Bring To Front"), &GraphicsView::bringToFront);
    actionBringForward = canvasAction(tr("&Bring Forward"), tr("Bring Forward"), &GraphicsView::bringFoward);
    actionSendBackward = canvasAction(tr("&Send Backward"), tr("Send Backward"), &GraphicsView::sendBackward);
    actionSendToBack = canvasAction(tr("&Send To Back"), tr("Send To Back"), &GraphicsView::sendToBack);
    // These flags listen to triggered, which comes from the user's click and not from setChecked.
    // Code can therefore set the check mark to match a selection without the timeline slot running
    // and changing the layer.
    const auto flagAction = [this, timeline](const QString& text, const QString& tip, bool checked,
                                             void (TimeLine::*slot)(bool)) {
        QAction* action = makeAction(text, tip);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, timeline, slot);
        return action;
    };
    actionLock = flagAction(tr("&Lock"), tr("Lock"), false, &TimeLine::lock);
    actionVisible = flagAction(tr("&Visible"), tr("Visible"), true, &TimeLine::visible);
    actionSound = flagAction(tr("&Sound"), tr("Sound"), true, &TimeLine::sound);
    actionExported = flagAction(tr("&Exported"), tr("Exported"), false, &TimeLine::exported);
    actionSelectAll = makeAction(tr("&Select All"), QString());
    actionSelectAll->setShortcut(QKeySequence::SelectAll);
    connect(actionSelectAll, &QAction::triggered, timeline, &TimeLine::selectAll);
    actionConvertToPath = canvasAction(tr("Convert To Bezier Path"), tr("Convert To Bezier Path"), &GraphicsView::convertToPath);
    actionConvertToRasterize = makeAction(tr("Convert To Rasterize"), tr("Convert To Rasterize"));
    actionConvertToRasterize->setCheckable(true);
    connect(actionConvertToRasterize, &QAction::triggered, canvas, &GraphicsView::convertToRasterize);
    // Builds on canvasAction, with the text serving as status tip too, and adds the icon that the
    // alignment tool bar shows.
    const auto alignAction = [&](const QString& text, const char* icon, void (GraphicsView::*slot)()) {
        QAction* action = canvasAction(text, text, slot);
        action->setIcon(QIcon(QString::fromLatin1(icon)));
        return action;
    };
    actionAlignLeft = alignAction(tr("Left"), ":/resources/appicons/align-left.png", &GraphicsView::itemLeft);
    actionAlignHCenter = alignAction(tr("Horizontal Center"), ":/resources/appicons/align-horizon.png", &GraphicsView::itemHCenter);
    actionAlignRight = alignAction(tr("Right"), ":/resources/appicons/align-right.png", &GraphicsView::itemRight);
    actionAlignTop = alignAction(tr("Top"), ":/resources/appicons/align-top.png", &GraphicsView::itemTop);
    actionAlignVCenter = alignAction(tr("Vertical Center"), ":/resources/appicons/align-vertical.png", &GraphicsView::itemVCenter);
    actionAlignBottom = alignAction(tr("Bottom"), ":/resources/appicons/align-bottom.png", &GraphicsView::itemBottom);
    actionTimeReverse = makeAction(tr("Time Reverse"), tr("Time Reverse"));
    connect(actionTimeReverse, &QAction::triggered, timeline, &TimeLine::timeReverse);
    actionTimeStretch = makeAction(tr("Time Stretch"), tr("Time Stretch"));
    connect(actionTimeStretch, &QAction::triggered, timeline, &TimeLine::timeStretch);
    actionRemoveEffect = makeAction(tr("Remove Effect"), tr("Remove Effect"));
    connect(actionRemoveEffect, &QAction::triggered, m_ui->effectView, &EffectView::removeEffect);

    // An action made with the group as its parent joins the group by itself. The group is
    // exclusive, so checking one effect unchecks the one before.
    layerEffectGroup = new QActionGroup(this);
    layerEffectGroup->setExclusive(true);
    const char* const layerEffects[] = {"None", "Drop Shadow", "Inner Shadow", "Outer Glow", "Inner Glow", "Extrude"};
    // The count has to match layerEffects. The index goes into the data, so None is 0 and Extrude
    // is 5, whatever the translated text says.
    for (int i = 0; i < 6; ++i) {
        auto* action = new QAction(tr(layerEffects[i]), layerEffectGroup);
        action->setStatusTip(action->text());
        action->setCheckable(true);
        action->setData(i);
    }
    // setChecked does not emit the group's triggered signal, so marking None as the start value
    // makes no call to the canvas.
    layerEffectGroup->actions().first()->setChecked(true);
    connect(layerEffectGroup, &QActionGroup::triggered, canvas, &GraphicsView::setLayerEffect);

    blendModeGroup = new QActionGroup(this);
    blendModeGroup->setExclusive(true);
    // The count has to match m_blendModeNames, whose index becomes the action's data.
    for (int i = 0; i < 26; ++i) {
        auto* action = new QAction(tr(m_blendModeNames[i]), blendModeGroup);
        action->setStatusTip(action->text());
        action->setCheckable(true);
        action->setData(i);
        if (separatorAfter(i)) {
            // The separators are members of the group, so that addMenus gets them in place when it
            // adds the group's whole action list. A position in that list is therefore not a mode
            // number: Darken is mode 1 but stands at position 2, after Normal and a separator.
            // Read the data instead.
            auto* separator = new QAction(blendModeGroup);
            separator->setSeparator(true);
        }
    }
    blendModeGroup->actions().first()->setChecked(true);
    connect(blendModeGroup, &QActionGroup::triggered, canvas, &GraphicsView::setBlendMode);

    // Tools.
    toolGroup = new QActionGroup(this);
    toolGroup->setExclusive(true);
    // Each row holds the address of the window's action pointer, so one loop can make the action
    // and store it in its own member.
    struct Tool {
        QAction** member;
        const char* text;
        const char* tip;
        const char* icon;
        TOOL_TYPE type;
    };
    // A new tool needs a row here and, to be seen, a place in the tool bar below and in the Tools
    // menu, which both list their actions by hand.
    const Tool tools[] = {
        {&actionToolSelect, "Select", "Select", ":/resources/appicons/tool_select.png", ToolSelect},
        {&actionToolEditPoint, "EditPoint", "EditPoint", ":/resources/appicons/tool_bezier_select.png", ToolEditPoint},
        {&actionToolEditGradient, "EditGradient", "EditGradient", ":/resources/appicons/tool_gradient_tool.png", ToolEditGradient},
        {&actionToolPan, "Pan", "Pan", ":/resources/appicons/tool_hand.png", ToolHand},
        {&actionToolText, "Text", "Text", ":/resources/appicons/tool_text.png", ToolText},
        {&actionToolRectangle, "Rectangle", "Rectangle", ":/resources/appicons/tool_rectangle.png", ToolRectangle},
        {&actionToolEllipse, "Ellipse", "Ellipse", ":/resources/appicons/tool_ellipse.png", ToolEllipse},
        {&actionToolPolygon, "Polygon", "RoundedRectangle", ":/resources/appicons/tool_polygon.png", ToolPolygon},
        {&actionToolStar, "Star", "Star", ":/resources/appicons/tool_star.png", ToolStar},
        {&actionToolCurve, "Curve", "Curve", ":/resources/appicons/tool_bezier.png", ToolCurve},
    };
    for (const Tool& tool : tools) {
        QAction* action = makeAction(tr(tool.text), tr(tool.tip));
        action->setIcon(QIcon(QString::fromLatin1(tool.icon)));
        action->setCheckable(true);
        // The tool type travels as an int in the data, since the group's signal hands over only
        // the action.
        action->setData(int(tool.type));
        toolGroup->addAction(action);
        *tool.member = action;
    }
    actionToolSelect->setShortcut(QKeySequence(QStringLiteral("Alt+T")));
    actionToolEditPoint->setEnabled(false);
    // setSelectTool is overloaded; this picks the version that takes the action.
    connect(toolGroup, &QActionGroup::triggered, canvas, QOverload<QAction*>::of(&GraphicsView::setSelectTool));

    // Output and View.
    const auto toggle = [this](const QString& text, const QString& tip, bool checked, auto* receiver, auto slot) {
        // Unlike flagAction, this listens to toggled, which follows every change of the check
        // mark, including one made by setChecked in code. The starting value is set before the
        // connection, so the receiver is not told of it: Show Ruler starts checked without a call
        // to showRulers.
        QAction* action = makeAction(text, tip);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::toggled, receiver, slot);
        return action;
    };
    actionDecklinkOutput = toggle(tr("Decklink Output"), tr("Decklink Output"), false, canvas, &GraphicsView::enableDeckOutput);
    actionNdiOutput = toggle(tr("Ndi Output"), tr("Ndi"), false, canvas, &GraphicsView::enableNdiOutput);
    actionRemoteOutput = toggle(tr("Remote Output"), tr("RemoteOutput"), false, canvas, &GraphicsView::enableRemoteOutput);
    actionShowSafeArea = toggle(tr("Show SafeArea"), tr("Show SafeArea"), false, view, &ViewManager::showSafeArea);
    actionShowRuler = toggle(tr("Show Ruler"), tr("Show Ruler"), true, view, &ViewManager::showRulers);
    actionShowGuides = toggle(tr("Show Guides"), tr("Show Guides"), true, view, &ViewManager::showGuides);
    actionDynamicGuides = toggle(tr("Dynamic Guides"), tr("Dynamic Guides"), true, view, &ViewManager::dynamicGuides);
    actionShowGrid = toggle(tr("Show Grid"), tr("Show Grid"), false, view, &ViewManager::showGrid);
    actionSnap = toggle(tr("Snap"), tr("Snap"), true, view, &ViewManager::snap);
    actionLockGuides = toggle(tr("Lock Guides"), tr("Lock Guides"), false, view, &ViewManager::lockGuides);
    actionClearGuides = makeAction(tr("Clear Guides"), tr("Clear Guides"));
    connect(actionClearGuides, &QAction::triggered, view, &ViewManager::clearGuides);

    // Transport.
    const auto transport = [this](QAction** member, const QIcon& icon, const QString& text, const QKeySequence& key) {
        // Makes a transport action and stores it through member, so the lines after each call can
        // already use the window's pointer. The text doubles as the status tip.
        auto* action = new QAction(icon, text, this);
        action->setStatusTip(text);
        // An empty key sequence means no shortcut, as for Auto Keyframe.
        if (!key.isEmpty())
            action->setShortcut(key);
        *member = action;
        return action;
    };
    transport(&actionAutoKeyframe,
              twoStateIcon(":/resources/appicons/autokeyframe.png", ":/resources/appicons/autokeyframe_enable.png"),
              tr("Auto Keyframe"), QKeySequence());
    actionAutoKeyframe->setCheckable(true);
    connect(actionAutoKeyframe, &QAction::toggled, timeline, &TimeLine::autoKeyframe);
    transport(&actionGoToStart, QIcon(QStringLiteral(":/resources/appicons/firstframe.png")), tr("Go To Start"),
              QKeySequence(Qt::Key_Home));
    connect(actionGoToStart, &QAction::triggered, timeline, &TimeLine::gotoStartFrame);
    transport(&actionPrevKeyframe, QIcon(QStringLiteral(":/resources/appicons/previousframe.png")),
              tr("Go to Previous Keyframe"), QKeySequence(Qt::Key_PageUp));
    connect(actionPrevKeyframe, &QAction::triggered, timeline, &TimeLine::previousFrame);
    transport(&actionPlay, QIcon(QStringLiteral(":/resources/appicons/play.png")), tr("Play"), QKeySequence(Qt::Key_Space));
    actionPlay->setCheckable(true);
    // Both slots follow toggled, so a setChecked in code starts or stops playing just as the
    // button does. They run in the order of connection: the timeline first, then the property
    // view.
    connect(actionPlay, &QAction::toggled, timeline, &TimeLine::play);
    connect(actionPlay, &QAction::toggled, m_ui->propertyView, &PropertyView::playStatus);
    transport(&actionNextKeyframe, QIcon(QStringLiteral(":/resources/appicons/nextframe.png")),
              tr("Go to Next Keyframe"), QKeySequence(Qt::Key_PageDown));
    connect(actionNextKeyframe, &QAction::triggered, timeline, &TimeLine::nextFrame);
    transport(&actionGoToEnd, QIcon(QStringLiteral(":/resources/appicons/lastframe.png")), tr("Go To End"),
              QKeySequence(Qt::Key_End));
    connect(actionGoToEnd, &QAction::triggered, timeline, &TimeLine::gotoEndFrame);

    // Tool bars in the strips.
    if (m_toolsWidget) {
        // The bar and the Tools menu share the same action objects, so the checked tool and the
        // enabled state agree in both without further code.
        QToolBar* bar = toolBarIn(m_toolsWidget->ui->toolsWidget, Qt::Vertical, 24);
        bar->addActions({actionToolSelect, actionToolEditPoint, actionToolEditGradient, actionToolPan});
        bar->addSeparator();
        bar->addAction(actionToolText);
        bar->addSeparator();
        bar->addActions({actionToolRectangle, actionToolEllipse, actionToolPolygon, actionToolStar});
        bar->addSeparator();
        bar->addAction(actionToolCurve);
    }
    if (m_playWidget) {
        QToolBar* align = toolBarIn(m_playWidget->ui.alignTools, Qt::Horizontal, 18);
        align->setToolButtonStyle(Qt::ToolButtonIconOnly);
        align->addActions({actionAlignLeft, actionAlignHCenter, actionAlignRight, actionAlignTop, actionAlignVCenter,
                           actionAlignBottom});
        // An embedded studio gets no transport tool bar here, but the actions exist and stay
        // connected, so code that uses actionPlay needs no special case.
        if (!m_embedded) {
            QToolBar* play = toolBarIn(m_playWidget->ui.playTools, Qt::Horizontal, 22);
            play->setToolButtonStyle(Qt::ToolButtonIconOnly);
            play->addActions({actionAutoKeyframe, actionGoToStart, actionPrevKeyframe, actionPlay, actionNextKeyframe,
                              actionGoToEnd});
        }

        ComboBox* zoom = m_playWidget->ui.zoomComboBox;
        // Fit has to stay at index 0 with the value 0: zoomChanged recognises it by that index,
        // and zoomLabelUpdate rewrites the text of that item.
        zoom->addItem(QIcon(), tr("Fit"), 0.0f);
        // The data is the zoom in percent as a float. The default six significant digits hide its
        // rounding, so 33.3f reads "33.3%".
        for (float step : {12.5f, 25.0f, 33.3f, 50.0f, 75.0f, 100.0f})
            zoom->addItem(QIcon(), QString::number(double(step)) + QLatin1Char('%'), step);
        if (!m_embedded)
            for (float step : {200.0f, 300.0f, 400.0f})
                zoom->addItem(QIcon(), QString::number(double(step)) + QLatin1Char('%'), step);
        // The separator takes an index of its own: 12.5% stands at 2 and 100% at 7. The index that
        // the canvas sends with zoomChange has to count it. It goes in last, so that the items are
        // simply appended above.
        zoom->insertSeparator(1);

        connect(m_playWidget->ui.fitInWindow, &QPushButton::clicked, canvas, QOverload<>::of(&GraphicsView::fitInWindow));
        connect(canvas, &GraphicsView::zoomLabelUpdate, this, &KinetStudio::zoomLabelUpdate);
        // The canvas's choice comes back to it through zoomChanged, which calls setZoom. The round
        // ends there if the index is the same, because setCurrentIndex emits nothing when the
        // index does not change.
        connect(canvas, &GraphicsView::zoomChange, zoom, &QComboBox::setCurrentIndex);
        // Connected only after the box is filled: the first item added to an empty combo box
        // becomes current and emits this signal, which would set the canvas zoom while the window
        // is still being built.
        connect(zoom, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KinetStudio::zoomChanged);
        connect(m_playWidget->ui.collapsible, &QToolButton::toggled, this, &KinetStudio::bottomCollapsible);
    }
    if (m_toolsWidget)
        connect(m_toolsWidget->ui->collapsible, &QToolButton::toggled, this, &KinetStudio::leftCollapsible);
}

// Arranges the actions into menus and the main tool bar, and makes the effect actions on the way.
// It needs the actions and groups of addActions, so it comes after it.
void KinetStudio::addMenus(QMenuBar* bar)
{
    // The menu belongs to the window and hangs in the bar by its menu action. The pointer is also
    // stored through member, for later use of the menu.
    const auto topMenu = [this, bar](QMenu** member, const QString& title) {
        auto* menu = new QMenu(title, this);
        bar->addAction(menu->menuAction());
        *member = menu;
        return menu;
    };
    QMenu* file = topMenu(&menuFile, tr("File"));
    file->addActions({actionNew, actionOpen});
    menuOpenRecent = file->addMenu(tr("Open Recent"));
    // All slots go into the menu now, hidden ones too; later updates only change the actions and
    // leave the menu as it is.
    for (QAction* recent : recentFileActions)
        menuOpenRecent->addAction(recent);
    updateRecentFiles();
    file->addSeparator();
    file->addActions({actionSave, actionSaveAs});
    file->addSeparator();
    menuExport = file->addMenu(tr("Export"));
    menuExport->addActions({actionExportClip, actionExportImage});
    file->addSeparator();
    file->addAction(actionPreferences);
    file->addSeparator();
    file->addAction(actionExit);

    QMenu* edit = topMenu(&menuEdit, tr("Edit"));
    edit->addActions({actionUndo, actionRedo});
    edit->addSeparator();
    edit->addActions({actionCut, actionCopy, actionPaste, actionDelete, actionRename});
    edit->addSeparator();
    edit->addActions({actionAddToTemplate, actionAddToStyles});

    QMenu* layer = topMenu(&menuLayer, tr("Layer"));
    layer->addActions({actionGroup, actionUnGroup});
    layer->addSeparator();
    // The menu only shows the group's actions. Exclusiveness and the signal stay with the group,
    // so a choice here reaches the canvas through the connection made in addActions.
    layer->addMenu(tr("Layer Effect"))->addActions(layerEffectGroup->actions());
    layer->addSeparator();
    layer->addActions({actionConvertToPath, actionConvertToRasterize});
    layer->addSeparator();
    layer->addMenu(tr("Arrange"))->addActions({actionBringToFront, actionBringForward, actionSendBackward, actionSendToBack});
    layer->addSeparator();
    layer->addMenu(tr("Align"))->addActions({actionAlignLeft, actionAlignHCenter, actionAlignRight, actionAlignTop,
                                             actionAlignVCenter, actionAlignBottom});
    layer->addSeparator();
    // The list brings the group's separators with it.
    layer->addMenu(tr("Blend Mode"))->addActions(blendModeGroup->actions());
    layer->addSeparator();
    layer->addMenu(tr("Time"))->addActions({actionTimeReverse, actionTimeStretch});
    layer->addSeparator();
    layer->addActions({actionVisible, actionSound, actionLock, actionExported});
    layer->addSeparator();
    layer->addAction(actionSelectAll);

    QMenu* effect = topMenu(&m_menuEffect, tr("Effect"));
    effect->addAction(actionRemoveEffect);
    effect->addSeparator();
    // Made even without the effect library, in which case the group stays empty and the menu holds
    // little more than Remove Effect.
    effectGroup = new QActionGroup(this);
    if (LibEffect* effects = libEffect()) {
        for (const QString& category : effects->categories()) {
            QMenu* submenu = effect->addMenu(category);
            QStringList names = effects->effectList(category);
            // The categories keep the library's order, the names within one are sorted. The
            // comparison is by character code, so capitals come before small letters: "Zoom"
            // stands before "blur".
            std::sort(names.begin(), names.end());
            for (const QString& name : names) {
                // The effect panel reads the text as the effect and the data as its category.
                QAction* action = submenu->addAction(name);
                action->setData(category);
                // The actions are not checkable; the group serves to bring the clicks of all
                // submenus into one signal, connected once after the loops.
                effectGroup->addAction(action);
            }
        }
        connect(effectGroup, &QActionGroup::triggered, m_ui->effectView, &EffectView::setEffect);
    }

    QMenu* tools = topMenu(&menuTools, tr("Tools"));
    tools->addActions({actionToolSelect, actionToolEditPoint, actionToolEditGradient, actionToolPan});
    tools->addSeparator();
    tools->addAction(actionToolText);
    tools->addSeparator();
    tools->addActions({actionToolRectangle, actionToolEllipse, actionToolPolygon, actionToolStar});
    tools->addSeparator();
    tools->addAction(actionToolCurve);

    // The window keeps no pointer to this menu, so a local variable takes what topMenu stores.
    QMenu* output = nullptr;
    topMenu(&output, tr("Output"))->addActions({actionDecklinkOutput, actionNdiOutput, actionRemoteOutput});

    QMenu* view = topMenu(&menuView, tr("View"));
    view->addAction(actionShowSafeArea);
    view->addSeparator();
    view->addAction(actionShowRuler);
    view->addSeparator();
    view->addActions({actionShowGuides, actionDynamicGuides});
    view->addSeparator();
    view->addAction(actionShowGrid);
    view->addSeparator();
    view->addAction(actionSnap);
    view->addSeparator();
    view->addActions({actionLockGuides, actionClearGuides});

    QMenu* help = topMenu(&menuHelp, tr("Help"));
    help->addAction(actionAbout);
    help->addSeparator();
    help->addAction(actionCheckUpdates);

    QToolBar* top = m_ui->mainToolBar;
    // The recent files menu appears as a button with the same submenu, so it has to exist by now;
    // updateRecentFiles serves both places.
    top->addActions({actionNew, actionOpen, menuOpenRecent->menuAction(), actionSave, actionSaveAs});
    top->addSeparator();
    top->addActions({actionUndo, actionRedo});
}

void KinetStudio::updateLoadTerminateActions(bool loaded)
{
    // Undo, redo, paste, group and ungroup are only ever switched off here. After a load they keep
    // the state they have, because a loaded scene alone does not mean there is something to undo,
    // paste or group.
    if (!loaded)
        for (QAction* action : {actionSave, actionUndo, actionRedo, actionPaste, actionGroup, actionUnGroup})
            action->setEnabled(false);
    // These depend on nothing but a loaded scene, so they follow the flag both ways.
    for (QAction* action : {actionSave, actionSaveAs, actionToolSelect, actionCopy, actionCut, actionDelete})
        action->setEnabled(loaded);
}

// Brings the fixed set of actions in line with the saved list, newest first. With three saved
// files the first three actions show and the rest hide.
void KinetStudio::updateRecentFiles()
{
    const QStringList files = m_settings.value(kRecentFilesKey).toStringList();
    const int shown = std::min<int>(files.size(), MaxRecentFiles);
    for (int i = 0; i < MaxRecentFiles; ++i) {
        QAction* action = recentFileActions[i];
        // An entry without an action is passed over.
        if (!action)
            continue;
        if (i < shown) {
            // The ampersand makes the number the entry's access key: the first file,
            // /shows/intro.scn, reads "&1 intro.scn". The file name is filled in last, so a
            // percent sign in it is not taken for a placeholder.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            // The text has only the file name; the full path that openRecentFile needs is in the
            // data.
            action->setData(files[i]);
            action->setVisible(true);
        } else {
            // The old text and path stay on the action, but a hidden entry cannot be chosen, and
            // both are replaced before it shows again.
            action->setVisible(false);
        }
    }
}

void KinetStudio::setCurrentFile(const QString& path)
{
    QStringList files = m_settings.value(kRecentFilesKey).toStringList();
    // Removing before prepending moves a known file to the front instead of listing it twice: with
    // a, b, c saved, opening b gives b, a, c. Paths are compared as exact strings.
    files.removeAll(path);
    files.prepend(path);
    // A loop rather than a single removal, so a longer list already in the settings is cut to the
    // limit too.
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    m_settings.setValue(kRecentFilesKey, files);
    updateRecentFiles();
}

void KinetStudio::openRecentFile()
{
    // sender() is set only while a signal is being delivered, so this works as a slot of the
    // recent actions; called directly, it does nothing. fromUserInput turns the stored absolute
    // path into a file URL.
    if (auto* action = qobject_cast<QAction*>(sender()))
        openScene(QUrl::fromUserInput(action->data().toString()));
}

// Runs for the user's choice and for an index set by the canvas. The item's data goes to setZoom
// in percent, with 0 standing for Fit.
void KinetStudio::zoomChanged(int index)
{
    if (!m_playWidget)
        return;
    const float value = m_playWidget->ui.zoomComboBox->itemData(index).toFloat();
    const float factor = m_ui->graphicsView->setZoom(value);
    // Any index but 0 switches the fit mode off, so a fixed zoom is not treated as Fit any longer.
    m_ui->graphicsView->setFitZoom(index == 0);
    // With Fit the percentage is not known beforehand; setZoom returns the factor it came to, and
    // the label shows that.
    if (index == 0)
        zoomLabelUpdate(factor);
}

void KinetStudio::zoomLabelUpdate(qreal factor)
{
    // Replaces the text of the Fit item with the real zoom, to three significant digits: a factor
    // of 0.4567 gives "45.7%". Changing the text leaves the current index alone, so zoomChanged
    // does not run again.
    if (m_playWidget)
        m_playWidget->ui.zoomComboBox->setItemText(0, QString::number(factor * 100, 'g', 3) + QLatin1Char('%'));
}

void KinetStudio::leftCollapsible(bool checked)
{
    if (checked) {
        // The width has to be read before the panel is closed, as afterwards it would be 0;
        // showPanel uses it when the button is released.
        m_savedLeftWidth = m_ui->leftSplitter->sizes().value(0);
        // The splitter scales these numbers to its own size, so 120 is not a width in pixels: with
        // 0 beside it, the other side simply gets all the room.
        m_ui->leftSplitter->setSizes({0, 120});
    } else {
        showPanel(m_ui->leftSplitter, 0, m_savedLeftWidth);
    }
}

void KinetStudio::bottomCollapsible(bool checked)
{
    if (checked) {
        // Same order as for the left panel, with the lower part at index 1: save the height, then
        // close. The 900 is likewise only a share against 0.
        m_savedBottomHeight = m_ui->mainSplitter->sizes().value(1);
        m_ui->mainSplitter->setSizes({900, 0});
    } else {
        showPanel(m_ui->mainSplitter, 1, m_savedBottomHeight);
    }
}

void KinetStudio::projectSelect()
{
    if (!m_projectSelect)
        return;
    if (m_statusWidget)
        m_statusWidget->ui.projectName->setText(QString());
    // Open and a double-click choose a file: it opens here.
    if (m_projectSelect->exec() == QDialog::Accepted && !m_projectSelect->chosenPath().isEmpty())
        openScene(QUrl::fromLocalFile(m_projectSelect->chosenPath()));
}

void KinetStudio::showAbout()
{
    // One entry for each module, in a fixed order. The style and the effect library may be absent;
    // their entry is then an empty string, which leaves a blank line in the joined text rather
    // than shifting the others.
    const QStringList versions = {
        DarkUX::instance() ? DarkUX::instance()->moduleVersion() : QString(),
        LibKinetStudio::moduleVersion(),
        KinetEngine::moduleVersion(),
        libEffect() ? libEffect()->moduleVersion() : QString(),
        LibEncoder::moduleVersion(),
        LibCommon().moduleVersion(),
        Updater::moduleVersion(),
    };
    // The licence texts would only be replaced by the module list: the box starts without them.
    About about(nullptr, QString());
    about.setModuleVersion(versions.join(QLatin1Char('\n')));
    about.exec();
}

void KinetStudio::showPreferences()
{
    // The dialog is a member and is reused from one call to the next. The preset is taken over
    // only on acceptance, so cancelling leaves m_preset as it was.
    if (m_preferences && m_preferences->exec() == QDialog::Accepted)
        m_preset = m_preferences->projectPreset();
}

int KinetStudio::showTrackingDialog()
{
    // The dialog lives only for this call; the caller gets its result code and cannot ask it for
    // anything afterwards.
    TrackingDialog dialog(this);
    return dialog.exec();
}

void KinetStudio::exitApp()
{
    // A false answer keeps the program running, so the question has to come before quit, which
    // only tells the event loop to end.
    if (!maybeSaveBeforeQuit())
        return;
    QCoreApplication::quit();
}

void KinetStudio::updateCheck()
{
    // Without an updater the menu entry does nothing.
    if (m_updater)
        m_updater->updateCheck(false);
}
