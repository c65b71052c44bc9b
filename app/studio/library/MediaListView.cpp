/*
 * Keeps a list of media files in step with the document's Root and lets its entries be scrubbed by
 * hovering and dragged to the canvas. Import, dropped files and a newly created Root all go
 * through load(), which filters them by name and kind and queues a pick; fileRead() then adds the
 * entries and storeMediaPaths() writes the paths back to Root. initialize() has to be called once
 * the studio exists, as it registers the drag handler and the object state event. The hover filter
 * drives MovieItem::seek(), and the drag methods share m_dragPreview from enter to leave or drop.
 */
#include "app/studio/library/MediaListView.h"
#include "app/studio/library/ListPanel.h"

#include "app/common/SharedTables.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QMenu>
#include <QMutexLocker>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Written by load() and read by loadMedia(), so files dropped on the list also move the folder the
// import dialog opens in.
const QString LastMediaPathKey = QStringLiteral("lastMediaPath");
// Bit masks: load() keeps a file when the kind found by its suffix shares a bit with the mask in
// force.
constexpr int PicturesOnly = MovieItem::Image;
constexpr int AllMedia = MovieItem::Movie | MovieItem::Image | MovieItem::Audio | MovieItem::Scene;

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

// Null as long as the studio, its scene manager or the Root is not there; callers test for it.
KStudio::RootEditor* root()
{
    LibKinetStudio* studio = library();
    KStudio::SceneManager* doc = studio ? studio->sceneManager() : nullptr;
    return doc ? doc->rootEditor() : nullptr;
}

QString joined(const QString& extensions)
{
    // The first pattern gets its "*." from the filter text: "png jpg" becomes "png *.jpg", which
    // "(*.%1)" turns into "(*.png *.jpg)".
    return extensions.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QStringLiteral(" *."));
}

} // namespace

MediaListView::MediaListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaListView"));
    resize(376, 343);
    const ListPanel panel = addListPanel(this, true);
    m_listWidget = panel.list;
    m_frame = panel.band;
    QHBoxLayout* buttons = addButtonRow(m_frame, false);
    m_importBtn = new QToolButton(m_frame);
    m_importBtn->setObjectName(QStringLiteral("importBtn"));
    m_importBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_importBtn->setIcon(QIcon(QStringLiteral(":/resources/appicons/addfiles.png")));
    m_importBtn->setIconSize(QSize(20, 20));
    m_importBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_importBtn->setAutoRaise(true);
    m_importBtn->setText(QCoreApplication::translate("MediaListView", "Import"));
    buttons->addWidget(m_importBtn);

    flowIcons(m_listWidget, m_iconSize, IconDrag::OutOfList);
    // The filter sits on the list and not on its viewport, which is why eventFilter() has to map
    // positions.
    m_listWidget->installEventFilter(this);
    connect(m_listWidget, &ListWidget::dragDropFiles, this, &MediaListView::load);
    connect(m_importBtn, &QToolButton::clicked, this, &MediaListView::loadMedia);
    connect(m_listWidget, &QWidget::customContextMenuRequested, this, &MediaListView::showContextMenu);
    connect(&m_reads, &ThumbnailQueue::fileRead, this, &MediaListView::fileRead);
    // Root's media list is written when a pick is through, not from fileRead() for one file after
    // another.
    connect(&m_reads, &ThumbnailQueue::pickRead, this, &MediaListView::storeMediaPaths);
}

MediaListView::~MediaListView()
{
    // A file still being read is not waited for.
    m_reads.letGo();
    // The event manager holds a callback to this object, which must be gone before the object is;
    // the manager itself may already have ended.
    if (m_subscribed)
        if (KStudio::EventManager* events = KStudio::EventManager::instance())
            events->disconnectEvent(KStudio::EventManager::OBJECT_STATE, this);
}

QListWidget* MediaListView::list() const
{
    return m_listWidget;
}

void MediaListView::initialize()
{
    if (ISystemManager* host = library() ? library()->systemManager() : nullptr)
        for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                            ISystemManager::DragDropTimeLineTrack})
            host->registerDragDropHandler(target, m_listWidget, this);
    // A repeated call does not subscribe twice. Without an event manager m_subscribed stays false,
    // so a later call can still subscribe.
    if (KStudio::EventManager* events = KStudio::EventManager::instance(); events && !m_subscribed) {
        events->connectEvent(KStudio::EventManager::OBJECT_STATE, this, true, nullptr, true, nullptr,
                             KStudio::event_callback::from<MediaListView, &MediaListView::onObjectState>(this));
        m_subscribed = true;
    }
}

void MediaListView::storeMediaPaths()
{
    // Root's list is replaced as a whole by what the rows show, in row order; an empty list
    // empties it too.
    QStringList paths;
    for (int row = 0; row < m_listWidget->count(); ++row)
        if (auto* item = dynamic_cast<MovieItem*>(m_listWidget->item(row)))
            paths << item->mediaPath();
    paths.removeDuplicates();
    if (KStudio::RootEditor* rootObject = root())
        rootObject->setMediaPath(paths);
}

QStringList MediaListView::listedNames() const
{
    // Bare file names with their extension are what duplicates are judged by: "a/logo.png" and
    // "b/logo.png" count as the same entry.
    QStringList names;
    for (int row = 0; row < m_listWidget->count(); ++row)
        if (auto* item = dynamic_cast<MovieItem*>(m_listWidget->item(row)))
            names << QFileInfo(item->mediaPath()).fileName();
    return names;
}

void MediaListView::load(QStringList files)
{
    files.removeDuplicates();
    std::sort(files.begin(), files.end());
    // The names listed, and those of the files still being read.
    QStringList names = listedNames();
    for (const QString& path : m_reads.paths())
        names << QFileInfo(path).fileName();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QString& file) { return names.contains(QFileInfo(file).fileName()); }),
                files.end());
    // Leaving here, before the setting is written, keeps the remembered folder when nothing new
    // was picked.
    if (files.isEmpty())
        return;
    QSettings().setValue(LastMediaPathKey, QFileInfo(files.first()).absolutePath());
    const int kinds = library() && library()->internalMode() ? PicturesOnly : AllMedia;
    ThumbnailQueue::Pick pick;
    for (const QString& file : files) {
        // One entry per file name, also within one pick.
        if (file.isEmpty() || names.contains(QFileInfo(file).fileName()) || !(MovieItem::kindOf(file) & kinds))
            continue;
        pick.files.append({file, 0});
        // Added as the loop runs: with "/a/x.png" and "/b/x.png" in one pick both pass the filter
        // above, the first is queued and the second then finds "x.png" here.
        names << QFileInfo(file).fileName();
    }
    // Read on a worker after the picks before, so that a file slow to read keeps nobody waiting.
    if (!pick.files.isEmpty())
        m_reads.queue(pick);
}

void MediaListView::fileRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail)
{
    // The name is tested again because the list may have changed between queueing and reading.
    if (!ok || listedNames().contains(QFileInfo(file.path).fileName()))
        return;
    auto* item = new MovieItem;
    item->setThumbnail(file.path, thumbnail, m_iconSize, m_listWidget->font());
    m_listWidget->addItem(item);
    // Ids count up from "0" and go on after a removal or a cleared list, so this view does not
    // give one out twice.
    item->setId(QString::number(m_nextItemId++));
}

QString MediaListView::fileFilter(bool picturesOnly)
{
    if (picturesOnly)
        return tr("Image (*.%1)").arg(joined(ImageFileExtensions));
    // The first entry joins the three groups and is the one the dialog starts with. The four texts
    // go in with one arg() call, so the markers are filled in a single pass.
    return tr("All Media Files (*.%1);;Video Files (*.%2);;Audio Files (*.%3);;Image Files (*.%4)")
        .arg(joined(VideoFileExtensions + QLatin1Char(' ') + AudioFileExtensions + QLatin1Char(' ') +
                    ImageFileExtensions),
             joined(VideoFileExtensions), joined(AudioFileExtensions), joined(ImageFileExtensions));
}

void MediaListView::loadMedia()
{
    const QString filter = fileFilter(library() && library()->internalMode());
    m_lastMediaFolder = QSettings().value(LastMediaPathKey).toString();
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), m_lastMediaFolder, filter, nullptr,
                                                            QFileDialog::HideNameFilterDetails);
    // A cancelled dialog gives an empty list.
    if (!files.isEmpty())
        load(files);
}

void MediaListView::showContextMenu(const QPoint& pos)
{
    if (m_listWidget->count() == 0 || !m_listWidget->itemAt(pos))
        return;
    QMenu menu(QStringLiteral("Context menu"), this);
    QAction* remove = menu.addAction(tr("Remove"));
    if (menu.exec(m_listWidget->mapToGlobal(pos)) != remove)
        return;
    // Removes the whole selection, not just the entry under the pointer. Deleting an item takes it
    // out of the list, so the paths have to be stored afterwards.
    qDeleteAll(m_listWidget->selectedItems());
    storeMediaPaths();
}

void MediaListView::onObjectState(KStudio::IEvent* event)
{
    auto* state = dynamic_cast<KStudio::ObjectStateEvent*>(event);
    // Other objects' state changes come here too and are dropped at this point.
    if (!state || !state->object() || state->object()->editorType() != 1)
        return;
    if (state->state() == KStudio::ObjectDestroying) {
        // What is still read belongs to the project that closes.
        m_reads.letGo();
        // storeMediaPaths() is not called here, so the closing Root keeps its media paths instead
        // of having them replaced by an empty list.
        m_listWidget->clear();
        return;
    }
    if (state->state() != KStudio::ObjectCreated)
        return;
    auto* rootObject = dynamic_cast<KStudio::RootEditor*>(state->object());
    if (!rootObject)
        return;
    QStringList inside;
    for (const QString& path : rootObject->mediaPath()) {
        // The folder of the stored path is ignored: "D:/clips/a.png" is looked up as
        // ":/project/a.png". Paths with no such file in the package are left out.
        const QString packaged = QStringLiteral(":/project/%1").arg(QFileInfo(path).fileName());
        if (QFileInfo(packaged).isFile())
            inside << packaged;
    }
    if (!inside.isEmpty())
        load(inside);
}

bool MediaListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_listWidget)
        return QWidget::eventFilter(watched, event);
    // With a null argument it stops all the entries; otherwise the one under the pointer goes on
    // with its preview.
    auto stopOthers = [this](QListWidgetItem* keep) {
        for (int row = 0; row < m_listWidget->count(); ++row)
            if (auto* item = dynamic_cast<MovieItem*>(m_listWidget->item(row)); item && item != keep)
                item->stop();
    };
    if (event->type() == QEvent::HoverLeave) {
        stopOthers(nullptr);
        m_drawPosition = false;
        return true;
    }
    // Other events go on to the list; the hover events are consumed here.
    if (event->type() != QEvent::HoverMove)
        return false;
    // The hover position is in the list's coordinates, while itemAt() and visualItemRect() work in
    // the viewport's.
    const QPoint at = m_listWidget->viewport()->mapFrom(m_listWidget, static_cast<QHoverEvent*>(event)->pos());
    QListWidgetItem* under = m_listWidget->itemAt(at);
    stopOthers(under);
    if (!under) {
        m_drawPosition = false;
        return true;
    }
    // The scrub zone is the frame the delegate last drew around an icon.
    auto* delegate = qobject_cast<ItemDelegate*>(m_listWidget->itemDelegate());
    const QRect zone = delegate ? delegate->rect() : QRect();
    const QRect visual = m_listWidget->visualItemRect(under);
    if (zone.contains(at) && zone.width() > 0) {
        auto* item = dynamic_cast<MovieItem*>(under);
        // The pointer's place in the zone as a percentage: with left 10, width 140 and x 80 it is
        // 70 * 100 / 140 = 50. The right edge gives 99. An entry with no preview to seek in is
        // just repainted.
        if (!item || !item->seek(int((at.x() - zone.left()) * 100.0 / zone.width())))
            m_listWidget->viewport()->update(visual);
    } else {
        m_listWidget->viewport()->update(visual);
    }
    // update() schedules the paint and does not run it, so the flag is already set when the paint
    // comes.
    m_drawPosition = true;
    return true;
}

bool MediaListView::onDragEnter(QEvent*, QPointF& point)
{
    auto* item = dynamic_cast<MovieItem*>(m_listWidget->currentItem());
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    DragDropManager* media = DragDropManager::instance();
    // False here means no placeholder was made; a current scene is needed because the placeholder
    // is created in it.
    if (!item || !document || !document->currentScene() || !media)
        return false;
    m_dragPreview = PlaceholderDrag::createUnrecorded(QStringLiteral("Create Media"), [&]() {
        KStudio::BaseEditor* made = media->createObject(item, point, true, document->currentScene());
        if (made)
            made->sort();
        return made;
    });
    return m_dragPreview != nullptr;
}

void MediaListView::onDragLeave()
{
    leaveDrag(m_dragPreview);
}

bool MediaListView::onDragMove(KStudio::HandlerType, unsigned int, QPointF& point)
{
    // Still true without a placeholder, so a move is not what ends the drag.
    if (!m_dragPreview || !m_dragPreview->hasProperty(QStringLiteral("position")))
        return true;
    QCoreApplication::processEvents();
    PlaceholderDrag::Rule rule;
    rule.rect = m_dragPreview->boundingRect();
    rule.cameraScaled = true;
    rule.fromScene = true;
    PlaceholderDrag::move(m_dragPreview, point, rule);
    return true;
}

void MediaListView::onDragDropped(KStudio::HandlerType, QPointF&)
{
    auto* item = dynamic_cast<MovieItem*>(m_listWidget->currentItem());
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    DragDropManager* media = DragDropManager::instance();
    // Whatever is missing, the drag ends here, so a placeholder that was made must not stay on the
    // canvas.
    if (!item || !m_dragPreview || !document || !media) {
        onDragLeave();
        return;
    }
    // The file is opened before the canvas is taken.
    SourceSwap swap;
    // dropPlaceholder() holds the canvas mutex while it creates, so the slow opening is done
    // ahead. swap lives to the end of this function and so outlasts the creation.
    media->openAhead(item, swap);
    dropPlaceholder(m_dragPreview, [&](const DropPlace& place) {
        // The position and parent come from the placeholder, not from the drop point, so the
        // object appears where the user last saw it.
        KStudio::BaseEditor* object = media->createObject(item, place.at, false, place.parent);
        if (!object)
            return;
        object->setStartFrame(place.start);
        object->setZIndex(place.z);
        // Called after setZIndex(), so that the scene orders its objects with the new one's index
        // known.
        if (KStudio::SceneEditor* scene = object->sceneEditor())
            scene->zIndexing();
    });
}
