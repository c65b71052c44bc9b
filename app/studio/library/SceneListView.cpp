#include "app/studio/library/SceneListView.h"
#include "app/studio/library/ListPanel.h"

#include "app/common/InputDialog.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "app/studio/timeline/TimeLine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetstudio/animation/AnimationTransition.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QAction>
#include <QGLContext>
#include <QGLWidget>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

KStudio::SceneManager* document()
{
    LibKinetStudio* studio = library();
    return studio ? studio->sceneManager() : nullptr;
}

KinetStudio* studioWindow()
{
    LibKinetStudio* studio = library();
    return studio ? dynamic_cast<KinetStudio*>(studio->systemManager()) : nullptr;
}

// The objects that take part in a transition preview: the scene's display children with an in
// and an out transition.
QList<KStudio::NodeEditor*> transitionObjects(KStudio::SceneEditor* scene)
{
    QList<KStudio::NodeEditor*> objects;
    if (!scene)
        return objects;
    for (KStudio::BaseLayer* child : scene->displayChildren())
        if (auto* node = dynamic_cast<KStudio::NodeEditor*>(child); node && node->transitionPresets().size() == 2)
            objects << node;
    return objects;
}

} // namespace

SceneListView::SceneListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SceneListView"));
    resize(369, 464);
    setMinimumSize(141, 0);
    const ListPanel panel = addListPanel(this, true);
    m_listWidget = panel.list;
    m_frame = panel.band;
    QHBoxLayout* buttons = addButtonRow(m_frame, true);
    m_duplicateSceneBtn = addBandButton(buttons, m_frame, QStringLiteral("++"), "duplicateSceneBtn", false);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_addSceneBtn = addBandButton(buttons, m_frame, QStringLiteral("+"), "addSceneBtn", true);
    m_removeSceneBtn = addBandButton(buttons, m_frame, QStringLiteral("-"), "removeSceneBtn", true);
    flowIcons(m_listWidget, m_iconSize, IconDrag::Reorder);

    connect(m_duplicateSceneBtn, &QPushButton::clicked, this, [this] { duplicateScene(); });
    connect(m_addSceneBtn, &QPushButton::clicked, this, [this] { addScene(); });
    connect(m_removeSceneBtn, &QPushButton::clicked, this, &SceneListView::removeScene);
    connect(m_listWidget, &QListWidget::currentItemChanged, this, &SceneListView::currentItemChanged);
    connect(m_listWidget, &ListWidget::itemMoved, this, &SceneListView::sceneItemMove);
    connect(m_listWidget, &QWidget::customContextMenuRequested, this, &SceneListView::showContextMenu);
    // The icon follows the canvas at a steady pace of its own: a refresh posted by each draw
    // would make the list repaint once per engine frame, and every turn of the event loop
    // (a modal dialog's too) would be spent drawing canvas, icon and list.
    m_iconRefresh.setInterval(IconRefreshMs);
    connect(&m_iconRefresh, &QTimer::timeout, this, [this] {
        if (m_copyWaiting)
            createIcon(m_documentGeneration);
        // The canvas leaves the copy for the next refresh: now, or with the draw of the newest
        // picture.
        if (KinetStudio* window = studioWindow())
            if (GraphicsView* canvas = window->graphicsView())
                canvas->requestThumbnail();
    });
    m_iconRefresh.start();
}

SceneListView::~SceneListView() = default;

QListWidget* SceneListView::list() const
{
    return m_listWidget;
}

QListWidgetItem* SceneListView::appendItem(KStudio::SceneEditor* scene, int radius)
{
    auto* item = new QListWidgetItem(scene->aliasName());
    item->setData(Qt::UserRole, scene->name());
    item->setIcon(QIcon(MovieItem::makeIcon(scene->thumbnail(), m_iconSize.width(), m_iconSize.height(), radius)));
    m_listWidget->addItem(item);
    return item;
}

void SceneListView::initialize()
{
    // Icons still on their way belong to the document shown before.
    ++m_documentGeneration;
    m_iconDocument = nullptr;
    m_copyWaiting = false;
    m_iconImage = QImage();
    const bool blocked = m_listWidget->blockSignals(true);
    m_listWidget->clear();
    m_listWidget->blockSignals(blocked);
    KStudio::SceneManager* doc = document();
    if (!doc)
        return;
    KStudio::RootEditor* root = doc->rootEditor();
    const QString last = root ? root->lastScene() : QString();
    for (KStudio::SceneEditor* scene : doc->sceneList()) {
        QListWidgetItem* item = appendItem(scene, 4);
        if (!last.isEmpty() && scene->name() == last)
            m_listWidget->setCurrentItem(item);
    }
    if (!m_listWidget->currentItem() && m_listWidget->count() > 0)
        m_listWidget->setCurrentRow(0);
}

QString SceneListView::askName(const QString& title)
{
    // Entries of a document closed meanwhile (a new document is being made) are no scenes.
    KStudio::SceneManager* doc = document();
    const bool blocked = m_listWidget->blockSignals(true);
    for (int row = m_listWidget->count() - 1; row >= 0; --row)
        if (!doc || !doc->scene(m_listWidget->item(row)->data(Qt::UserRole).toString()))
            delete m_listWidget->takeItem(row);
    m_listWidget->blockSignals(blocked);
    InputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setName(tr("Scene") + QStringLiteral(" %1").arg(m_listWidget->count() + 1));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.name();
}

void SceneListView::makeCurrent(KStudio::SceneEditor* scene)
{
    KStudio::SceneManager* doc = document();
    if (!doc || !scene)
        return;
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    if (KStudio::SceneEditor* previous = doc->currentScene(); previous && previous != scene)
        previous->editorOpen = false;
    doc->setCurrentScene(scene);
    scene->editorOpen = true;
    if (KStudio::BaseEditor* root = scene->parentEditor())
        root->zIndexing();
}

KStudio::SceneEditor* SceneListView::addScene()
{
    const QString name = askName(tr("Add Scene"));
    KStudio::SceneManager* doc = document();
    if (name.isEmpty() || !doc)
        return nullptr;
    if (doc->sceneList().size() >= MaxScenes) {
        QMessageBox box(QMessageBox::Information, tr("Scene"), tr("The maximum number of scenes is %1.").arg(MaxScenes),
                        QMessageBox::Ok, this);
        box.exec();
        return nullptr;
    }
    KStudio::SceneEditor* scene = nullptr;
    {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        scene = doc->createScene(false, true, QSizeF(KStudio::GraphicsScene::canvasSize()));
        if (scene)
            scene->setAliasName(name);
    }
    if (!scene)
        return nullptr;
    makeCurrent(scene);
    m_listWidget->setCurrentItem(appendItem(scene, 4));
    return scene;
}

KStudio::SceneEditor* SceneListView::duplicateScene()
{
    const QString name = askName(tr("Duplicate Scene"));
    KStudio::SceneManager* doc = document();
    if (name.isEmpty() || !doc || !doc->currentScene())
        return nullptr;
    KStudio::SceneEditor* copy = nullptr;
    {
        // The copies' files are opened before the canvas is taken.
        SourceSwap swap;
        KStudio::ObjectCopyData copied;
        KStudio::SceneManager::copyRecursive(&copied, doc->currentScene());
        doc->openAhead(copied, swap);
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        copy = dynamic_cast<KStudio::SceneEditor*>(doc->duplicate(doc->currentScene(), false));
        if (copy)
            copy->setAliasName(name);
    }
    if (!copy)
        return nullptr;
    makeCurrent(copy);
    m_listWidget->setCurrentItem(appendItem(copy, 4));
    return copy;
}

void SceneListView::removeScene()
{
    QListWidgetItem* current = m_listWidget->currentItem();
    KStudio::SceneManager* doc = document();
    if (m_listWidget->count() <= 1 || !current)
        return;
    if (QMessageBoxEx::question(this, tr("Warning"), tr("Are you sure you want to remove this item?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    const int row = m_listWidget->row(current);
    KStudio::SceneEditor* going = doc ? doc->scene(current->data(Qt::UserRole).toString()) : nullptr;
    // The studio moves to the neighbour first: the canvas and the engine never hold the scene
    // that goes.
    m_listWidget->setCurrentRow(row + 1 < m_listWidget->count() ? row + 1 : row - 1);
    if (going && doc) {
        KStudio::SceneEditor* staying = doc->currentScene();
        {
            // The scene's files are closed once the canvas is let go.
            SourceSwap swap;
            QMutexLocker lock(PlaceholderDrag::canvasMutex());
            doc->destroyScene(going);
        }
        // The document lets go of its current scene with any removal, and undo does not reach
        // across the switch.
        makeCurrent(staying);
        if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
            undo->clear();
    }
    const bool blocked = m_listWidget->blockSignals(true);
    delete m_listWidget->takeItem(row);
    m_listWidget->blockSignals(blocked);
}

void SceneListView::currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current)
        return;
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->clear();
    KStudio::SceneManager* doc = document();
    if (!doc)
        return;
    KStudio::SceneEditor* scene = doc->scene(current->data(Qt::UserRole).toString());
    if (!scene)
        return;
    makeCurrent(scene);
    LibKinetStudio* studio = library();
    ISystemManager* host = studio ? studio->systemManager() : nullptr;
    if (host) {
        if (IKinetListView* kinets = host->kinetListView())
            kinets->initialize();
    }
    if (KinetStudio* window = studioWindow())
        window->graphicsView()->setGraphicsScene(scene->graphicsScene());
    if (IBaseTimeLine* timeline = studio ? studio->timeLine() : nullptr) {
        timeline->durationChange(scene->duration());
        timeline->scrubTo(0, false);
        if (auto* panel = dynamic_cast<TimeLine*>(timeline); panel && panel->timecodeSelection && doc->rootEditor())
            panel->timecodeSelection->setCurrentIndex(doc->rootEditor()->timecode());
        timeline->update(IBaseTimeLine::UpdateBothViews);
    }
    if (studio && studio->actions && studio->actions->actionAutoKeyframe)
        studio->actions->actionAutoKeyframe->setChecked(scene->autoKeyframe());
    if (host)
        host->presentPropertiesView(nullptr);
}

void SceneListView::sceneItemMove(QListWidgetItem* src, QListWidgetItem* dst)
{
    if (!src || src == dst)
        return;
    const bool blocked = m_listWidget->blockSignals(true);
    const int target = dst ? m_listWidget->row(dst) : m_listWidget->count() - 1;
    QListWidgetItem* taken = m_listWidget->takeItem(m_listWidget->row(src));
    m_listWidget->insertItem(target, taken);
    m_listWidget->setCurrentItem(taken);
    m_listWidget->blockSignals(blocked);
    QStringList names;
    for (int row = 0; row < m_listWidget->count(); ++row)
        names << m_listWidget->item(row)->data(Qt::UserRole).toString();
    KStudio::SceneManager* doc = document();
    if (KStudio::RootEditor* root = doc ? doc->rootEditor() : nullptr)
        root->setSceneList(names);
}

void SceneListView::showContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = m_listWidget->itemAt(pos);
    if (!item)
        return;
    const std::optional<QString> name =
        renameFromMenu(this, m_listWidget, item, pos, "SceneListView", "Rename scene");
    if (!name)
        return;
    KStudio::SceneManager* doc = document();
    KStudio::SceneEditor* scene = doc ? doc->scene(item->data(Qt::UserRole).toString()) : nullptr;
    if (!scene)
        return;
    scene->setAliasName(*name);
    item->setText(scene->aliasName());
}

void SceneListView::thumbnail(GLFramebufferObject* fbo)
{
    // Called by the canvas with its context current (as it paints, or as it makes the copy asked
    // for): the reduced copy is made in that context, and read back later only with it current
    // again.
    const QGLContext* context = QGLContext::currentContext();
    auto* canvas = context ? dynamic_cast<QGLWidget*>(context->device()) : nullptr;
    KStudio::SceneManager* doc = document();
    KStudio::SceneEditor* scene = doc ? doc->currentScene() : nullptr;
    if (!fbo || !canvas || !scene)
        return;
    if (canvas != m_iconCanvas) {
        // Frame buffers are not shared between contexts: a new canvas needs its own copy.
        m_thumbnailFbo.reset();
        m_iconCanvas = canvas;
    }
    if (!m_thumbnailFbo)
        m_thumbnailFbo = std::make_unique<GLFramebufferObject>(m_iconSize, GLenum(GL_TEXTURE_2D));
    const QSize size = fbo->size();
    // Turned over while it is reduced: the canvas's copy lies top row last.
    QGLFramebufferObject::blitFramebuffer(m_thumbnailFbo.get(), QRect(QPoint(0, 0), m_iconSize), fbo,
                                          QRect(0, size.height(), size.width(), -size.height()), GL_COLOR_BUFFER_BIT,
                                          GL_LINEAR);
    m_iconDocument = doc;
    m_iconScene = scene->name();
    m_copyWaiting = true;
}

void SceneListView::createIcon(quint64 generation)
{
    m_copyWaiting = false;
    // A copy made for a document that was closed or replaced meanwhile is dropped, and so is
    // one whose canvas went with its context.
    KStudio::SceneManager* doc = document();
    QListWidgetItem* current = m_listWidget->currentItem();
    if (generation != m_documentGeneration || !doc || doc != m_iconDocument || !current || !m_thumbnailFbo ||
        !m_iconCanvas)
        return;
    const QString name = current->data(Qt::UserRole).toString();
    KStudio::SceneEditor* scene = doc->scene(name);
    if (!scene || name != m_iconScene || scene != doc->currentScene())
        return;
    // Read back in the canvas's context, with no lock held, as the canvas's own drawing and the
    // copy it left are made: that context shares nothing with the engine's, so the engine's
    // frames and this read never wait for each other. A canvas whose context cannot be made
    // current leaves the copy waiting for the next refresh.
    KinetStudio* window = studioWindow();
    GraphicsView* view = window ? window->graphicsView() : nullptr;
    if (!view || view->viewportWidget() != m_iconCanvas)
        return;
    QImage image;
    {
        const GraphicsView::ContextScope context(view);
        if (!context.ok()) {
            m_copyWaiting = true;
            return;
        }
        image = m_thumbnailFbo->toImage();
    }
    {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        // The same picture for the same entry changes nothing: the list is not repainted for it.
        if (image == m_iconImage && scene->thumbnail() == image)
            return;
        scene->setThumbnail(image);
    }
    m_iconImage = image;
    current->setIcon(QIcon(MovieItem::makeIcon(image, m_iconSize.width(), m_iconSize.height(), 3)));
}

void SceneListView::startCamera()
{
    stopCamera();
    m_previewActive = true;
}

void SceneListView::stopCamera()
{
    KStudio::SceneManager* doc = document();
    if (KStudio::SceneEditor* scene = doc ? doc->currentScene() : nullptr)
        for (KStudio::NodeEditor* node : transitionObjects(scene)) {
            node->transitionBase.position = node->position();
            node->transitionBase.rotate = node->rotate();
            node->transitionBase.scale = node->scale();
        }
    m_frameCounter = 0;
    m_previewActive = false;
}

void SceneListView::updateSceneInteranl()
{
    if (m_previewActive)
        render();
}

void SceneListView::render()
{
    KStudio::SceneManager* doc = document();
    KStudio::SceneEditor* scene = doc ? doc->currentScene() : nullptr;
    if (!scene)
        return;
    if (m_frameCounter < scene->transitionDuration()) {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        scene->transitionPreview = true;
        m_frameCounter += 1;
        KStudio::AnimationTransition animation;
        for (KStudio::NodeEditor* node : transitionObjects(scene)) {
            const QList<KStudio::TransitionPreset> presets = node->transitionPresets();
            const KStudio::TransitionPreset& target = scene->transitionPosition() == 0 ? presets.first() : presets.last();
            animation.render(node, target, node->transitionBase, int(m_frameCounter));
        }
    } else {
        {
            QMutexLocker lock(PlaceholderDrag::canvasMutex());
            scene->transitionPreview = false;
        }
        stopCamera();
    }
}
