/*
 * Builds the macro panel's form by hand and turns signals from its buttons, its lists and
 * MacroManager into calls on the manager and updates of the rows. Nearly all input passes through
 * valueChange, which looks at sender() to choose a handler. The current row of projectList is the
 * pivot: changing it runs selectMacro, which tells the manager which macro is current and refills
 * the step list. Handlers therefore set the row first and play afterwards. initModelBinding makes
 * the connections and has to run before loadItems, or the first selection loads no steps.
 */
#include "app/macro/MacroWidget.h"

#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/macro/MacroData.h"
#include "app/macro/MacroItem.h"
#include "app/macro/MacroManager.h"
#include "app/common/InputDialog.h"
#include "app/common/ProgramWindow.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QUuid>

namespace {
// The icon argument is a file name below the application's icon resource prefix. The object name
// equals the form's field name at each call.
QToolButton* toolButton(QWidget* parent, const char* name, const char* icon, bool checkable = false)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    button->setIcon(QIcon(QStringLiteral(":/resources/appicons/") + QLatin1String(icon)));
    return button;
}

// Fixed at 30 by 30, so the buttons in the bottom rows keep one size whatever their text or icon.
QToolButton* squareButton(QWidget* parent, const char* name, const char* icon, bool checkable = false)
{
    QToolButton* button = toolButton(parent, name, icon, checkable);
    button->setFixedSize(30, 30);
    return button;
}

// Shared setup of the two lists. The macro list passes true and keeps its horizontal scroll bar
// policy, while the step list passes false and has the bar switched off.
void configureList(SimpleListWidget* list, bool horizontalBar)
{
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setDropIndicatorShown(false);
    // Rows can be dragged within their own list. For macros the new order reaches the manager in
    // write(); for steps the event filter passes it on when the drag ends.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    if (!horizontalBar)
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
} // namespace

// Builds the three pages and leaves the first one showing. No signals are connected yet, so
// nothing done here reaches valueChange.
void Ui_MacroWidget::setupUi(QWidget* widget)
{
    widget->setObjectName(QStringLiteral("MacroWidget"));
    widget->resize(460, 351);
    // Equal minimum and maximum fix the width at 460, while the height stays free.
    widget->setMinimumWidth(460);
    widget->setMaximumWidth(460);
    widget->setFocusPolicy(Qt::ClickFocus);
    gridLayout_3 = new QGridLayout(widget);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(widget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    gridLayout_3->addWidget(stackedWidget, 0, 0);

    page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* grid0 = new QGridLayout(page);
    createMacroClose = toolButton(page, "createMacroClose", "arrowleft.png");
    createMacroClose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    createMacroClose->setMinimumHeight(30);
    grid0->addWidget(createMacroClose, 0, 0);
    grid0->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto* holder = new QWidget(page);
    holder->setObjectName(QStringLiteral("widget"));
    auto* holderGrid = new QGridLayout(holder);
    createMacros = toolButton(holder, "createMacros", "plus.png");
    createMacros->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont big = createMacros->font();
    big.setPointSize(16);
    createMacros->setFont(big);
    holderGrid->addWidget(createMacros, 1, 0, 1, 2, Qt::AlignCenter);
    grid0->addWidget(holder, 1, 0, 1, 2);
    // The stack numbers pages in the order they are added, and that order must match the Page
    // enum: page is 0 (NoMacroPage), page_3 is 1 (ListPage) and page_2 is 2 (EditorPage). The
    // numbers in the field names do not follow it.
    stackedWidget->addWidget(page);

    page_3 = new QWidget;
    page_3->setObjectName(QStringLiteral("page_3"));
    auto* grid1 = new QGridLayout(page_3);
    macroClose = toolButton(page_3, "macroClose", "arrowleft.png");
    macroClose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    macroClose->setMinimumHeight(30);
    grid1->addWidget(macroClose, 0, 0, 1, 3);
    projectList = new SimpleListWidget(page_3);
    projectList->setObjectName(QStringLiteral("projectList"));
    configureList(projectList, true);
    grid1->addWidget(projectList, 1, 0, 1, 8);
    newMacro = squareButton(page_3, "newMacro", "macro_add.png");
    removeMacro = squareButton(page_3, "removeMacro", "macro_remove.png");
    groupPlay = squareButton(page_3, "groupPlay", "navi_next.png", true);
    groupPlaylist = squareButton(page_3, "groupPlaylist", "list.png", true);
    groupRepeat = squareButton(page_3, "groupRepeat", "loop.png", true);
    grid1->addWidget(newMacro, 2, 0);
    grid1->addWidget(removeMacro, 2, 1);
    grid1->addWidget(groupPlay, 2, 5);
    grid1->addWidget(groupPlaylist, 2, 6);
    grid1->addWidget(groupRepeat, 2, 7);
    stackedWidget->addWidget(page_3);

    page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    auto* grid2 = new QGridLayout(page_2);
    gotoProjectList = toolButton(page_2, "gotoProjectList", "arrowleft.png");
    gotoProjectList->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gotoProjectList->setMinimumHeight(30);
    grid2->addWidget(gotoProjectList, 0, 0);
    grid2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    label = new QLabel(page_2);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid2->addWidget(label, 0, 2);
    keySequence = new KeySequenceEdit(page_2);
    keySequence->setObjectName(QStringLiteral("keySequence"));
    grid2->addWidget(keySequence, 0, 3);
    deleteHotkey = toolButton(page_2, "deleteHotkey", "deleffect.png");
    grid2->addWidget(deleteHotkey, 0, 4);
    macroList = new SimpleListWidget(page_2);
    macroList->setObjectName(QStringLiteral("macroList"));
    configureList(macroList, false);
    grid2->addWidget(macroList, 1, 0, 1, 5);
    auto* playContainer = new QWidget(page_2);
    playContainer->setObjectName(QStringLiteral("playContainer"));
    auto* row = new QHBoxLayout(playContainer);
    row->setContentsMargins(0, 0, 0, 0);
    addAction = squareButton(playContainer, "addAction", "macro_add.png");
    removeAction = squareButton(playContainer, "removeAction", "macro_remove.png");
    duplicate = squareButton(playContainer, "duplicate", "macro_duplicate.png");
    upAction = squareButton(playContainer, "upAction", "arrow-up.png");
    downAction = squareButton(playContainer, "downAction", "arrow-down.png");
    recording = squareButton(playContainer, "recording", "recording.png", true);
    // Takes the place of the single icon set by squareButton. With one file for Off and one for
    // On, the button changes its picture with its checked state and no handler has to do it.
    QIcon recordIcon;
    recordIcon.addFile(QStringLiteral(":/resources/appicons/recording.png"), QSize(), QIcon::Normal, QIcon::Off);
    recordIcon.addFile(QStringLiteral(":/resources/appicons/recording_active.png"), QSize(), QIcon::Normal, QIcon::On);
    recording->setIcon(recordIcon);
    play = squareButton(playContainer, "play", "navi_next.png", true);
    row->addWidget(addAction);
    row->addWidget(removeAction);
    row->addWidget(duplicate);
    // The two stretches split the row into three groups: editing on the left, moving in the
    // middle, recording and playing on the right.
    row->addStretch();
    row->addWidget(upAction);
    row->addWidget(downAction);
    row->addStretch();
    row->addWidget(recording);
    row->addWidget(play);
    grid2->addWidget(playContainer, 2, 0, 1, 5);
    stackedWidget->addWidget(page_2);

    retranslateUi(widget);
    stackedWidget->setCurrentIndex(0);
}

// Sets the visible texts. Buttons left in the default tool button style show just their icon, so
// for them the text stays hidden behind the icon and the tooltip is what the operator reads.
void Ui_MacroWidget::retranslateUi(QWidget*)
{
    // Ui_MacroWidget is no QObject and has no tr() of its own; going through MacroWidget::tr looks
    // the strings up in that class's translation context.
    const auto tr = [](const char* text) { return MacroWidget::tr(text); };
    createMacroClose->setText(tr("Close"));
    createMacros->setText(tr("Create Macros"));
    macroClose->setText(tr("Close"));
    newMacro->setText(tr("+"));
    newMacro->setToolTip(tr("New Macro"));
    removeMacro->setText(tr("-"));
    removeMacro->setToolTip(tr("Remove Macro"));
    groupPlay->setToolTip(tr("Play"));
    groupPlaylist->setToolTip(tr("Playlist"));
    groupRepeat->setToolTip(tr("Repeat"));
    // Stands until selectMacro puts the name of the selected macro here.
    gotoProjectList->setText(QStringLiteral("Macro List"));
    label->setText(tr("Hotkey:"));
    for (auto pair : {std::make_pair(addAction, "Add Action"), std::make_pair(removeAction, "Remove Action"),
                      std::make_pair(duplicate, "Duplicate"), std::make_pair(upAction, "Move Up"),
                      std::make_pair(downAction, "Move Down")}) {
        pair.first->setText(tr(pair.second));
        pair.first->setToolTip(tr(pair.second));
    }
    recording->setToolTip(tr("Recording"));
    play->setToolTip(tr("Play"));
}

// Creates the form and nothing more: the panel reacts to no input until initModelBinding has run,
// and its lists are empty until loadItems.
MacroWidget::MacroWidget(QWidget* parent) : QWidget(parent), ui(new Ui_MacroWidget)
{
    ui->setupUi(this);
}

MacroWidget::~MacroWidget()
{
    // The form's widgets go after this body; nothing they signal while going may reach the
    // handlers, which read the form.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    if (MacroManager* macros = MacroManager::instance())
        disconnect(macros, nullptr, this, nullptr);
    // Frees the struct of pointers. The widgets it points to belong to their Qt parents and are
    // deleted by them.
    delete ui;
}

// Makes the connections, and is meant to run once: a second call would connect everything again,
// and each click would then be handled twice.
void MacroWidget::initModelBinding()
{
    if (ModelManager* model = ModelManager::instance()) {
        if (Variant* playlist = model->variant(CommandType::MacroPlaylist, LayoutType::System, 0)) {
            // The two connections form a loop that ends by itself, because setChecked emits
            // toggled when the state really changes and stays quiet otherwise.
            connect(ui->groupPlaylist, &QToolButton::toggled, playlist, qOverload<bool>(&Variant::setValue));
            connect(playlist, qOverload<bool>(&Variant::valueChanged), ui->groupPlaylist, &QToolButton::setChecked);
        }
        if (Variant* repeat = model->variant(CommandType::MacroRepeat, LayoutType::System, 0)) {
            connect(ui->groupRepeat, &QToolButton::toggled, repeat, qOverload<bool>(&Variant::setValue));
            connect(repeat, qOverload<bool>(&Variant::valueChanged), ui->groupRepeat, &QToolButton::setChecked);
        }
    }
    // Plain push buttons report clicked, which setChecked and other calls from code do not cause.
    for (QToolButton* b : {ui->createMacros, ui->addAction, ui->removeAction, ui->duplicate, ui->upAction,
                           ui->downAction, ui->gotoProjectList, ui->macroClose, ui->createMacroClose, ui->newMacro,
                           ui->removeMacro})
        connect(b, &QToolButton::clicked, this, &MacroWidget::valueChange);
    // These three report toggled, so a setChecked from code runs the same handler as a press by
    // the operator. clearItems, hideEvent, playFinish and activated depend on this to stop or
    // start things just by changing the button.
    for (QToolButton* b : {ui->recording, ui->play, ui->groupPlay})
        connect(b, &QToolButton::toggled, this, &MacroWidget::valueChange);
    connect(ui->keySequence, &KeySequenceEdit::keySequenceChanged, this, &MacroWidget::keySequenceChange);
    connect(ui->deleteHotkey, &QToolButton::clicked, ui->keySequence, &KeySequenceEdit::clearKeySequence);
    connect(ui->projectList, &QListWidget::currentRowChanged, this, &MacroWidget::valueChange);
    connect(ui->projectList, &QListWidget::itemDoubleClicked, this, &MacroWidget::openEditor);
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &MacroWidget::valueChange);
    if (MacroManager* macros = MacroManager::instance()) {
        connect(macros, &MacroManager::record, this, &MacroWidget::record);
        connect(macros, &MacroManager::playStep, this, &MacroWidget::playStep);
        connect(macros, &MacroManager::playFinished, this, &MacroWidget::playFinish);
    }
    // The step list reports the end of a drag through an event, not through a signal connected
    // here; eventFilter picks it up.
    ui->macroList->installEventFilter(this);
}

// Gives nullptr for a row out of range, including the -1 that currentRow() returns when nothing is
// selected. Callers pass currentRow() straight in and test the result.
MacroGroupItem* MacroWidget::macroRow(int row) const
{
    QListWidgetItem* item = ui->projectList->item(row);
    return item ? qobject_cast<MacroGroupItem*>(ui->projectList->itemWidget(item)) : nullptr;
}

MacroItem* MacroWidget::stepRow(int row) const
{
    QListWidgetItem* item = ui->macroList->item(row);
    return item ? qobject_cast<MacroItem*>(ui->macroList->itemWidget(item)) : nullptr;
}

// Adds the row at the end of the list without selecting it and without touching the hotkeys map;
// the callers see to both.
void MacroWidget::appendMacroRow(MacroData* macro)
{
    auto* item = new QListWidgetItem(ui->projectList);
    // Rows are made without a parent: the list puts them into its viewport.
    auto* row = new MacroGroupItem(macro, nullptr);
    // A list item takes no size from the widget placed on it, so the hint has to be copied or the
    // row would get the height of an empty text item.
    item->setSizeHint(row->size());
    ui->projectList->setItemWidget(item, row);
    connect(row, &MacroGroupItem::macroNameChange, this, &MacroWidget::macroNameChange);
}

// Adds to the view alone. Whether the manager hears of the step is up to the caller: addStep and
// duplicateStep tell it, while selectMacro and record show steps that came from it.
void MacroWidget::appendStepRow(const Model& step)
{
    auto* item = new QListWidgetItem(ui->macroList);
    // Made without a parent, so that placing it is no child removal of the list (which the
    // filter takes for the end of a drag).
    auto* row = new MacroItem(step, nullptr);
    item->setSizeHint(row->size());
    ui->macroList->setItemWidget(item, row);
}

// Hands over the whole id-to-hotkey map each time, so the map must be brought up to date before
// the call.
void MacroWidget::updateMenu()
{
    if (ProgramWindow* window = ProgramWindow::instance())
        window->updateMacroFiles(hotkeys);
}

// Rows are appended to what is already in the list, so a reload needs clearItems first or the
// macros appear twice.
void MacroWidget::loadItems()
{
    MacroManager* macros = MacroManager::instance();
    if (!macros)
        return;
    for (MacroData* macro : macros->macros()) {
        appendMacroRow(macro);
        hotkeys.insert(macro->id, macro->hotkey);
    }
    if (ui->projectList->count() > 0) {
        // Moving from no row to row 0 emits currentRowChanged, and through it selectMacro loads
        // the first macro's steps and hotkey.
        ui->projectList->setCurrentRow(0);
        updateMenu();
    }
    ui->stackedWidget->setCurrentIndex(ui->projectList->count() > 0 ? ListPage : NoMacroPage);
}

// Empties the panel and the manager. The order matters: buttons first, then rows, then the
// manager's data, then the menu.
void MacroWidget::clearItems()
{
    // Released while rows and macros still exist, because the handlers behind these buttons end
    // the recording, stop playback and reset the progress of the current row.
    ui->recording->setChecked(false);
    ui->play->setChecked(false);
    ui->groupPlay->setChecked(false);
    {
        // Clearing changes the current row; unblocked, that would run valueChange in the middle of
        // the teardown.
        const QSignalBlocker block(ui->projectList);
        ui->projectList->clear();
    }
    {
        const QSignalBlocker block(ui->macroList);
        ui->macroList->clear();
    }
    if (MacroManager* macros = MacroManager::instance())
        macros->clearItems();
    hotkeys.clear();
    updateMenu();
}

// Without a manager there is nothing to save, and the result is true so that the caller sees no
// failure.
bool MacroWidget::write()
{
    MacroManager* macros = MacroManager::instance();
    if (!macros)
        return true;
    QStringList ids;
    for (int i = 0; i < ui->projectList->count(); ++i)
        if (MacroGroupItem* row = macroRow(i))
            ids << row->id();
    // Dragging macros changes just the rows, so the manager is put into row order here, before it
    // writes. With rows C, A, B it receives the ids in that order.
    macros->sortMacro(ids);
    if (macros->saveSetting())
        return true;
    // Path and error text go into one arg() call, which fills both places at once; a "%2" inside
    // the path is then not taken for a placeholder.
    QMessageBox::warning(nullptr, tr("Macro"),
                         tr("The macros could not be saved to %1:\n%2")
                             .arg(QDir::toNativeSeparators(macros->filePath()), macros->errorString()),
                         QMessageBox::Ok);
    return false;
}

// Takes no macro: the editor page shows whatever selectMacro last loaded for the current row.
void MacroWidget::openEditor()
{
    ui->stackedWidget->setCurrentIndex(EditorPage);
}

// The new name is not needed here, since the map holds ids and hotkeys; the call is there to have
// the menu rebuilt.
void MacroWidget::macroNameChange(QString)
{
    updateMenu();
}

void MacroWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

// A hidden panel must not go on recording. Releasing the button runs valueChange, which calls
// endMacro if the manager is still recording.
void MacroWidget::hideEvent(QHideEvent* event)
{
    ui->recording->setChecked(false);
    QWidget::hideEvent(event);
}

bool MacroWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The child removal marks the end of a drag, when the rows already stand in their new order.
    // Returning true keeps the event from the list itself.
    if (watched == ui->macroList && event->type() == QEvent::ChildRemoved) {
        stepsFromRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the rows the truth and replaces the manager's steps with them. A row without a MacroItem
// is left out, and its step would be lost, so each row needs its widget before this is called.
void MacroWidget::stepsFromRows()
{
    MacroManager* macros = MacroManager::instance();
    if (!macros)
        return;
    QList<Model> steps;
    for (int i = 0; i < ui->macroList->count(); ++i)
        if (MacroItem* row = stepRow(i))
            steps.append(row->step());
    macros->setMacroModels(steps);
}

// Works only as a slot, because sender() is null in a direct call. It can be entered again from
// within itself: a handler that toggles a button or changes the row or page causes a nested call,
// where sender() is the new source.
void MacroWidget::valueChange()
{
    QObject* from = sender();
    MacroManager* macros = MacroManager::instance();
    if (from == ui->createMacros || from == ui->newMacro) {
        createMacro();
    } else if (from == ui->removeMacro) {
        removeSelectedMacro();
    } else if (from == ui->projectList) {
        selectMacro();
    } else if (from == ui->addAction) {
        addStep();
    } else if (from == ui->removeAction) {
        removeStep();
    } else if (from == ui->duplicate) {
        duplicateStep();
    } else if (from == ui->upAction) {
        moveStep(QStringLiteral("up"));
    } else if (from == ui->downAction) {
        moveStep(QStringLiteral("down"));
    } else if (from == ui->recording) {
        if (macros) {
            // Releasing the button can also follow a recording that is already over, hence the
            // isRecording() test before endMacro.
            if (ui->recording->isChecked())
                macros->startMacro();
            else if (macros->isRecording())
                macros->endMacro();
        }
        // Recording and playing lock each other out: this line disables play during a recording,
        // and playShown disables recording during playback.
        ui->play->setEnabled(!ui->recording->isChecked());
    } else if (from == ui->play) {
        playShown();
    } else if (from == ui->gotoProjectList) {
        // Leaving the editor ends what was running there. The macro's row is then updated, as its
        // steps may have changed in the meantime.
        ui->recording->setChecked(false);
        ui->play->setChecked(false);
        if (MacroGroupItem* row = macroRow(ui->projectList->currentRow()))
            row->updateInfo();
        ui->stackedWidget->setCurrentIndex(ListPage);
    } else if (from == ui->groupPlay) {
        groupPlayChange();
    } else if (from == ui->stackedWidget) {
        setFixedWidth(460);
    } else if (from == ui->macroClose || from == ui->createMacroClose) {
        // The main window does the closing when there is one; hiding the panel directly is the
        // fallback.
        if (ProgramWindow* window = ProgramWindow::instance())
            window->showMacro(false);
        else
            hide();
    }
    // Runs after each handled signal, so removing the last macro leads to the "Create Macros" page
    // without the handler doing it. The page change calls valueChange once more, where the index
    // already matches and the chain ends.
    if (ui->projectList->count() == 0 && ui->stackedWidget->currentIndex() != NoMacroPage)
        ui->stackedWidget->setCurrentIndex(NoMacroPage);
}

// A cancelled dialog or an empty name returns before anything is changed.
void MacroWidget::createMacro()
{
    InputDialog dialog(nullptr);
    dialog.setWindowTitle(tr("Macro Name"));
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty())
        return;
    MacroManager* macros = MacroManager::instance();
    if (!macros)
        return;
    // Group play has to end before the row changes: its stop branch resets the progress of the
    // current row, and selectMacro updates playRow only while group play is off.
    ui->groupPlay->setChecked(false);
    MacroData* macro = macros->createMacro(dialog.name());
    appendMacroRow(macro);
    // Runs selectMacro for the new row, so the manager must already hold the macro at this point.
    ui->projectList->setCurrentRow(ui->projectList->count() - 1);
    hotkeys.insert(macro->id, QKeySequence());
    updateMenu();
    ui->stackedWidget->setCurrentIndex(EditorPage);
}

void MacroWidget::removeSelectedMacro()
{
    const int row = ui->projectList->currentRow();
    MacroGroupItem* item = macroRow(row);
    if (!item)
        return;
    const int answer = QMessageBoxEx::question(this, tr("Macro"), tr("Are you sure you want to remove this item?"),
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // Copied because the row widget goes away with its list item below, while the id is still
    // needed for the map.
    const QString id = item->id();
    if (MacroManager* macros = MacroManager::instance())
        macros->removeMacro(id);
    // takeItem can move the current row and so run selectMacro; the manager has dropped the macro
    // by then. A taken item belongs to the caller, hence the delete.
    delete ui->projectList->takeItem(row);
    hotkeys.remove(id);
    updateMenu();
}

// Brings the manager and the editor page in line with the current row. With no row or no manager
// it leaves everything as it was.
void MacroWidget::selectMacro()
{
    const int row = ui->projectList->currentRow();
    MacroGroupItem* item = macroRow(row);
    MacroManager* macros = MacroManager::instance();
    if (!item || !macros)
        return;
    // During group play playRow marks the place in the play list and is moved by playFinish alone.
    // If row 1 is playing and the operator clicks row 4, the play list still goes on with row 2.
    if (!ui->groupPlay->isChecked())
        playRow = row;
    macros->setCurrentMacro(item->id());
    MacroData* macro = macros->current();
    if (macro) {
        ui->gotoProjectList->setText(macro->name);
        // Showing the stored hotkey is not an entry by the operator. Unblocked, a change signal
        // would send it through the duplicate check in keySequenceChange.
        const QSignalBlocker block(ui->keySequence);
        ui->keySequence->setKeySequence(macro->hotkey);
    }
    const QSignalBlocker block(ui->macroList);
    ui->macroList->clear();
    if (macro)
        for (const Model& step : qAsConst(macro->models))
            appendStepRow(step);
}

void MacroWidget::addStep()
{
    Model step(0, 0, 0, 0, QString());
    step.delayTime = 1000;
    // playStep finds rows by id and stops at the first match, so each step needs an id of its own.
    step.id = QUuid::createUuid().toString();
    step.available = true;
    const QSignalBlocker block(ui->macroList);
    appendStepRow(step);
    if (MacroManager* macros = MacroManager::instance())
        macros->addModel(step);
    ui->macroList->setCurrentRow(ui->macroList->count() - 1);
}

void MacroWidget::removeStep()
{
    const int row = ui->macroList->currentRow();
    MacroItem* item = stepRow(row);
    if (!item)
        return;
    // The step is read from the row widget, so the manager has to be told before the row is
    // deleted.
    if (MacroManager* macros = MacroManager::instance())
        macros->removeModel(item->step());
    delete ui->macroList->takeItem(row);
}

// The copy goes to the end of the list, not below its source, and the source stays current.
// Copying row 1 of five rows (0 to 4) gives row 5.
void MacroWidget::duplicateStep()
{
    MacroItem* item = stepRow(ui->macroList->currentRow());
    if (!item)
        return;
    Model copy = item->step();
    // With the old id, playStep would show the copy's progress on the source row.
    copy.id = QUuid::createUuid().toString();
    const QSignalBlocker block(ui->macroList);
    appendStepRow(copy);
    if (MacroManager* macros = MacroManager::instance())
        macros->addModel(copy);
}

void MacroWidget::moveStep(const QString& direction)
{
    if (ui->macroList->currentRow() < 0)
        return;
    listItemSwap(ui->macroList, direction);
    stepsFromRows();
}

// Moves the current row by one place. Anything other than "up", in whatever case, counts as down.
// At either end nothing happens: row 0 moved up gives target -1 and returns.
void MacroWidget::listItemSwap(QListWidget* list, QString direction)
{
    const QSignalBlocker block(list);
    const int row = list->currentRow();
    if (row < 0)
        return;
    const bool up = direction.toLower() == QLatin1String("up");
    const int target = up ? row - 1 : row + 1;
    if (target < 0 || target >= list->count())
        return;
    auto* old = qobject_cast<MacroItem*>(list->itemWidget(list->item(row)));
    // The row's widget does not outlive takeItem, so its step is saved first and a new widget is
    // built from it below.
    const Model step = old ? old->step() : Model();
    QListWidgetItem* item = list->takeItem(row);
    // target counts positions after the removal, which is right both ways. In A, B, C, moving row
    // 0 down takes A out, leaving B, C, and inserting at 1 gives B, A, C.
    list->insertItem(target, item);
    list->setCurrentRow(target);
    auto* widget = new MacroItem(step, nullptr);
    item->setSizeHint(widget->size());
    list->setItemWidget(item, widget);
}

void MacroWidget::playShown()
{
    MacroManager* macros = MacroManager::instance();
    // With no steps the button springs back silently, and neither the manager nor the recording
    // button is touched.
    if (ui->macroList->count() == 0) {
        const QSignalBlocker block(ui->play);
        ui->play->setChecked(false);
        return;
    }
    if (ui->play->isChecked()) {
        if (macros)
            macros->playMacro();
    } else {
        if (macros)
            macros->stopMacro();
        // playStep makes the step being played the current row, so that is the one whose progress
        // has to stop.
        if (MacroItem* row = stepRow(ui->macroList->currentRow()))
            row->stopProgress();
    }
    ui->recording->setEnabled(!ui->play->isChecked());
}

// Handles both directions of the group play button. playMacro takes no id, so it relies on
// selectMacro having made the current row's macro the manager's current one.
void MacroWidget::groupPlayChange()
{
    MacroManager* macros = MacroManager::instance();
    if (ui->groupPlay->isChecked()) {
        MacroGroupItem* row = macroRow(ui->projectList->currentRow());
        MacroData* macro = row && macros ? macros->findMacro(row->id()) : nullptr;
        // A macro with a duration below 1, such as 0, is not started. The button then goes back
        // with its signal blocked, so the stop branch below does not run for a playback that never
        // began.
        if (macro && macro->duration() >= 1) {
            macros->playMacro();
            row->playProgress();
            ui->recording->setEnabled(false);
            ui->play->setEnabled(false);
        } else {
            const QSignalBlocker block(ui->groupPlay);
            ui->groupPlay->setChecked(false);
        }
        return;
    }
    ui->recording->setEnabled(true);
    ui->play->setEnabled(true);
    if (macros)
        macros->stopMacro();
    if (MacroGroupItem* row = macroRow(ui->projectList->currentRow()))
        row->stopProgress();
}

// Shows a step the manager has just reported. Unlike addStep it does not call addModel.
void MacroWidget::record(Model model)
{
    const QSignalBlocker block(ui->macroList);
    appendStepRow(model);
    ui->macroList->setCurrentRow(ui->macroList->count() - 1);
}

// The old step is stopped before the new one starts. When both have the same id, as with a single
// step played again, the row's progress is therefore restarted and not cut off. An id with no row
// is passed over.
void MacroWidget::playStep(Model previous, Model current)
{
    for (int i = 0; i < ui->macroList->count(); ++i)
        if (MacroItem* row = stepRow(i))
            if (row->step().id == previous.id) {
                row->stopProgress();
                break;
            }
    for (int i = 0; i < ui->macroList->count(); ++i)
        if (MacroItem* row = stepRow(i))
            if (row->step().id == current.id) {
                ui->macroList->setCurrentRow(i);
                row->playProgress();
                break;
            }
}

void MacroWidget::playRowAt(int row)
{
    // Selecting comes first, since it makes the manager's current macro follow the row. In a list
    // of one the row is already current, no signal is sent and the macro set earlier stays in
    // force.
    ui->projectList->setCurrentRow(row);
    if (MacroManager* macros = MacroManager::instance())
        macros->playMacro();
    if (MacroGroupItem* item = macroRow(row))
        item->playProgress();
}

// Decides what follows a finished macro. Progress is cleared first, then repeat and playlist
// choose between the same macro, the next one and the end.
void MacroWidget::playFinish()
{
    if (MacroItem* row = stepRow(ui->macroList->currentRow()))
        row->stopProgress();
    // If the editor's play button was down, this runs playShown, which also enables recording
    // again.
    ui->play->setChecked(false);
    for (int i = 0; i < ui->projectList->count(); ++i)
        if (MacroGroupItem* row = macroRow(i))
            row->stopProgress();
    const bool repeat = ui->groupRepeat->isChecked();
    const bool playlist = ui->groupPlaylist->isChecked();
    const int last = ui->projectList->count() - 1;
    if (repeat && !playlist) {
        // Playback started in the editor ends here as well; the check restricts repetition to
        // group play.
        if (ui->groupPlay->isChecked()) {
            if (MacroManager* macros = MacroManager::instance())
                macros->playMacro();
            if (MacroGroupItem* row = macroRow(ui->projectList->currentRow()))
                row->playProgress();
        }
    } else if (repeat && playlist) {
        if (ui->groupPlay->isChecked()) {
            // Wraps around at the end. With three macros last is 2, so playRow goes from 0 to 1,
            // from 1 to 2 and from 2 back to 0.
            playRow = playRow >= last ? 0 : playRow + 1;
            playRowAt(playRow);
        }
    } else if (!repeat && !playlist) {
        // Releasing the button runs the stop branch of groupPlayChange, which enables the editor's
        // play and recording buttons again.
        ui->groupPlay->setChecked(false);
    } else {
        // A play list without repeat ends after its last row: with three macros, group play is
        // released once playRow is 2.
        if (playRow >= last) {
            ui->groupPlay->setChecked(false);
        } else {
            playRow = playRow + 1;
            if (ui->groupPlay->isChecked())
                playRowAt(playRow);
        }
    }
}

void MacroWidget::activated()
{
    // The macro is identified by the action that sent the signal, so a call from anywhere else
    // does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString id = action->data().toString();
    int row = -1;
    for (int i = 0; i < ui->projectList->count(); ++i)
        if (MacroGroupItem* item = macroRow(i))
            if (item->id() == id) {
                row = i;
                break;
            }
    if (ui->groupPlay->isChecked()) {
        // Stopped before the selection moves, because groupPlayChange resets the progress of the
        // row that is current at that moment.
        ui->groupPlay->setChecked(false);
        if (row >= 0)
            ui->projectList->setCurrentRow(row);
        return;
    }
    // Selected while group play is still off, so selectMacro also sets playRow; checking the
    // button afterwards plays this row, and a play list goes on from it.
    if (row >= 0)
        ui->projectList->setCurrentRow(row);
    ui->groupPlay->setChecked(true);
}

// Accepts a hotkey for the current macro only if neither the application's hotkeys nor the macros
// already use it.
void MacroWidget::keySequenceChange(QKeySequence sequence)
{
    MacroGroupItem* row = macroRow(ui->projectList->currentRow());
    MacroManager* macros = MacroManager::instance();
    if (!row || !macros)
        return;
    HotkeyManager* keys = HotkeyManager::instance();
    if ((keys && keys->hotkeyContains(sequence)) || macros->hotkeyContains(sequence)) {
        QMessageBox::warning(nullptr, tr("Warning"),
                             tr("'%1' is already in use. try another shortcut.")
                                 .arg(sequence.toString(QKeySequence::PortableText)),
                             QMessageBox::Ok);
        // Putting the former sequence back must not enter this handler again, hence the blocker.
        const QSignalBlocker block(ui->keySequence);
        ui->keySequence->setKeySequence(ui->keySequence->oldKeySequence());
        return;
    }
    if (MacroData* macro = macros->findMacro(row->id())) {
        // The hotkey is kept in two places: in the macro, from which selectMacro shows it, and in
        // the map that goes to the menu. Both have to change together.
        macro->hotkey = sequence;
        hotkeys.insert(macro->id, sequence);
        updateMenu();
    }
}
