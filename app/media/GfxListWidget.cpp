/*
 * Builds the browser's form, fills and stores its contents list, and turns a change of the current
 * entry into a media change of the slot named by m_layout and m_index. Data runs from the stored
 * array of read() through loadMedia() into MovieItem rows, and back through write(), which
 * rebuilds the array from the rows. A new current row leads to playContents(), which hands a
 * preset to MediaManager and then has the scene list rebuilt. initModelBinding() has to come
 * before loadItems(), since the section name and the slot derive from the numbers it stores. Until
 * loadItems() sets itemsLoaded, selecting a row does not reach the slot.
 */
#include "app/media/GfxListWidget.h"

#include "app/common/SharedTables.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/inputs/Kinet.h"
#include "app/media/MePropertyWidget.h"
#include "app/media/MediaListSteps.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaSlider.h"
#include "app/media/MediaTimeSetting.h"
#include "app/media/TransportForm.h"
#include "app/project/ProjectManager.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/library/MovieItem.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonObject>
#include <QSettings>

namespace {

ListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new ListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumWidth(200);
    // Clicking a row leaves the keyboard focus where it was. The constructor gives the scene list
    // its focus back; the contents list stays without.
    list->setFocusPolicy(Qt::NoFocus);
    // With this policy Qt emits customContextMenuRequested, which the constructor connects to
    // showContextMenu(); the default policy would not emit it.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QToolButton* listButton(QWidget* parent, const char* name, const char* text, const char* icon)
{
    QToolButton* b = TransportForm::button(parent, name, icon, QSize(28, 0));
    b->setText(QLatin1String(text));
    b->setAutoRaise(true);
    return b;
}

// The name carries a %1 that the index replaces: "contentsSplitter_%1" with index 1 gives
// "contentsSplitter_1". The layout type does not enter the key, so the destructor and
// initModelBinding() agree as long as both pass the same index.
QString settingsKey(const char* name, int index)
{
    return QString::fromLatin1(name).arg(index);
}

// A column's heading takes the room its column has beside the buttons: no text of it widens the
// column (a longer one is shortened), so nothing moves when it changes.
void placeHeading(QGridLayout* grid, QLabel* heading)
{
    // Ignored makes the layout disregard the label's size hint, so setText() cannot push the
    // column wider. It also leaves the label without a least width, which fitHeadingCaption() then
    // supplies.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->setColumnStretch(0, 1);
}

// The heading's least width: its caption whole.
void fitHeadingCaption(QLabel* heading)
{
    // A minimum left from an earlier, longer caption is cleared first, so that it cannot enter the
    // hint measured on the next line.
    heading->setMinimumWidth(0);
    heading->setMinimumWidth(heading->minimumSizeHint().width());
}

} // namespace

// The form is created without initial values, so its pointers may not be read before this has run.
// Three panes result: the contents list on the left, and in a second, nested splitter the scene
// list and the property panel.
void Ui_GfxListWidget::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("GfxListWidget"));
    root->resize(726, 393);
    QVBoxLayout* verticalLayout = TransportForm::setupTop(root, *this);

    contentsSplitter = new Splitter(root);
    contentsSplitter->setObjectName(QStringLiteral("contentsSplitter"));
    contentsSplitter->setOrientation(Qt::Horizontal);
    contentsSplitter->setChildrenCollapsible(false);
    contentsGroup = new QWidget(contentsSplitter);
    contentsGroup->setObjectName(QStringLiteral("contentsGroup"));
    auto* contentsGrid = new QGridLayout(contentsGroup);
    contentsGrid->setContentsMargins(0, 0, 0, 0);
    contentsList = makeList(contentsGroup, "contentsList");
    // The list spans the whole row above its tools: heading in column 0, spacer in 1 and 2,
    // buttons in 3 and 4, five columns together. The scene grid spans six because it has a third
    // button; a further button needs a wider span.
    contentsGrid->addWidget(contentsList, 0, 0, 1, 5);
    label_2 = new QLabel(contentsGroup);
    label_2->setObjectName(QStringLiteral("label_2"));
    contentsGrid->addWidget(label_2, 1, 0);
    placeHeading(contentsGrid, label_2);
    contentsGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 1, 2);
    addContents = listButton(contentsGroup, "addContents", "+", ":/resources/appicons/macro_add.png");
    removeContents = listButton(contentsGroup, "removeContents", "-", ":/resources/appicons/macro_remove.png");
    contentsGrid->addWidget(addContents, 1, 3);
    contentsGrid->addWidget(removeContents, 1, 4);
    contentsSplitter->addWidget(contentsGroup);

    sceneSplitter = new Splitter(contentsSplitter);
    sceneSplitter->setObjectName(QStringLiteral("sceneSplitter"));
    sceneSplitter->setOrientation(Qt::Horizontal);
    sceneSplitter->setChildrenCollapsible(false);
    sceneGroup = new QWidget(sceneSplitter);
    sceneGroup->setObjectName(QStringLiteral("sceneGroup"));
    auto* sceneGrid = new QGridLayout(sceneGroup);
    sceneGrid->setContentsMargins(0, 0, 0, 0);
    sceneList = makeList(sceneGroup, "sceneList");
    sceneGrid->addWidget(sceneList, 0, 0, 1, 6);
    label_3 = new QLabel(sceneGroup);
    label_3->setObjectName(QStringLiteral("label_3"));
    sceneGrid->addWidget(label_3, 1, 0);
    placeHeading(sceneGrid, label_3);
    sceneGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 1, 2);
    duplicateScene = listButton(sceneGroup, "duplicateScene", "++", ":/resources/appicons/macro_duplicate.png");
    addScene = listButton(sceneGroup, "addScene", "+", ":/resources/appicons/macro_add.png");
    removeScene = listButton(sceneGroup, "removeScene", "-", ":/resources/appicons/macro_remove.png");
    sceneGrid->addWidget(duplicateScene, 1, 3);
    sceneGrid->addWidget(addScene, 1, 4);
    sceneGrid->addWidget(removeScene, 1, 5);
    sceneSplitter->addWidget(sceneGroup);
    propertyWidget = new MePropertyWidget(sceneSplitter);
    propertyWidget->setObjectName(QStringLiteral("propertyWidget"));
    // Held between 200 and 300 pixels, the panel leaves the width gained by a larger window to the
    // lists.
    propertyWidget->setMinimumWidth(200);
    propertyWidget->setMaximumWidth(300);
    sceneSplitter->addWidget(propertyWidget);
    contentsSplitter->addWidget(sceneSplitter);
    verticalLayout->addWidget(contentsSplitter);
    // The bar has to be in the layout before the slider is placed, because the slider's row is
    // found by looking up controlContainer. For a widget that is not in the layout indexOf() gives
    // -1, and insertWidget() would then append the slider at the bottom.
    verticalLayout->addWidget(TransportForm::setupTransportBar(root, *this));
    // The M/E half of the window is narrow: the position bar with its times gets a row of its
    // own above the buttons, so that no time is cut.
    verticalLayout->insertWidget(verticalLayout->indexOf(controlContainer), positionSlider);
}

void Ui_GfxListWidget::retranslateUi(QWidget*)
{
    // The form is a plain struct without a tr() of its own, so the translation context is named
    // here and has to match the class name that the texts are filed under.
    auto tr = [](const char* text) { return QCoreApplication::translate("GfxListWidget", text); };
    TransportForm::translate(*this, "GfxListWidget");
    label_2->setText(tr("  Contents"));
    label_3->setText(tr("  Scene"));
    // Measured after the captions are set, since the least width comes from the current text and
    // so differs between languages.
    fitHeadingCaption(label_2);
    fitHeadingCaption(label_3);
}

GfxListWidget::GfxListWidget(QWidget* parent) : QWidget(parent), ui(new Ui_GfxListWidget)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Both lists share one menu slot, which tells them apart by sender().
    for (ListWidget* list : {ui->contentsList, ui->sceneList}) {
        MediaListSteps::setupThumbnailGrid(list, thumbnailSize);
        connect(list, &QWidget::customContextMenuRequested, this, &GfxListWidget::showContextMenu);
    }
    ui->sceneList->setFocusPolicy(Qt::StrongFocus);
    connect(ui->multiSelect, &QToolButton::toggled, this, &GfxListWidget::selectModeChange);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &GfxListWidget::textFilterChanged);
    // currentItemChanged also fires when code changes the current row, not just the operator.
    // playContents() therefore checks itemsLoaded before it touches the slot.
    connect(ui->contentsList, &QListWidget::currentItemChanged, this, &GfxListWidget::contentsItemChanged);
    connect(ui->sceneList, &QListWidget::currentItemChanged, this, &GfxListWidget::sceneItemChanged);
    connect(ui->importMedia, &QToolButton::clicked, this, &GfxListWidget::importMedia);
    connect(ui->contentsList, &QListWidget::itemClicked, this, &GfxListWidget::itemClick);
    connect(ui->contentsList, &QListWidget::itemDoubleClicked, this, &GfxListWidget::itemDoubleClick);
    RangeSlider* slider = ui->positionSlider->slider();
    connect(slider, &RangeSlider::mainValueChanged, this, &GfxListWidget::positionChange);
    connect(slider, &RangeSlider::mousePressed, this, &GfxListWidget::sliderPress);
    connect(ui->previousFrame, &QToolButton::clicked, this, &GfxListWidget::previousFrame);
    connect(ui->nextFrame, &QToolButton::clicked, this, &GfxListWidget::nextFrame);
    connect(ui->contentsList, &ListWidget::itemMoved, this, &GfxListWidget::contentsItemMove);
    connect(ui->sceneList, &ListWidget::itemMoved, this, &GfxListWidget::sceneItemMove);
    // Only the interval is set here; the timer is not started, so offAirCheck() does not run yet.
    m_offAirWatch.setInterval(200);
    connect(&m_offAirWatch, &QTimer::timeout, this, &GfxListWidget::offAirCheck);
    // Taken after retranslateUi(), so the translated caption is the full text that later
    // shortening starts from.
    m_sceneHeading = ui->label_3->text();
    // The label's resize events pass through eventFilter(), which shortens the heading anew for
    // the new width.
    ui->label_3->installEventFilter(this);
    connect(&m_imports, &ThumbnailQueue::fileRead, this, &GfxListWidget::importRead);
    connect(&m_imports, &ThumbnailQueue::pickRead, this, &GfxListWidget::importEnded);
}

void GfxListWidget::setSceneHeading(const QString& text, const QString& tip)
{
    m_sceneHeading = text;
    ui->label_3->setToolTip(tip);
    fitSceneHeading();
}

// Shortens m_sceneHeading and not the label's own text: a heading once cut to an ellipsis could
// otherwise never grow back when the column widens. The label's ignored width hint keeps the new
// text from causing another resize in turn.
void GfxListWidget::fitSceneHeading()
{
    QLabel* heading = ui->label_3;
    const int room = heading->contentsRect().width();
    heading->setText(heading->fontMetrics().elidedText(m_sceneHeading, Qt::ElideRight, room));
}

bool GfxListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->label_3 && event->type() == QEvent::Resize)
        fitSceneHeading();
    // The event is passed on and not swallowed, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

GfxListWidget::~GfxListWidget()
{
    // A project still being read is not waited for.
    m_imports.letGo();
    dropDiskCopy();
    // m_index is -1 until initModelBinding() has run. Without this check a browser that was never
    // bound would store its sizes under "contentsSplitter_-1".
    if (m_index >= 0) {
        QSettings settings;
        settings.setValue(settingsKey("contentsSplitter_%1", m_index), QVariant::fromValue(ui->contentsSplitter->sizes()));
        settings.setValue(settingsKey("sceneSplitter_%1", m_index), QVariant::fromValue(ui->sceneSplitter->sizes()));
        settings.sync();
    }
    // Frees only the struct of pointers. The widgets are children of this widget and are deleted
    // by the QWidget destructor afterwards.
    delete ui;
}

QListWidget* GfxListWidget::listWidget() const
{
    return ui->contentsList;
}

MediaSlider* GfxListWidget::mediaSlider() const
{
    return ui->positionSlider;
}

// Meant to be called once per browser: a second call would make each connection again, and one
// click on a button would then run its slot twice.
void GfxListWidget::initModelBinding(int layout, int index)
{
    m_layout = layout;
    m_index = index;
    QSettings settings;
    const QList<int> contentsSizes = settings.value(settingsKey("contentsSplitter_%1", index)).value<QList<int>>();
    // On a first run nothing is stored and the list is empty; the splitter then keeps the sizes
    // its layout gives it.
    if (!contentsSizes.isEmpty())
        ui->contentsSplitter->setSizes(contentsSizes);
    const QList<int> sceneSizes = settings.value(settingsKey("sceneSplitter_%1", index)).value<QList<int>>();
    if (!sceneSizes.isEmpty())
        ui->sceneSplitter->setSizes(sceneSizes);
    ui->contentsList->setLayoutType(layout, index);
    ui->sceneList->setLayoutType(layout, index);
    if (ModelManager* model = ModelManager::instance()) {
        // The casts pick the int overloads of setValue and valueChanged, which connect() could not
        // choose between by name alone.
        auto setInt = static_cast<void (Variant::*)(int)>(&Variant::setValue);
        auto intChanged = static_cast<void (Variant::*)(int)>(&Variant::valueChanged);
        Variant* select = model->variant(CommandType::MediaSelect, layout, index);
        Variant* scene = model->variant(CommandType::MeSelectScene, layout, index);
        // The binding runs both ways: a selection in a list sets the control value, and a change
        // of the value, from whatever source, selects the row. Each value is tested on its own, so
        // one that is absent leaves the other list bound.
        if (select)
            connect(ui->contentsList, &ListWidget::itemSelectionChanged, select, setInt);
        if (scene)
            connect(ui->sceneList, &ListWidget::itemSelectionChanged, scene, setInt);
        if (select)
            connect(select, intChanged, this, &GfxListWidget::currentRowChange);
        if (scene)
            connect(scene, intChanged, this, &GfxListWidget::currentSceneChange);
    }
    TransportForm::bindValues(*ui, layout, index);
    ui->propertyWidget->initModelBinding(layout, index);
    if (KinetEngine* engine = KinetEngine::instance())
        engine->addVideoRender(ui->propertyWidget);
    if (MediaGroup* slot = group()) {
        // Queued, so the slider is updated from this thread's event loop and not inside the call
        // that reports the position, whichever thread makes it.
        connect(slot, &MediaGroup::positionChanged, ui->positionSlider, &MediaSlider::positionChange, Qt::QueuedConnection);
        connect(slot, &MediaGroup::positionChanged, ui->positionSlider, &MediaSlider::mainValueChange,
                Qt::QueuedConnection);
    }
    TransportForm::setToolTips(*ui, "GfxListWidget");
    ui->addContents->setToolTip(tr("Add Contents"));
    ui->removeContents->setToolTip(tr("Remove Contents"));
    ui->duplicateScene->setToolTip(tr("Duplicate Scene"));
    ui->addScene->setToolTip(tr("Add Scene"));
    ui->removeScene->setToolTip(tr("Remove Scene"));
    // The add, remove and duplicate buttons are connected here and not in the constructor, so they
    // do nothing before the browser has a slot to act on.
    connect(ui->addContents, &QToolButton::clicked, this, &GfxListWidget::addContents);
    connect(ui->removeContents, &QToolButton::clicked, this, &GfxListWidget::removeContents);
    connect(ui->duplicateScene, &QToolButton::clicked, this, &GfxListWidget::duplicateScene);
    connect(ui->addScene, &QToolButton::clicked, this, &GfxListWidget::addScene);
    connect(ui->removeScene, &QToolButton::clicked, this, &GfxListWidget::removeScene);
}

// Looked up anew on each call and not held, so no stale pointer is kept. The result may be null,
// as when there is no MediaManager, and callers that use it directly have to test it.
MediaGroup* GfxListWidget::group() const
{
    MediaManager* media = MediaManager::instance();
    return media ? media->itemOfType(m_layout, m_index) : nullptr;
}

// This name is the key of the stored section for read() as well as write(). Both have to go
// through here, or a saved list would not be found again.
QString GfxListWidget::displayName() const
{
    return ModelManager::DisplayLayoutName(m_layout, m_index, true, true);
}

QJsonArray GfxListWidget::read() const
{
    return MediaListSteps::readSection(displayName());
}

// Counts the stored elements and not the rows, so it already gives the number to come before
// loadItems() has run.
int GfxListWidget::itemCount() const
{
    return read().size();
}

// Rows are appended without a check for duplicates, so clearItems() has to come between two loads.
// The list is stored again only when at least one file was dropped.
bool GfxListWidget::loadItems()
{
    ui->positionSlider->initialize();
    // Files that cannot be opened (told as they are read) leave the project's list.
    if (loadMedia(read()) > 0)
        write();
    // Set last, so that a current row arising while the list fills does not start playback.
    itemsLoaded = true;
    return true;
}

void GfxListWidget::clearItems()
{
    // What is still read of a pick is of the list that goes.
    m_imports.letGo();
    // Reset before the lists are cleared: clearing changes the current row, and playContents()
    // would otherwise answer that by emptying the slot.
    itemsLoaded = false;
    ui->positionSlider->deInitialize();
    ui->sceneList->clear();
    ui->contentsList->clear();
    ui->propertyWidget->clearItems();
    ui->play->setChecked(false);
}

double GfxListWidget::itemDuration(const QListWidgetItem* item)
{
    return MediaListWidget::itemDuration(item);
}

// On success the caller owns the new item until it hands it to a list. On failure the half-made
// item is deleted and null returned; without a ProgramWindow the refusal is not told, so the null
// is the only sign.
MovieItem* GfxListWidget::makeItem(const QString& path, ProgramWindow::FileAttempt attempt,
                                   ProgramWindow::FilePick pick) const
{
    auto* item = new MovieItem;
    QString why;
    if (item->loadThumbnail(path, nullptr, thumbnailSize, ui->contentsList->font(), &why))
        return item;
    delete item;
    if (ProgramWindow* window = ProgramWindow::instance())
        window->reportFileRefused(path, why, attempt, pick);
    return nullptr;
}

int GfxListWidget::loadMedia(const QJsonArray& elements)
{
    int dropped = 0;
    ProjectManager* project = ProjectManager::instance();
    const QString contents = project ? project->contentsSettings()->contentsPath : QString();
    for (const QJsonValue& element : elements) {
        const QVariantMap map = element.toObject().toVariantMap();
        // An element that is not an object also becomes an empty map, and is passed over without
        // counting as dropped.
        if (map.isEmpty())
            continue;
        // Each element is an object with one pair, path to duration. From {"intro": 4.5} the path
        // is "intro" and the duration 4.5; a value that is not a number gives 0.
        QString path = map.firstKey();
        const double duration = map.first().toDouble();
        if (!QFileInfo::exists(path) && !contents.isEmpty()) {
            // A bare file name (as the shipped sample stores) is found below the Contents folder.
            QDirIterator it(contents, {"*." + ProjectFileExtension}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // fileName() has no folder part, so only an entry stored as a bare name can match.
                // The first match ends the search; without one the path stays as stored and
                // makeItem() reports it.
                if (it.fileName() == path) {
                    path = it.filePath();
                    break;
                }
            }
        }
        if (MovieItem* item = makeItem(path, ProgramWindow::FileAttempt::Reading)) {
            // The list takes ownership of the item here.
            ui->contentsList->addItem(item);
            // A stored duration of 0 or less is ignored, and the entry keeps what it was made
            // with.
            if (duration > 0 && item->kind() == MovieItem::Scene)
                MediaListWidget::setItemDuration(item, duration);
        } else {
            ++dropped;
        }
        // Sent for a refused file as well as for a listed one.
        emit loaded(m_layout, 1);
    }
    return dropped;
}

// Stores the rows in list order. Rows of 5 and 8 seconds for a and b become [{"a": 5}, {"b": 8}];
// an array of small objects keeps the order, which one object with sorted keys would lose. The
// cast relies on each row of contentsList being a MovieItem, so no other item type may be added to
// it.
void GfxListWidget::write()
{
    QJsonArray elements;
    for (int row = 0; row < ui->contentsList->count(); ++row) {
        auto* item = static_cast<MovieItem*>(ui->contentsList->item(row));
        elements.append(QJsonObject{{item->mediaPath(), itemDuration(item)}});
    }
    MediaListSteps::writeSection(displayName(), elements);
}

MovieItem* GfxListWidget::findItem(const QString& path) const
{
    return MediaListSteps::findItem(ui->contentsList, path);
}

void GfxListWidget::contentsItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    playContents(current, QString());
}

void GfxListWidget::playContents(QListWidgetItem* current, const QString& scene)
{
    // With multiple selection on, a changed current row only belongs to marking entries, and the
    // slot keeps what it plays.
    if (!itemsLoaded || ui->contentsList->selectionMode() != QAbstractItemView::SingleSelection)
        return;
    MediaManager* media = MediaManager::instance();
    ProjectManager* project = ProjectManager::instance();
    if (!media || !project)
        return;
    // The panel lets go of the playing document before the slot replaces it.
    ui->propertyWidget->stopCamera();
    // The listing of a file on disk belongs to the entry being left, so it ends before the next
    // one is shown.
    dropDiskCopy();
    ui->propertyWidget->clearItems();
    // No current entry, as after the last one is removed, empties the slot and the scene list
    // together.
    if (!current) {
        ui->sceneList->clear();
        media->setMedia(m_layout, m_index, nullptr);
        return;
    }
    auto* item = static_cast<MovieItem*>(current);
    // The project's preset is the starting point; kind, duration and path of the entry are laid
    // over it. The object lives only until this method returns.
    MediaPreset preset(*project->projectPreset());
    preset.mediaInfo()->kind = EnumType::MediaScene;
    preset.mediaInfo()->duration = itemDuration(item);
    SourcePath::set(preset, item->mediaPath());
    media->setMedia(m_layout, m_index, &preset);
    // Has to follow setMedia(), since the scenes are listed from what the slot plays.
    rebuildScenes(scene);
}

void GfxListWidget::removeContents()
{
    // Nothing is removed while the studio window is visible.
    if (ProjectManager* project = ProjectManager::instance())
        if (project->studio() && project->studio()->isVisible())
            return;
    QListWidget* list = ui->contentsList;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    if (!MediaListSteps::confirmRemove(this, "GfxListWidget"))
        return;
    // The paths are gathered before the items are deleted, because the pointers in selected are
    // invalid afterwards.
    const QStringList paths = MediaListSteps::pathsOf(selected);
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    qDeleteAll(selected);
    const bool rememberedGone = paths.contains(rememberedPath);
    if (rememberedGone)
        ui->sceneList->clear();
    // While several entries are marked, playContents() returns early and the deletion above does
    // not reach the slot. The slot is therefore emptied here, when no entry is left or the
    // remembered one is among those removed.
    if (list->count() == 0 || rememberedGone) {
        ui->propertyWidget->clearItems();
        if (MediaManager* media = MediaManager::instance())
            media->setMedia(m_layout, m_index, nullptr);
        MediaListSteps::clearCurrentQuietly(list);
    }
    ui->play->setChecked(false);
    write();
}

void GfxListWidget::durationContents()
{
    if (MediaListSteps::askDuration(this, group(), ui->contentsList->selectedItems()))
        write();
}

void GfxListWidget::currentRowChange(int row)
{
    MediaListSteps::selectRow(ui->contentsList, row);
}

// previousFrame() and nextFrame() do not seek themselves: they set the slider's main value, whose
// change signal is connected here.
void GfxListWidget::positionChange(int value)
{
    if (MediaManager* media = MediaManager::instance())
        media->seeking(m_layout, m_index, value);
}

void GfxListWidget::textFilterChanged(const QString& text)
{
    MediaListSteps::filterItems(ui->contentsList, text);
}

// Works only as a slot: called directly, sender() is null and matches neither list, so no menu
// appears.
void GfxListWidget::showContextMenu(const QPoint& pos)
{
    if (sender() == ui->sceneList)
        return showSceneMenu(pos);
    if (sender() != ui->contentsList)
        return;
    QListWidget* list = ui->contentsList;
    QListWidgetItem* under = list->itemAt(pos);
    const bool single = list->selectionMode() == QAbstractItemView::SingleSelection;
    Menu menu(this);
    menu.setTitle(tr("Context menu"));
    QAction* add = nullptr;
    QAction* duration = nullptr;
    QAction* selectAll = nullptr;
    QAction* unselectAll = nullptr;
    QAction* remove = nullptr;
    if (single) {
        add = menu.addAction(tr("Add"));
        // Duration is offered only when the slot's project may be edited. Otherwise the action
        // stays null and is left out.
        if (isEnableEdit(group())) {
            duration = menu.addAction(tr("Duration"));
            duration->setEnabled(under != nullptr);
        }
        menu.addSeparator();
        remove = menu.addAction(tr("Remove"));
        remove->setEnabled(under != nullptr);
    } else if (under) {
        selectAll = menu.addAction(tr("Select All"));
        unselectAll = menu.addAction(tr("Unselect All"));
        menu.addSeparator();
        remove = menu.addAction(tr("Remove"));
        // Here the marked entries count, not the one under the pointer, since removeContents()
        // works on the selection.
        remove->setEnabled(!list->selectedItems().isEmpty());
    } else {
        return;
    }
    QAction* chosen = menu.exec(list->mapToGlobal(pos));
    // A dismissed menu has to return at this point. Actions that were not added are null too, so
    // in single mode a null choice would equal selectAll and change the selection.
    if (!chosen)
        return;
    if (chosen == selectAll || chosen == unselectAll) {
        MediaListSteps::selectAllQuietly(list, chosen == selectAll);
    } else if (chosen == add) {
        addContents();
    } else if (chosen == remove) {
        removeContents();
    } else if (chosen == duration) {
        durationContents();
    }
}


void GfxListWidget::selectModeChange(bool value)
{
    MediaListSteps::setMultiSelect(ui->contentsList, ui->controlContainer, value, rememberedPath);
    // Adding is withheld while several entries are marked, in step with the context menu, which
    // offers Add in single mode only.
    ui->addContents->setVisible(!value);
}

void GfxListWidget::itemClick(QListWidgetItem*)
{
    rereadChangedTitle();
    // The contents list takes no focus itself, so a click on an entry hands the keyboard to the
    // position slider.
    ui->positionSlider->slider()->setFocus(Qt::OtherFocusReason);
}

void GfxListWidget::itemDoubleClick(QListWidgetItem* item)
{
    // askEdit() opens the project of the slot and not that of the item passed in, so a double
    // click counts only on the entry that is current.
    if (!item || item != ui->contentsList->currentItem())
        return;
    // A file changed on disk is dealt with before the project is opened for editing.
    rereadChangedTitle();
    askEdit(group());
}

void GfxListWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rereadChangedTitle();
}

void GfxListWidget::previousFrame()
{
    RangeSlider* slider = ui->positionSlider->slider();
    // Stops at the first frame: from 0 the step gives -1, which qMax turns back into 0.
    slider->setMainValue(qMax(0, slider->mainValue() - 1));
    if (MediaGroup* slot = group())
        slot->setPlay(false);
}

void GfxListWidget::nextFrame()
{
    RangeSlider* slider = ui->positionSlider->slider();
    // Stops at the end: with a maximum of 250, a step from 250 gives 251 and qMin keeps 250.
    slider->setMainValue(qMin(slider->maximum(), slider->mainValue() + 1));
    if (MediaGroup* slot = group())
        slot->setPlay(false);
}

// Playback stops as soon as the slider is pressed, so that the running position does not pull
// against the drag.
void GfxListWidget::sliderPress()
{
    if (MediaGroup* slot = group())
        slot->setPlay(false);
}

void GfxListWidget::contentsItemMove(QListWidgetItem* src, QListWidgetItem* dst)
{
    // Row order is the stored order, so the list is written again, but only when moveItem()
    // reports a move.
    if (MediaListSteps::moveItem(ui->contentsList, src, dst, MediaListSteps::selectionValue(m_layout, m_index)))
        write();
}

