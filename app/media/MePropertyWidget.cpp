/*
 * Keeps two columns of widgets in step with one scene and moves that scene's camera.
 * setupListView() fills both columns and clearItems() empties them; between the two, the slots
 * reach the scene through liveScene(), which turns null once a watched document has gone. Picking
 * a view ends in cameraItemChanged(), which stores the start and the target and sets m_moving.
 * From then on mixingFinished(), called from the engine's thread, queues render() on this object's
 * own thread, one step a call, until the duration is used up. Edits in the text and shape rows
 * take another path, through editingFinish(), which saves the slot's project and asks for a
 * redraw.
 */
#include "app/media/MePropertyWidget.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/media/ClockItem.h"
#include "app/media/RollTextItem.h"
#include "app/media/ShapeItem.h"
#include "app/media/TextItem.h"
#include "app/project/ProjectManager.h"
#include "app/common/InputDialog.h"
#include "app/studio/library/KinetListView.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/library/MovieItem.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/animation/AnimationCamera.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/LiveLayers.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/small/Widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Compared with the number a layer's editorType() returns, so the values must match it. ShapeLayer
// to PolygonLayer must stay one unbroken run, because setupListView() tests them as a range: 104
// lies within 103 to 106 and gets a shape row.
enum LayerKind { MediaLayer = 100, ShapeLayer = 103, RectangleLayer = 104, EllipseLayer = 105, PolygonLayer = 106,
                 TextLayer = 107, ClockLayer = 212, ScrollTextLayer = 213 };
// The oscMode of a scrolling text's preset that earns the layer a row.
constexpr int DictationStyle = 2;

} // namespace

// Qt's parent links own the widgets made here, so the struct itself holds plain pointers. Both
// groups have a grid with the content across two columns in row 0 and a caption in row 1, which
// the expanding spacer keeps at the left.
void Ui_MePropertyWidget::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("MePropertyWidget"));
    horizontalLayout = new QHBoxLayout(root);
    horizontalLayout->setSpacing(7);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    cameraGroup = new QWidget(root);
    cameraGroup->setObjectName(QStringLiteral("cameraGroup"));
    cameraGrid = new QGridLayout(cameraGroup);
    cameraGrid->setContentsMargins(0, 0, 0, 0);
    cameraList = new ListWidget(cameraGroup);
    cameraList->setObjectName(QStringLiteral("cameraList"));
    cameraList->setMaximumWidth(100);
    cameraList->setFocusPolicy(Qt::NoFocus);
    cameraList->setContextMenuPolicy(Qt::CustomContextMenu);
    cameraList->setFrameShape(QFrame::NoFrame);
    cameraList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cameraList->setViewMode(QListView::IconMode);
    cameraList->setFlow(QListView::LeftToRight);
    cameraList->setWordWrap(true);
    cameraList->setResizeMode(QListView::Adjust);
    cameraList->setIconSize(QSize(64, 36));
    cameraList->setAttribute(Qt::WA_Hover);
    cameraList->setItemDelegate(new ItemDelegate(cameraList));
    // Has to follow setViewMode(): switching a list view to icon mode turns its dragging and
    // dropping on, and this turns them off again.
    cameraList->setDragDropMode(QAbstractItemView::NoDragDrop);
    cameraGrid->addWidget(cameraList, 0, 0, 1, 2);
    label = new QLabel(cameraGroup);
    label->setObjectName(QStringLiteral("label"));
    cameraGrid->addWidget(label, 1, 0);
    cameraGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    // Stays hidden until setupListView() finds a scene with at least one camera view.
    cameraGroup->hide();
    horizontalLayout->addWidget(cameraGroup);

    propertyGroup = new QWidget(root);
    propertyGroup->setObjectName(QStringLiteral("propertyGroup"));
    propertyGrid = new QGridLayout(propertyGroup);
    propertyGrid->setContentsMargins(0, 0, 0, 0);
    container = new QScrollArea(propertyGroup);
    container->setObjectName(QStringLiteral("container"));
    container->setMinimumWidth(120);
    container->setFrameShape(QFrame::NoFrame);
    container->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container->setWidgetResizable(true);
    itemScrollWidget = new QWidget;
    itemScrollWidget->setObjectName(QStringLiteral("itemScrollWidget"));
    // The scroll area takes ownership of the parentless widget. This placeholder has no layout,
    // which rows() tests for; deleteRows() removes it on the first setupListView().
    container->setWidget(itemScrollWidget);
    propertyGrid->addWidget(container, 0, 0, 1, 2);
    label_2 = new QLabel(propertyGroup);
    label_2->setObjectName(QStringLiteral("label_2"));
    propertyGrid->addWidget(label_2, 1, 0);
    propertyGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    horizontalLayout->addWidget(propertyGroup);
}

void Ui_MePropertyWidget::retranslateUi(QWidget*)
{
    label->setText(MePropertyWidget::tr("Kinet"));
    label_2->setText(MePropertyWidget::tr("  Property"));
}

MePropertyWidget::MePropertyWidget(QWidget* parent) : QWidget(parent), ui(new Ui_MePropertyWidget)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    // A start and a target that no scene has filled yet stand for an unscaled camera.
    m_start.scale = 1.0;
    m_target.scale = 1.0;
    connect(ui->cameraList, &QListWidget::currentItemChanged, this, &MePropertyWidget::cameraItemChanged);
    connect(ui->cameraList, &QWidget::customContextMenuRequested, this, &MePropertyWidget::showContextMenu);
}

MePropertyWidget::~MePropertyWidget()
{
    // Leaves the engine's list before anything is torn down, since the engine calls
    // mixingFinished() from its own thread and must not find a half-destroyed panel. The engine
    // may already be gone, hence the test.
    if (KinetEngine* engine = KinetEngine::instance())
        engine->removeVideoRender(this);
    // Needs ui->container, so it comes before ui is deleted. Deleting ui frees the struct alone;
    // the widgets it points to are children of this panel and go with the QWidget base.
    deleteRows();
    delete ui;
}

// Stores which slot the panel serves; render(), the rename and editingFinish() look the slot up by
// these two numbers. The connections are plain ones, so a second call would add a second set and
// run each slot twice.
void MePropertyWidget::initModelBinding(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    if (ModelManager* model = ModelManager::instance()) {
        if (Variant* value = model->variant(CommandType::MeSelectKinet, layoutType, layoutIndex)) {
            // The two connections form a loop in both directions: a selection in the list sets the
            // control value, and a value set from elsewhere comes back through
            // currentCameraChange() to move the list.
            connect(ui->cameraList, &ListWidget::itemSelectionChanged, value,
                    static_cast<void (Variant::*)(int)>(&Variant::setValue));
            connect(value, static_cast<void (Variant::*)(int)>(&Variant::valueChanged), this,
                    &MePropertyWidget::currentCameraChange);
        }
    }
    ProjectManager* project = ProjectManager::instance();
    if (KinetListView* studioList = project && project->studio() ? project->studio()->kinetListView() : nullptr) {
        connect(this, &MePropertyWidget::kinetChanged, studioList, &KinetListView::kinetChange);
        connect(studioList, &KinetListView::kinetChanged, this, &MePropertyWidget::kinetChange);
    }
}

// Layout items that hold no widget are skipped, which leaves out the stretch at the end of the
// column. The result is empty when there is no content widget or it has no layout yet.
QList<QWidget*> MePropertyWidget::rows() const
{
    QList<QWidget*> out;
    QWidget* content = ui->container->widget();
    if (!content || !content->layout())
        return out;
    for (int i = 0; i < content->layout()->count(); ++i)
        if (QWidget* w = content->layout()->itemAt(i)->widget())
            out.append(w);
    return out;
}

// m_watchLife is needed besides m_life because a weak_ptr that was never given an owner also
// reports expired. Without the flag, a scene set up without a life would read as gone.
KStudio::SceneEditor* MePropertyWidget::liveScene() const
{
    if (m_watchLife && m_life.expired())
        return nullptr;
    return m_scene;
}

void MePropertyWidget::deleteRows()
{
    const bool blocked = blockSignals(true);
    // takeWidget() hands ownership back to the caller, so the content has to be deleted here; its
    // rows go with it as children.
    QWidget* content = ui->container->takeWidget();
    // The clock rows still point at layers that no longer exist, so they are cut loose before
    // their destructors run. While the document lives they keep their layer to the end.
    if (content && m_watchLife && m_life.expired())
        for (ClockItem* clock : content->findChildren<ClockItem*>())
            clock->setLayer(nullptr); // its layer went with the document
    delete content;
    ui->itemScrollWidget = nullptr;
    blockSignals(blocked);
}

void MePropertyWidget::setupListView(KStudio::SceneEditor* scene, std::weak_ptr<const void> life)
{
    if (!scene)
        return;
    // Makes cameraItemChanged() ignore whatever the list does during the rebuild, so filling the
    // panel cannot start a camera move.
    m_listReady = false;
    // Must run before m_scene and m_life are replaced: deleteRows() judges the old rows by the
    // life of the document they were made for.
    deleteRows();
    m_scene = scene;
    // With the default, empty life this is false, and liveScene() then returns the scene without a
    // check.
    m_watchLife = !life.expired();
    m_life = life;
    {
        const bool blocked = blockSignals(true);
        auto* content = new Widget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->setSpacing(6);
        ui->container->setWidget(content);
        ui->itemScrollWidget = content;
        blockSignals(blocked);
    }
    QWidget* content = ui->container->widget();
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    // Rows follow the order of displayChildren(). Text, shape, media and clock layers need the
    // exported mark to get a row, and a kind that matches no branch is passed over.
    for (KStudio::BaseLayer* layer : scene->displayChildren()) {
        QWidget* row = nullptr;
        const int kind = layer->editorType();
        if (layer->isExported()) {
            if (kind == TextLayer) {
                auto* text = new TextItem(content);
                text->form()->name->setText(layer->aliasName());
                if (auto* editor = dynamic_cast<KStudio::TextEditor*>(layer))
                    text->form()->lineEdit->setText(editor->toPlainText());
                text->setLayer(layer);
                // Connected last, so nothing the row emits while it is being filled can reach
                // editingFinish() and save the project.
                connect(text, &TextItem::editingFinished, this, &MePropertyWidget::editingFinish);
                row = text;
            } else if (kind == MediaLayer || (kind >= ShapeLayer && kind <= PolygonLayer)) {
                auto* shape = new ShapeItem(content);
                shape->form()->name->setText(layer->aliasName());
                shape->setLayer(layer);
                connect(shape, &ShapeItem::currentIndexChanged, this, &MePropertyWidget::layerChange);
                row = shape;
            } else if (kind == ClockLayer) {
                auto* clock = dynamic_cast<KStudio::ClockEditor*>(layer);
                // Clocks of any other type have nothing to operate here and get no row.
                if (clock && (clock->clockType() == KStudio::ClockEditor::Countdown ||
                              clock->clockType() == KStudio::ClockEditor::Stopwatch)) {
                    auto* item = new ClockItem(content);
                    item->form()->name->setText(layer->aliasName());
                    item->setLayer(layer);
                    row = item;
                }
            }
        }
        // Stands outside the exported test, so a dictated scrolling text gets its row whether or
        // not the layer is exported.
        if (!row && kind == ScrollTextLayer) {
            auto* scroll = dynamic_cast<KStudio::ScrollTextEditor*>(layer);
            if (scroll && scroll->rollTextPreset().oscMode == DictationStyle) {
                auto* item = new RollTextItem(content);
                item->setLayer(layer);
                row = item;
            }
        }
        if (row)
            layout->addWidget(row);
    }
    // Takes up the spare height, which keeps the rows together at the top.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    if (presets.isEmpty()) {
        ui->cameraGroup->hide();
    } else {
        ui->cameraGroup->show();
        QListWidget* list = ui->cameraList;
        // Clearing and refilling would otherwise report selections that write the control value
        // and change the scene's camera.
        const bool blocked = list->blockSignals(true);
        list->clear();
        for (const KStudio::CameraPreset& preset : presets) {
            const QImage picture = ImageOps::smoothScaled(preset.thumbnail.toImage(), iconSize, Qt::KeepAspectRatio);
            auto* item = new QListWidgetItem(QIcon(MovieItem::makeIcon(picture, iconSize.width(), iconSize.height(), 4)),
                                             preset.name, list);
            // The uuid identifies the view from here on; the visible name can be changed by the
            // operator and need not be unique.
            item->setData(Qt::UserRole, preset.uuid);
            if (preset.uuid == scene->cameraUUID())
                list->setCurrentItem(item);
        }
        // Covers a scene whose camera uuid matches none of its views. As the signals are still
        // blocked, the first row is marked but the camera does not move to it.
        if (!list->currentItem())
            list->setCurrentRow(0);
        list->blockSignals(blocked);
    }
    m_listReady = true;
}

void MePropertyWidget::clearItems()
{
    // Comes first because it still needs the old m_life to tell whether the clock rows' layers
    // exist.
    deleteRows();
    m_scene = nullptr;
    m_moving = false;
    m_watchLife = false;
    m_life.reset();
    ui->cameraGroup->hide();
    const bool listBlocked = ui->cameraList->blockSignals(true);
    ui->cameraList->clear();
    ui->cameraList->blockSignals(listBlocked);
}

// Returns a copy, so the result stays usable after the local list of presets is gone or the
// scene's views change.
std::optional<KStudio::CameraPreset> MePropertyWidget::findPreset(const QString& uuid) const
{
    KStudio::SceneEditor* scene = liveScene();
    if (!scene)
        return std::nullopt;
    const QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    for (const KStudio::CameraPreset& preset : presets)
        if (preset.uuid == uuid)
            return preset;
    return std::nullopt;
}

// Takes the camera as it stands now for the start of the next move. Without a live scene the
// former start is kept, but the step count still returns to 0.
void MePropertyWidget::keepCameraAsStart()
{
    if (KStudio::SceneEditor* scene = liveScene()) {
        m_start.position = scene->cameraPosition();
        m_start.rotate = scene->cameraRotate();
        m_start.scale = scene->cameraScale();
    }
    m_frame = 0;
}

void MePropertyWidget::cameraItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current || !m_listReady)
        return;
    const std::optional<KStudio::CameraPreset> preset = findPreset(current->data(Qt::UserRole).toString());
    if (!preset)
        return;
    KStudio::SceneEditor* scene = liveScene();
    scene->setCameraUUID(preset->uuid);
    m_target = *preset;
    // The start is the camera's present place, not the previous view, so picking another view
    // halfway through a move goes on from there without a jump.
    keepCameraAsStart();
    m_moving = true;
}

// Reads just the two atomics and leaves the scene untouched. liveScene() is not used, because
// m_life and m_watchLife are plain members that belong to the panel's thread. render() is called
// by name and therefore has to remain a slot.
void MePropertyWidget::mixingFinished()
{
    if (m_moving && m_scene)
        QMetaObject::invokeMethod(this, "render", Qt::QueuedConnection);
}

void MePropertyWidget::render()
{
    // Tested again because a step queued earlier can arrive after stopCamera() or clearItems().
    KStudio::SceneEditor* scene = liveScene();
    if (!m_moving || !scene)
        return;
    // With a duration of 25, m_frame runs from 1 to 25 over 25 calls, each drawing the camera for
    // that step; the 26th call finds 25 > 25 false and ends the move.
    if (scene->cameraDuration() > m_frame) {
        m_frame += 1.0;
        KStudio::AnimationCamera().render(scene, m_target, m_start, int(m_frame));
        MediaManager* media = MediaManager::instance();
        if (MediaGroup* group = media ? media->itemOfType(m_layoutType, m_layoutIndex) : nullptr)
            if (Media* source = group->media())
                if (MediaPreset* preset = source->mediaPreset())
                    preset->updateRequest()[0] = 1;
        // A camera step changes no layer itself, so the layers are told explicitly that their
        // cached pictures are out of date.
        for (KStudio::BaseLayer* layer : scene->displayChildren())
            if (auto* editor = dynamic_cast<KStudio::BaseEditor*>(layer))
                editor->setNeedUpdateCache(true);
    } else {
        keepCameraAsStart();
        m_moving = false;
    }
}

// The camera stays where the last step left it, and that place becomes the start of the next move.
void MePropertyWidget::stopCamera()
{
    keepCameraAsStart();
    m_moving = false;
}

void MePropertyWidget::currentCameraChange(int value)
{
    QListWidget* list = ui->cameraList;
    // One past the last row wraps round: with 4 views, value 4 selects row 0, so a control that
    // counts upwards cycles through them. An empty list gives row 0 too, but then has no current
    // item and nothing is announced.
    const int row = value == list->count() ? 0 : value;
    list->setCurrentRow(row);
    KStudio::SceneEditor* scene = liveScene();
    if (list->currentItem() && scene)
        emit kinetChanged(scene->name(), row);
}

// The name tells whether the message concerns this panel, as the studio's list also reports other
// scenes.
void MePropertyWidget::kinetChange(const QString& sceneName, int row, bool reload)
{
    KStudio::SceneEditor* scene = liveScene();
    if (!scene || scene->name() != sceneName)
        return;
    // A rebuild keeps the watch the scene was set up with; an unwatched scene is passed an empty
    // life again.
    if (reload)
        setupListView(scene, m_watchLife ? m_life : std::weak_ptr<const void>());
    else
        ui->cameraList->setCurrentRow(row);
}

void MePropertyWidget::showContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = ui->cameraList->itemAt(pos);
    KStudio::SceneEditor* scene = liveScene();
    if (!item || !scene)
        return;
    Menu menu(this);
    menu.setTitle(QStringLiteral("Context menu"));
    QAction* rename = menu.addAction(tr("Rename"));
    if (menu.exec(ui->cameraList->mapToGlobal(pos)) != rename)
        return;
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Rename Kinet"));
    dialog.field()->setText(item->text());
    if (!dialog.exec())
        return;
    // This is a copy, so the new name reaches the scene only through setCameraPresets() below. The
    // entry is found by uuid, since two views may share a name.
    QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    const QString uuid = item->data(Qt::UserRole).toString();
    for (KStudio::CameraPreset& preset : presets) {
        if (preset.uuid == uuid) {
            preset.name = dialog.name();
            item->setText(dialog.name());
            break;
        }
    }
    scene->setCameraPresets(presets);
    // Through the slot's player, which writes the scene with its own timing, not stretched.
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    auto* player = group ? dynamic_cast<Kinet*>(group->media()) : nullptr;
    // The slot may by now hold other media or another project. Its player is used just when it
    // plays this very document; otherwise the document is saved directly.
    if (player && player->sceneManager() == scene->sceneManager())
        player->saveScene();
    else
        SceneFiles::instance()->save(scene->sceneManager(), QString());
}

// Saving applies when the slot holds a Kinet, while the redraw request goes to any media that has
// a preset. An empty slot passes through both tests and does nothing.
void MePropertyWidget::editingFinish()
{
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    if (!group)
        return;
    Media* source = group->media();
    if (auto* scene = dynamic_cast<Kinet*>(source))
        scene->saveScene();
    if (source && source->mediaPreset())
        source->mediaPreset()->updateRequest()[0] = 1;
}

// The index is not needed, since a changed shape row calls for the same save and redraw as a
// finished text.
void MePropertyWidget::layerChange(int)
{
    editingFinish();
}
