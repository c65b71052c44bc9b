/*
 * Lists stored object templates as movie thumbnails and turns a drag of one into objects of the
 * current scene. The clipboard manager holds the templates: initialize() feeds it the folder's
 * files, and prepareView() rebuilds the list from it, with a row for each template whose movie
 * loads. Selecting a row copies its text into m_templateName, the key the drag handlers later hand
 * to the manager. A drag enters through onDragEnter(), repeats onDragMove() and ends in
 * onDragLeave() or onDragDropped(). These share m_dragPreview, an unrecorded placeholder whose
 * position, stacking and frames the drop reads before destroying it.
 */
#include "app/studio/library/TemplateView.h"

#include "app/studio/MessageDialog.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Utils.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QString SizeProperty = QStringLiteral("size");

// Null when no studio instance exists, as with host() below; callers test the result before using
// it.
KStudio::SceneManager* document()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio ? studio->sceneManager() : nullptr;
}

ISystemManager* host()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio ? studio->systemManager() : nullptr;
}

// The thumbnail's size comes from the "size" property of a template's first object. A missing
// property, or one that does not convert to a rectangle, gives a null rectangle instead of an
// error.
QRectF sizeOf(const KStudio::ObjectTemplateData& first)
{
    const auto found = first.properties.constFind(SizeProperty);
    if (found == first.properties.constEnd())
        return QRectF();
    const QVariant& value = found->value;
    return value.canConvert<QRectF>() ? value.toRectF() : QRectF();
}

KStudio::PropertyValue valueOf(KStudio::PropertyType type, const QVariant& value)
{
    return KStudio::PropertyValue{type, value, QString()};
}

} // namespace

TemplateView::TemplateView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TemplateView"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(1, 0, 0, 2);
    m_frame = new Frame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFixedHeight(26);
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setFrameShadow(QFrame::Raised);
    auto* search = new QHBoxLayout(m_frame);
    search->setObjectName(QStringLiteral("horizontalLayout"));
    search->setContentsMargins(0, 0, 4, 0);
    search->addStretch();
    m_label = new QLabel(m_frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMaximumSize(14, 14);
    m_label->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png")));
    m_label->setScaledContents(true);
    search->addWidget(m_label);
    m_lineEdit = new SearchLineEdit(m_frame);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setClearButtonEnabled(true);
    search->addWidget(m_lineEdit);
    layout->addWidget(m_frame);
    m_line = new Frame(this);
    m_line->setObjectName(QStringLiteral("frame_2"));
    m_line->setMaximumHeight(2);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_line);
    m_listWidget = new ListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    m_listWidget->setFocusPolicy(Qt::NoFocus);
    m_listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listWidget->setFrameShape(QFrame::NoFrame);
    m_listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listWidget->setResizeMode(QListView::Adjust);
    layout->addWidget(m_listWidget);

    m_listWidget->setViewMode(QListView::IconMode);
    m_listWidget->setFlow(QListView::LeftToRight);
    m_listWidget->setIconSize(QSize(96, 54));
    // Entries can be dragged out, but the list accepts no drops, so rows cannot be rearranged by
    // dragging.
    m_listWidget->setDragDropMode(QAbstractItemView::DragOnly);
    m_listWidget->setWordWrap(true);
    // Qt sends HoverMove and HoverLeave only to widgets with this attribute, and eventFilter()
    // drives the scrubbing from those events.
    m_listWidget->setAttribute(Qt::WA_Hover);
    m_listWidget->setItemDelegate(new ItemDelegate(m_listWidget));
    // The filter sits on the list and not on its viewport, so hover positions arrive in list
    // coordinates and have to be mapped before itemAt().
    m_listWidget->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TemplateView::textFilterChanged);
    connect(m_listWidget, &QListWidget::itemSelectionChanged, this, &TemplateView::selectionChanged);
    connect(m_listWidget, &QWidget::customContextMenuRequested, this, &TemplateView::slotShowContextMenuForWidget);
}

TemplateView::~TemplateView()
{
    // The list is a child widget, destroyed later by the QWidget base, so its items still exist
    // here and their movies can be stopped.
    stopAll();
}

QListWidget* TemplateView::list() const
{
    return m_listWidget;
}

QStringList TemplateView::names() const
{
    QStringList out;
    // Rows hidden by the search text are included, because the filter hides items without removing
    // them.
    for (int row = 0; row < m_listWidget->count(); ++row)
        out << m_listWidget->item(row)->text();
    return out;
}

void TemplateView::fileList(const QString& pattern, QStringList& files)
{
    const QString folder = KStudio::Utils::extractFilePath(pattern);
    QString filter = pattern.mid(folder.size());
    while (filter.startsWith(QLatin1Char('/')) || filter.startsWith(QDir::separator()))
        filter.remove(0, 1);
    if (filter.isEmpty())
        filter = QStringLiteral("*.*");
    // No subdirectory flag is given, so only the folder itself is searched. The iterator does not
    // sort, so the order of the files must not be relied on.
    QDirIterator files_(folder, {filter}, QDir::Files);
    while (files_.hasNext())
        files << files_.next();
}

void TemplateView::initialize()
{
    // One handler serves all three targets, which is why the drag methods ignore their target
    // argument.
    if (ISystemManager* system = host())
        for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                            ISystemManager::DragDropTimeLineTrack})
            system->registerDragDropHandler(target, m_listWidget, this);
    m_initialized = true;
    const QString folder = host() ? host()->contentsSettings().objectTemplatesPath : QString();
    QStringList files;
    // With an empty folder the pattern would start at the separator and search the root of the
    // file system.
    if (!folder.isEmpty())
        fileList(folder + QDir::separator() + QStringLiteral("*.otl"), files);
    if (KStudio::ClipboardManager* store = KStudio::ClipboardManager::instance())
        store->addTemplatesFromFiles(files);
    // Has to follow the loading above, since the rows are built from what the clipboard manager
    // holds at this moment.
    prepareView();
}

void TemplateView::clearView()
{
    // clear() deletes the items, so their movies are stopped first.
    stopAll();
    m_listWidget->clear();
}

void TemplateView::prepareView()
{
    clearView();
    KStudio::ClipboardManager* store = KStudio::ClipboardManager::instance();
    if (!store)
        return;
    for (const auto& entry : store->templates())
        addEntry(entry.first, entry.second);
}

// Adds a single entry to the existing rows without clearing them. A null list is ignored, and a
// name already shown gets a second row.
void TemplateView::prepareView(const QString& name, const std::vector<KStudio::ObjectTemplateData>* objects)
{
    if (objects)
        addEntry(name, *objects);
}

// Only the first object supplies the size and the file; the others do not affect the thumbnail. An
// empty template gets no row.
void TemplateView::addEntry(const QString& name, const std::vector<KStudio::ObjectTemplateData>& objects)
{
    if (objects.empty())
        return;
    QRectF rect = sizeOf(objects.front());
    const QString file = objects.front().filePath;
    auto* item = new MovieItem;
    if (!item->load(file, &rect, m_listWidget->iconSize(), m_listWidget->font(), false, 960)) {
        // The list has not taken the item yet, so it is still owned here. After addItem() the list
        // owns it.
        delete item;
        return;
    }
    // The context menu reads this path back to find the file to delete.
    item->setData(Qt::UserRole, file);
    // text() returns this value, so selection, filtering and removeItem() all work on the
    // template's name.
    item->setData(Qt::DisplayRole, name);
    m_listWidget->addItem(item);
    // Applies the current search to the new row too, so an entry that does not match is hidden at
    // once.
    textFilterChanged(m_lineEdit->text());
}

void TemplateView::removeItem(const QString& name)
{
    for (int row = 0; row < m_listWidget->count(); ++row)
        if (m_listWidget->item(row)->text() == name) {
            // takeItem() hands ownership back, hence the delete. Only the first row with this name
            // goes, and the loop ends there because the later rows have shifted.
            delete m_listWidget->takeItem(row);
            return;
        }
}

void TemplateView::selectionChanged()
{
    const QList<QListWidgetItem*> selected = m_listWidget->selectedItems();
    // With nothing selected the name becomes empty, so an old choice cannot be dragged by mistake.
    m_templateName = selected.isEmpty() ? QString() : selected.first()->text();
}

void TemplateView::textFilterChanged(const QString& text)
{
    // Trimming only decides whether there is a filter at all: blanks alone show every row.
    // Matching uses the text as typed, so "box " with a trailing blank needs that blank in the
    // name.
    const bool showAll = text.trimmed().isEmpty();
    for (int row = 0; row < m_listWidget->count(); ++row) {
        QListWidgetItem* item = m_listWidget->item(row);
        item->setHidden(!showAll && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void TemplateView::stopAll()
{
    for (int row = 0; row < m_listWidget->count(); ++row)
        if (auto* item = dynamic_cast<MovieItem*>(m_listWidget->item(row)))
            item->stop();
}

// Hover events of the list are consumed here, while its other events return false and go on to the
// list's normal handling.
bool TemplateView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_listWidget)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::HoverLeave) {
        stopAll();
        m_drawPosition = false;
        return true;
    }
    if (event->type() != QEvent::HoverMove)
        return false;
    // The pointer in the item view's own coordinates.
    const QPoint at = m_listWidget->viewport()->mapFrom(m_listWidget, static_cast<QHoverEvent*>(event)->pos());
    QListWidgetItem* under = m_listWidget->itemAt(at);
    // Stops every movie except the one under the pointer, so moving straight from one entry to the
    // next leaves none running behind.
    for (int row = 0; row < m_listWidget->count(); ++row)
        if (auto* item = dynamic_cast<MovieItem*>(m_listWidget->item(row)); item && item != under)
            item->stop();
    if (!under) {
        m_drawPosition = false;
        return true;
    }
    const QRect visual = m_listWidget->visualItemRect(under);
    // The scrubbing zone leaves out a 5 pixel margin on three sides and the caption strip at the
    // bottom.
    const QRect zone = visual.adjusted(5, 5, -5, -CaptionStrip);
    if (zone.contains(at) && zone.width() > 0) {
        auto* item = dynamic_cast<MovieItem*>(under);
        // Maps the pointer's place across the zone to a percentage. With a zone starting at x = 5
        // and 96 wide, x = 53 gives 48 * 100 / 96 = 50. The last pixel gives 98, since the offset
        // stays below the width and 100 is never reached.
        const int percent = int((at.x() - zone.left()) * 100.0 / zone.width());
        // A repaint is requested here only if the entry has no movie to seek or the seek reports
        // failure.
        if (!item || !item->seek(percent))
            m_listWidget->viewport()->update(visual);
    } else {
        m_listWidget->viewport()->update(visual);
    }
    // Set for the whole entry, including the margin and caption where nothing scrubs.
    m_drawPosition = true;
    return true;
}

void TemplateView::slotShowContextMenuForWidget(const QPoint& pos)
{
    QListWidgetItem* item = m_listWidget->itemAt(pos);
    if (!item)
        return;
    QMenu menu(QStringLiteral("Context menu"), this);
    menu.setStyleSheet(QStringLiteral(
        "background:rgba(51,51,51,255); border-radius:5px; selection-color:rgba(237,110,0,255);"));
    QAction* remove = menu.addAction(tr("Delete"));
    // A dismissed menu returns null, which differs from the action and ends here too.
    if (menu.exec(m_listWidget->mapToGlobal(pos)) != remove || m_listWidget->count() == 0)
        return;
    MessageDialog dialog(this);
    dialog.setMessage(tr("Are you sure you want to delete this item?"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = m_listWidget->row(item);
    QListWidgetItem* taken = m_listWidget->takeItem(row);
    // Removes the file from disk with no undo step. The path is stored in the item, so it must be
    // read before the item is deleted.
    QFile::remove(taken->data(Qt::UserRole).toString());
    delete taken;
}

bool TemplateView::onDragEnter(QEvent*, QPointF& point)
{
    KStudio::ClipboardManager* store = KStudio::ClipboardManager::instance();
    KStudio::SceneManager* doc = document();
    auto* current = dynamic_cast<MovieItem*>(m_listWidget->currentItem());
    KStudio::SceneEditor* scene = doc ? doc->currentScene() : nullptr;
    // The drag is refused unless the named template can be instantiated, the current row is a
    // movie item and a scene is open. The name comes from the selection, the size from the current
    // item.
    if (!store || !store->isTemplateInstantiable(m_templateName) || !current || !scene)
        return false;
    QPainterPath path;
    path.addRect(*current->originRect());
    // The callback captures path, point and scene by reference, so it must run before this method
    // returns and must not be stored.
    m_dragPreview = PlaceholderDrag::createUnrecorded(QStringLiteral("Template"), [&]() -> KStudio::BaseEditor* {
        QMap<QString, KStudio::PropertyValue> properties;
        properties.insert(QStringLiteral("name"), valueOf(KStudio::PT_STRING, QStringLiteral("Template")));
        properties.insert(QStringLiteral("init"), valueOf(KStudio::PT_STRING, QString()));
        properties.insert(QStringLiteral("previewType"), valueOf(KStudio::PT_BOOL, true));
        properties.insert(QStringLiteral("painterPath"), valueOf(KStudio::PT_PAINTER_PATH, QVariant::fromValue(path)));
        // Frames count from zero, so a scene of 100 frames ends at 99.
        properties.insert(QStringLiteral("endFrame"), valueOf(KStudio::PT_INT, scene->duration() - 1));
        KStudio::BaseEditor* made = doc->createEditorObject(scene, QStringLiteral("Shape"), properties, true, true, true);
        if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(made)) {
            // Without brush and pen the shape paints nothing but keeps the bounds that
            // onDragMove() passes on for placing it.
            shape->setBrush(QBrush(Qt::NoBrush));
            shape->setPen(QPen(Qt::NoPen));
        }
        if (made) {
            made->setObjectType(KStudio::ObjectType(8));
            made->setPos(point);
        }
        return made;
    });
    // If no placeholder could be made, the target is told that the drag is not accepted.
    return m_dragPreview != nullptr;
}

bool TemplateView::onDragMove(KStudio::HandlerType, unsigned int, QPointF& point)
{
    if (!m_dragPreview || !m_dragPreview->hasProperty(QStringLiteral("position")))
        return true;
    QCoreApplication::processEvents();
    // The events just processed can include the end of the drag, and onDragLeave() clears the
    // pointer, so it is tested again before use.
    if (!m_dragPreview)
        return true;
    PlaceholderDrag::Rule rule;
    rule.rect = m_dragPreview->boundingRect();
    rule.cameraScaled = true;
    rule.fromScene = true;
    PlaceholderDrag::move(m_dragPreview, point, rule);
    return true;
}

void TemplateView::onDragLeave()
{
    if (m_dragPreview) {
        PlaceholderDrag::destroyUnrecorded(QStringLiteral("Template"), m_dragPreview);
        PlaceholderDrag::clearGuides();
    }
    // Later move and drop calls test this pointer and do nothing once it is null.
    m_dragPreview = nullptr;
}

void TemplateView::onDragDropped(KStudio::HandlerType, QPointF&)
{
    if (!m_dragPreview)
        return;
    KStudio::SceneManager* doc = document();
    KStudio::ClipboardManager* store = KStudio::ClipboardManager::instance();
    // Everything the new objects inherit is copied here, because the placeholder is destroyed a
    // few lines below and cannot be asked afterwards.
    const QPointF position = m_dragPreview->pos();
    const int zIndex = m_dragPreview->zIndex();
    const int startFrame = m_dragPreview->startFrame();
    const int endFrame = m_dragPreview->endFrame();
    KStudio::BaseEditor* parent = m_dragPreview->parentEditor();
    PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Template"), m_dragPreview);
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Checked after the placeholder is destroyed, so it disappears even when the template cannot
    // be added.
    if (!doc || !store || !parent)
        return;
    {
        // The template's files are opened before the canvas is taken.
        SourceSwap swap;
        store->openTemplateAhead(m_templateName, swap);
        // Declared after swap and therefore destroyed before it: the canvas is released first,
        // then swap ends.
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        // Creating the objects and setting their properties below fall into one collection. It is
        // closed even if instantiateTemplate() returns null, so begin and end stay paired.
        if (undo)
            undo->beginCollection(QStringLiteral("Add Template"));
        if (KStudio::BaseEditor* made = store->instantiateTemplate(m_templateName, parent)) {
            // Not every object has to carry these properties, so each lookup is tested for null.
            if (KStudio::PropertyBase* where = made->getProperty(QStringLiteral("position")))
                where->setVariantValue(position);
            if (KStudio::PropertyBase* shown = made->getProperty(QStringLiteral("displayType")))
                shown->setVariantValue(true);
            // The range is first set from zero and the start then passed to moveTrack(). For a
            // placeholder on frames 20 to 119 the end becomes 99 and moveTrack() receives 20, so
            // the length is kept.
            made->setStartFrame(0);
            made->setEndFrame(endFrame - startFrame);
            made->moveTrack(startFrame, true);
            made->setZIndex(zIndex);
            // Runs after setZIndex(), so the scene's ordering works with the new value.
            if (KStudio::SceneEditor* scene = made->sceneEditor())
                scene->zIndexing();
            made->sort();
        }
        PlaceholderDrag::clearGuides(true);
        if (undo)
            undo->endCollection(true, false);
    }
    // Outside the block above, so the canvas mutex is no longer held while the timeline scrubs to
    // the frame the scene is already on.
    LibKinetStudio* studio = LibKinetStudio::instance();
    IBaseTimeLine* timeline = studio ? studio->timeLine() : nullptr;
    KStudio::SceneEditor* scene = doc->currentScene();
    if (timeline && scene)
        timeline->scrubTo(scene->currentSceneFrame(), false);
}
