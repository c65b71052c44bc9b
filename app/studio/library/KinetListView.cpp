/*
 * Shows the current scene's camera presets as list rows and turns picks and edits in the list into
 * changes to the scene. The scene holds the presets; a row carries only the preset's uuid in
 * Qt::UserRole, and lookups go through that uuid, not through the name or the row number. Add,
 * remove, reorder and rename each work on a copy of the scene's presets, store the whole list back
 * and then emit kinetChanged with reload true. Outside the live program a pick records a start and
 * a target pose, and updateSceneInteranl then drives render one step per call until the move ends.
 * Writes to the scene are made while holding PlaceholderDrag::canvasMutex().
 */
#include "app/studio/library/KinetListView.h"
#include "app/studio/library/ListPanel.h"

#include "app/common/InputDialog.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetstudio/animation/AnimationCamera.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/gl/TexturePainter.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"

#include <optional>
#include <QAction>
#include <QGLWidget>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Null until there is a LibKinetStudio instance. currentScene passes that null on, so the methods
// below test the scene before they use it.
KStudio::SceneManager* document()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio ? studio->sceneManager() : nullptr;
}

KStudio::SceneEditor* currentScene()
{
    KStudio::SceneManager* doc = document();
    return doc ? doc->currentScene() : nullptr;
}

bool insideProgram()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio && studio->internalMode();
}

// The cast gives null when the system manager is some other host than a KinetStudio window.
GraphicsView* canvasView()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    auto* window = studio ? dynamic_cast<KinetStudio*>(studio->systemManager()) : nullptr;
    return window ? window->graphicsView() : nullptr;
}

// The frame-buffer copies need a context: the studio canvas's own, made current.
void useCanvasContext()
{
    GraphicsView* view = canvasView();
    if (view && view->viewportWidget())
        view->viewportWidget()->makeCurrent();
}

// Marks the cached picture of each displayed child as out of date after the camera has changed.
// Children that are not BaseEditor objects are passed over.
void redrawChildren(KStudio::SceneEditor* scene)
{
    for (KStudio::BaseLayer* child : scene->displayChildren())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(child))
            object->setNeedUpdateCache(true);
}

// Fills in the pose only. Name, uuid and thumbnail stay at their defaults, so the result serves as
// the start of a move and not as a preset to store.
KStudio::CameraPreset presentCamera(KStudio::SceneEditor* scene)
{
    KStudio::CameraPreset pose;
    pose.position = scene->cameraPosition();
    pose.rotate = scene->cameraRotate();
    pose.scale = scene->cameraScale();
    return pose;
}

} // namespace

KinetListView::KinetListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KinetListView"));
    resize(400, 300);
    const ListPanel panel = addListPanel(this, true);
    m_listWidget = panel.list;
    m_frame = panel.band;
    QHBoxLayout* buttons = addButtonRow(m_frame, true);
    m_addBtn = addBandButton(buttons, m_frame, QStringLiteral("+"), "addBtn", true);
    m_removeBtn = addBandButton(buttons, m_frame, QStringLiteral("-"), "removeBtn", true);
    // Reorder lets rows be dragged within the list; the itemMoved signal connected below then
    // carries the new order to the scene.
    flowIcons(m_listWidget, m_iconSize, IconDrag::Reorder);

    connect(m_addBtn, &QPushButton::clicked, this, &KinetListView::addCamera);
    connect(m_removeBtn, &QPushButton::clicked, this, &KinetListView::removeCamera);
    connect(m_listWidget, &QListWidget::currentItemChanged, this, &KinetListView::currentItemChanged);
    connect(m_listWidget, &ListWidget::itemMoved, this, &KinetListView::cameraItemMove);
    connect(m_listWidget, &QWidget::customContextMenuRequested, this, &KinetListView::showContextMenu);
}

// Members are destroyed after this body has run, so the context made current here is the one in
// which m_thumbnailFbo is released.
KinetListView::~KinetListView()
{
    // The buffer belongs to the studio's shared contexts.
    if (m_thumbnailFbo)
        useCanvasContext();
}

QListWidget* KinetListView::list() const
{
    return m_listWidget;
}

// Appends the row without making it current. The uuid in Qt::UserRole is what ties the row to its
// preset, so the text can change or repeat freely.
QListWidgetItem* KinetListView::appendItem(const KStudio::CameraPreset& preset)
{
    auto* item = new QListWidgetItem(preset.name);
    item->setData(Qt::UserRole, preset.uuid);
    item->setIcon(QIcon(MovieItem::makeIcon(preset.thumbnail.toImage(), m_iconSize.width(), m_iconSize.height(), 4)));
    m_listWidget->addItem(item);
    return item;
}

void KinetListView::storePresets(const QList<KStudio::CameraPreset>& presets)
{
    if (KStudio::SceneEditor* scene = currentScene()) {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        scene->setCameraPresets(presets);
    }
}

void KinetListView::initialize()
{
    // While this is false, currentItemChanged returns at once. Without it, clearing and refilling
    // the list would start a camera move or emit kinetChanged for a row nobody picked.
    m_populated = false;
    m_listWidget->clear();
    if (KStudio::SceneEditor* scene = currentScene()) {
        for (const KStudio::CameraPreset& preset : scene->cameraPresets()) {
            // A preset lacking a name or a uuid gets no row; without a uuid the row could not be
            // matched to its preset again.
            if (preset.name.isEmpty() || preset.uuid.isEmpty())
                continue;
            QListWidgetItem* item = appendItem(preset);
            if (preset.uuid == scene->cameraUUID())
                m_listWidget->setCurrentItem(item);
        }
        // When no row matches the scene's camera uuid, the first row is highlighted. The scene's
        // own uuid and pose are left alone.
        if (!m_listWidget->currentItem() && m_listWidget->count() > 0)
            m_listWidget->setCurrentRow(0);
    }
    m_populated = true;
}

const KStudio::CameraPreset* KinetListView::findPreset(const QString& id)
{
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return nullptr;
    for (const KStudio::CameraPreset& preset : scene->cameraPresets())
        if (preset.uuid == id) {
            // The result points at this one member copy, not into the scene's list. It outlives
            // changes to that list, but the next successful call overwrites it, so a caller that
            // keeps a preset must copy it.
            m_found = preset;
            return &m_found;
        }
    return nullptr;
}

// Inside the live program a pick is only announced by row number. Elsewhere it sets the scene's
// camera uuid and prepares the move; the camera itself is first touched in render.
void KinetListView::currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!m_populated)
        return;
    KStudio::SceneEditor* scene = currentScene();
    if (insideProgram()) {
        if (current && scene)
            emit kinetChanged(scene->name(), m_listWidget->currentRow(), false);
        return;
    }
    if (!current || !scene)
        return;
    const KStudio::CameraPreset* preset = findPreset(current->data(Qt::UserRole).toString());
    if (!preset)
        return;
    {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        scene->setCameraUUID(preset->uuid);
    }
    m_targetPreset = *preset;
    // The start is where the camera stands now, so a pick made in the middle of a move carries on
    // from the pose reached instead of jumping back.
    m_startPreset = presentCamera(scene);
    m_frameCounter = 0;
    m_cameraMoving = true;
}

void KinetListView::updateSceneInteranl()
{
    if (m_cameraMoving)
        render();
}

void KinetListView::render()
{
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return;
    // The counter rises before drawing. With a duration of 3, three calls draw steps 1, 2 and 3,
    // and the fourth ends the move. With a duration of 0 the first call ends it and no step is
    // drawn.
    if (m_frameCounter < scene->cameraDuration()) {
        m_frameCounter += 1;
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        KStudio::AnimationCamera().render(scene, m_targetPreset, m_startPreset, int(m_frameCounter));
        redrawChildren(scene);
    } else {
        m_startPreset = presentCamera(scene);
        m_frameCounter = 0;
        m_cameraMoving = false;
    }
}

// Runs a move from the present pose to the target left by the last pick; the target itself is not
// changed here.
void KinetListView::startCamera()
{
    if (KStudio::SceneEditor* scene = currentScene()) {
        m_startPreset = presentCamera(scene);
        m_frameCounter = 0;
    }
    m_cameraMoving = true;
}

// Leaves the camera at the pose it has reached.
void KinetListView::stopCamera()
{
    if (KStudio::SceneEditor* scene = currentScene()) {
        m_startPreset = presentCamera(scene);
        m_frameCounter = 0;
        m_cameraMoving = false;
    }
}

void KinetListView::addCamera()
{
    KStudio::SceneManager* doc = document();
    KStudio::SceneEditor* scene = currentScene();
    // The thumbnail is drawn from the copy of the engine's scene picture made for the studio's
    // window (PictureExchange), in the canvas's context, into frame buffers of that context.
    // The canvas's context for the thumbnail, the one current before once it is made.
    std::optional<GraphicsView::ContextScope> context;
    // Declared before the picture and the frame buffers, the scope is destroyed after them, so
    // they are released while the canvas's context is still current.
    if (doc)
        context.emplace(canvasView());
    if (!scene)
        return;
    // With 19 presets stored, 19 > 19 is false and the twentieth is added; with 20 the request is
    // refused before a picture is taken.
    if (scene->cameraPresets().size() > MaxKinets - 1) {
        QMessageBox box(QMessageBox::Information, tr("Kinet"), tr("The maximum number of kinet is %1.").arg(MaxKinets),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    KStudio::PictureExchange::Taken picture = doc ? doc->scenePicture.take() : KStudio::PictureExchange::Taken();
    // The new row becomes current before its preset is in the scene. Blocking the signals keeps
    // currentItemChanged from treating that as a pick.
    const bool blocked = m_listWidget->blockSignals(true);
    KStudio::CameraPreset preset;
    // Numbered by row count, so two rows give "Kinet 3". After a removal a number can come up
    // again, which is harmless because the uuid identifies the preset.
    preset.name = tr("Kinet ") + QString::number(m_listWidget->count() + 1);
    preset.uuid = QUuid::createUuid().toString();
    // The row must be current before thumbnailOf runs, since that method puts the icon on the
    // current row.
    m_listWidget->setCurrentItem(appendItem(preset));
    preset.position = scene->cameraPosition();
    preset.rotate = QVector3D(0, 0, 0);
    preset.scale = scene->cameraScale();
    preset.thumbnail = thumbnailOf(picture);
    // Gives the picture back once the thumbnail is drawn, rather than holding it through the lock
    // and the signal below.
    picture = KStudio::PictureExchange::Taken();
    QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    presets << preset;
    {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        // Both are set under one lock, so a holder of the mutex cannot see the new uuid without
        // its preset in the list.
        scene->setCameraUUID(preset.uuid);
        scene->setCameraPresets(presets);
    }
    m_listWidget->blockSignals(blocked);
    emit kinetChanged(scene->name(), 0, true);
}

void KinetListView::removeCamera()
{
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return;
    const int row = m_listWidget->currentRow();
    // takeItem hands over ownership, so the row is deleted through this pointer. Signals stay on:
    // when another row becomes current, currentItemChanged treats it as a pick, which outside the
    // live program starts a move to it. With no current row nothing is taken and the presets are
    // stored unchanged.
    std::unique_ptr<QListWidgetItem> taken(row >= 0 ? m_listWidget->takeItem(row) : nullptr);
    QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    if (taken)
        for (int i = 0; i < presets.size(); ++i)
            if (presets[i].uuid == taken->data(Qt::UserRole).toString()) {
                presets.removeAt(i);
                break;
            }
    storePresets(presets);
    taken.reset();
    // With no kinet left there is no pose to move to, so the camera is reset and the host's
    // properties view is given no object.
    if (m_listWidget->count() == 0) {
        {
            QMutexLocker lock(PlaceholderDrag::canvasMutex());
            scene->cameraReset();
            redrawChildren(scene);
        }
        if (LibKinetStudio* studio = LibKinetStudio::instance())
            if (ISystemManager* host = studio->systemManager())
                host->presentPropertiesView(nullptr);
    }
    emit kinetChanged(scene->name(), 0, true);
}

void KinetListView::cameraItemMove(QListWidgetItem* src, QListWidgetItem* dst)
{
    KStudio::SceneEditor* scene = currentScene();
    if (!src || src == dst || !scene)
        return;
    const bool blocked = m_listWidget->blockSignals(true);
    // The row is read before src is taken out. In A B C D, dropping A on C gives target 2 and the
    // order B C A D, so A lands after C; dropping D on B gives A D B C. With no dst, target 3 is
    // the end of the three rows that remain.
    const int target = dst ? m_listWidget->row(dst) : m_listWidget->count() - 1;
    QListWidgetItem* taken = m_listWidget->takeItem(m_listWidget->row(src));
    m_listWidget->insertItem(target, taken);
    m_listWidget->setCurrentItem(taken);
    m_listWidget->blockSignals(blocked);
    const QList<KStudio::CameraPreset> old = scene->cameraPresets();
    QList<KStudio::CameraPreset> ordered;
    // The new order is read from the rows, and only presets that have a row are carried over.
    for (int row = 0; row < m_listWidget->count(); ++row) {
        const QString id = m_listWidget->item(row)->data(Qt::UserRole).toString();
        for (const KStudio::CameraPreset& preset : old)
            if (preset.uuid == id) {
                ordered << preset;
                break;
            }
    }
    storePresets(ordered);
    emit kinetChanged(scene->name(), 0, true);
}

void KinetListView::showContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = m_listWidget->itemAt(pos);
    KStudio::SceneEditor* scene = currentScene();
    if (!item || !scene)
        return;
    const std::optional<QString> name =
        renameFromMenu(this, m_listWidget, item, pos, "KinetListView", "Rename Kinet");
    // Without a returned name nothing is stored or announced.
    if (!name)
        return;
    QList<KStudio::CameraPreset> presets = scene->cameraPresets();
    for (KStudio::CameraPreset& preset : presets)
        if (preset.uuid == item->data(Qt::UserRole).toString()) {
            preset.name = *name;
            item->setText(preset.name);
        }
    storePresets(presets);
    emit kinetChanged(scene->name(), 0, true);
}

// For a picture that is not null, a GL context that can use its texture must be current, as
// addCamera arranges. Besides returning the thumbnail, this sets it as the icon of the current
// row.
QPixmap KinetListView::thumbnailOf(const KStudio::PictureExchange::Taken& picture)
{
    QImage image;
    if (picture.isNull()) {
        // No picture of the scene has reached the window yet (the studio has only just shown
        // it): the thumbnail is empty.
        image = QImage(m_iconSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it has to be cleared.
        image.fill(Qt::transparent);
    } else {
        const QSize size = picture.size();
        // A blit reads from a frame buffer, so the texture is first copied into one at full size.
        // The blit then scales the whole picture to the icon size, and the small buffer is kept
        // for later thumbnails.
        GLFramebufferObject copy(size, GLenum(GL_TEXTURE_2D));
        KStudio::copyTextureUpsideDown(copy, picture.texture(), size);
        if (!m_thumbnailFbo)
            m_thumbnailFbo = std::make_unique<GLFramebufferObject>(m_iconSize, GLenum(GL_TEXTURE_2D));
        QGLFramebufferObject::blitFramebuffer(m_thumbnailFbo.get(), QRect(QPoint(0, 0), m_iconSize), &copy,
                                              QRect(QPoint(0, 0), size), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // Mirroring vertically undoes the flip made by copyTextureUpsideDown.
        image = m_thumbnailFbo->toImage().mirrored(false, true);
    }
    if (QListWidgetItem* current = m_listWidget->currentItem())
        current->setIcon(QIcon(MovieItem::makeIcon(image, m_iconSize.width(), m_iconSize.height(), 4)));
    return QPixmap::fromImage(image);
}

void KinetListView::kinetChange(const QString& sceneName, int row)
{
    KStudio::SceneEditor* scene = currentScene();
    if (!scene || scene->name() != sceneName)
        return;
    // Blocked so that a row set from outside is not answered with another kinetChanged, nor starts
    // a camera move.
    const bool blocked = m_listWidget->blockSignals(true);
    m_listWidget->setCurrentRow(row);
    m_listWidget->blockSignals(blocked);
}
