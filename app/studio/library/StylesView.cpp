/*
 * Shows the saved styles as a grid of rendered thumbnails and puts them on the selected objects of
 * the canvas. Styles are read from the files under the styles folder, and each entry carries its
 * file path, fill and stroke in item data, so hovering and clicking need no file access. Hovering
 * writes the style straight into the objects after saving their look in backups; leaving the list
 * puts that look back. A click first restores the backups, then applies the style inside one undo
 * collection with keyframes. The styleApplied flag then holds previews off until the pointer
 * leaves. Canvas changes from hover and click run under the engine's canvas-change mutex.
 */
#include "app/studio/library/StylesView.h"
#include "app/studio/library/SearchHeader.h"

#include "app/studio/MessageDialog.h"
#include "app/studio/library/MovieItem.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Utils.h"
#include "libkinetstudio/xml/XmlLoad.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCursor>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <memory>

using KStudio::BaseEditor;

namespace {

// Qt::UserRole itself holds the entry's file path, so the fill and the stroke take the two roles
// after it.
constexpr int kFillRole = Qt::UserRole + 1;
constexpr int kStrokeRole = Qt::UserRole + 2;
constexpr int kTextKind = 107;
constexpr int kTextChannel = 313;
constexpr int kFillChannel = 311;
constexpr int kStrokeChannel = 312;
// A file name stays well inside the file system's 255-byte limit with its extension.
constexpr int kMaxFileNameBytes = 200;

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

// Looked up afresh on each call and null while the library does not exist, so callers test the
// result before using it.
ISystemManager* host()
{
    return library() ? library()->systemManager() : nullptr;
}

// Null without an engine. QMutexLocker accepts a null mutex and then does nothing, so the callers
// need no separate branch.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// A missing host counts as not playing.
bool isPlaying()
{
    ISystemManager* h = host();
    return h && h->isPlay();
}

// Both ends are included: 103 and 106 are shape kinds, while 107, the text kind, is not and takes
// its own branch in the callers.
bool isShapeKind(int kind)
{
    return kind >= 103 && kind <= 106;
}

// Gives an empty list when the library, the document, its current scene or the selection is
// missing, so callers can loop over the result without further checks.
QList<BaseEditor*> selectedObjects()
{
    QList<BaseEditor*> objects;
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    KStudio::MultiSelEditor* selection = document && document->currentScene() ? document->getSelection() : nullptr;
    if (selection)
        selection->getSelection(objects, true, false);
    return objects;
}

// An entry without a usable value under the role yields a default-constructed style instead of
// failing; strokeOf does the same.
KStudio::FillStyle fillOf(const QListWidgetItem* item)
{
    const QVariant v = item->data(kFillRole);
    return v.canConvert<KStudio::FillStyle>() ? v.value<KStudio::FillStyle>() : KStudio::FillStyle();
}

KStudio::StrokeStyle strokeOf(const QListWidgetItem* item)
{
    const QVariant v = item->data(kStrokeRole);
    return v.canConvert<KStudio::StrokeStyle>() ? v.value<KStudio::StrokeStyle>() : KStudio::StrokeStyle();
}

// The range of characters a style goes to: the selection while the text is edited, else all.
void styleRange(KStudio::TextEditor* text, int* start, int* end)
{
    *start = 0;
    *end = 100000;
    // Text that is not being edited, or has no tool, keeps the whole-text range set above.
    if (text->textInteractionFlags() == Qt::NoTextInteraction || !text->textTool())
        return;
    // The end is exclusive, as restyled compares with "less than". A selection whose start equals
    // its end therefore restyles no characters.
    if (auto* selection = dynamic_cast<KStudio::TextToolSelection*>(text->textTool()->selection())) {
        *start = selection->selectionStart();
        *end = selection->selectionEnd();
    }
}

// The text with every character of the range in fill and stroke. Characters are numbered through
// the whole text with one more position after each paragraph.
KStudio::Text restyled(KStudio::Text text, int start, int end, const KStudio::FillStyle& fill,
                       const KStudio::StrokeStyle& stroke)
{
    // For a first paragraph "ab" and a second "c", stored one character per entry, a is 0, b is 1
    // and c is 3, because position 2 belongs to the paragraph's end. A range of 1 to 3 restyles b
    // alone.
    int number = 0;
    for (KStudio::Text::Line& line : text.lines) {
        for (KStudio::Text::CharFormat& format : line.formats) {
            // An empty entry still takes up one position, so the count moves on past it.
            const int length = qMax(1, format.text.size());
            if (number >= start && number < end) {
                format.fill = fill;
                format.stroke = stroke;
            }
            number += length;
        }
        ++number;
    }
    return text;
}

// The pointer leads into the given text, so it may be used only while that text lives unchanged.
// Callers keep the restyled copy in a local variable for this. Null means that there is no first
// paragraph or that it has no entries.
const KStudio::Text::CharFormat* firstCharacter(const KStudio::Text& text)
{
    if (text.lines.isEmpty() || text.lines.first().formats.isEmpty())
        return nullptr;
    return &text.lines.first().formats.first();
}

void redraw(BaseEditor* object)
{
    object->update();
}

} // namespace

// Creates the widgets and their layout only; the panel's signals are connected later, in
// initialize. The search row's parts come from addSearchHeader and are copied into this struct's
// own fields.
void Ui_StylesView::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("StylesView"));
    panel->resize(400, 300);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(1, 0, 0, 2);
    const SearchHeader search = addSearchHeader(panel, verticalLayout, QFrame::Sunken);
    frame = search.band;
    horizontalLayout = search.row;
    horizontalSpacer = search.spacer;
    label = search.icon;
    lineEdit = search.field;
    frame_2 = search.line;
    stackedWidget = new QStackedWidget(panel);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Made without a parent, since the stacked widget takes ownership when the page is added
    // below.
    shape = new QWidget();
    shape->setObjectName(QStringLiteral("shape"));
    verticalLayout_4 = new QVBoxLayout(shape);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    shapeList = new ListWidget(shape);
    shapeList->setObjectName(QStringLiteral("shapeList"));
    shapeList->setFocusPolicy(Qt::NoFocus);
    shapeList->setContextMenuPolicy(Qt::CustomContextMenu);
    shapeList->setFrameShape(QFrame::NoFrame);
    shapeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shapeList->setIconSize(QSize(90, 50));
    shapeList->setMovement(QListView::Static);
    shapeList->setFlow(QListView::LeftToRight);
    shapeList->setProperty("isWrapping", QVariant(true));
    shapeList->setResizeMode(QListView::Adjust);
    shapeList->setViewMode(QListView::IconMode);
    verticalLayout_4->addWidget(shapeList);
    stackedWidget->addWidget(shape);
    verticalLayout->addWidget(stackedWidget);
    label->setText(QString());
    // Runs last because it looks up child widgets by object name, so they must exist and be named
    // by then.
    QMetaObject::connectSlotsByName(panel);
}

StylesView::StylesView(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    // The hover attribute makes Qt send the list the HoverMove and HoverLeave events on which
    // eventFilter builds the preview.
    ui.shapeList->setAttribute(Qt::WA_Hover, true);
    ui.shapeList->setAttribute(Qt::WA_MouseTracking, true);
    ui.shapeList->setViewMode(QListView::IconMode);
    ui.shapeList->setFlow(QListView::LeftToRight);
    // Replaces the 90 by 50 set in setupUi. addItem renders each thumbnail at the list's current
    // icon size, so this has to be settled before the first style is added.
    ui.shapeList->setIconSize(QSize(96, 54));
    ui.shapeList->installEventFilter(this);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    ui.shapeList->setItemDelegate(new ItemDelegate(ui.shapeList));
}

// Unsubscribes only if initialize managed to subscribe. Without this the event manager would keep
// a callback into a destroyed view.
StylesView::~StylesView()
{
    if (m_listening)
        if (KStudio::EventManager* events = KStudio::EventManager::instance())
            events->disconnectEvent(KStudio::EventManager::OBJECT_STATE, this);
}

// Call it once: a second call would connect the same signals again, and each click would then be
// handled twice. The host should be available by then, since loadStyles takes the folder from it
// and leaves the list empty without one.
void StylesView::initialize()
{
    connect(ui.lineEdit, &QLineEdit::textChanged, this, &StylesView::textFilterChanged);
    connect(ui.shapeList, &QListWidget::itemClicked, this, &StylesView::itemClicked);
    connect(ui.shapeList, &QWidget::customContextMenuRequested, this, &StylesView::showContextMenu);
    // A previewed object that goes (undo, the timeline, remote control) is never restored.
    if (KStudio::EventManager* events = KStudio::EventManager::instance()) {
        events->connectEvent(KStudio::EventManager::OBJECT_STATE, this, true, nullptr, true, nullptr,
                             KStudio::event_callback::from<StylesView, &StylesView::onObjectState>(this));
        m_listening = true;
    }
    loadStyles();
}

// Drops the backup of an object that is being destroyed, because restoreBackups dereferences the
// stored pointers without checking them. The loop runs backwards so that removing a record does
// not shift those still to be visited.
void StylesView::onObjectState(KStudio::IEvent* event)
{
    auto* state = static_cast<KStudio::ObjectStateEvent*>(event);
    if (!state || state->state() != KStudio::ObjectDestroying)
        return;
    BaseEditor* gone = state->object();
    for (int i = backups.size() - 1; i >= 0; --i)
        if (backups.at(i).editor == gone)
            backups.removeAt(i);
}

// New styles are written to this subfolder. loadStyles walks the whole tree from its parent
// folder, so they are found again at the next start. An empty result means no folder is
// configured, and saveStyle then gives up.
QString StylesView::shapeFolder() const
{
    ISystemManager* h = host();
    const QString styles = h ? h->contentsSettings().stylesPath : QString();
    if (styles.isEmpty())
        return QString();
    return styles + QDir::separator() + QStringLiteral("shape");
}

// Walks the styles folder with its subfolders and turns each readable style file into at most one
// entry. The path is handed to addItem so that the entry's Delete command can find the file.
void StylesView::loadStyles()
{
    ISystemManager* h = host();
    const QString folder = h ? h->contentsSettings().stylesPath : QString();
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    QDirIterator files(folder, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QByteArray bytes = file.readAll();
        file.close();
        // The size is taken before the terminating zero is appended, so the parser is told the
        // length of the text alone.
        const long size = long(bytes.size());
        bytes.append('\0');
        TiXmlDocument document;
        // A file that does not parse or holds no style is skipped; the walk goes on.
        if (!KStudio::loadFromMemory(document, bytes.data(), size))
            continue;
        TiXmlElement* styles = document.FirstChildElement("Styles");
        TiXmlElement* style = styles ? styles->FirstChildElement("ObjectStyle") : nullptr;
        if (!style)
            continue;
        QString name;
        bool hasFill = false, hasStroke = false;
        KStudio::FillStyle fill;
        KStudio::StrokeStyle stroke;
        for (; style; style = style->NextSiblingElement("ObjectStyle")) {
            const char* attribute = style->Attribute("name");
            name = attribute ? QString::fromUtf8(attribute) : QString();
            if (name.isEmpty())
                continue;
            for (TiXmlElement* object = style->FirstChildElement("Object"); object;
                 object = object->NextSiblingElement("Object")) {
                for (TiXmlElement* property = object->FirstChildElement(); property;
                     property = property->NextSiblingElement()) {
                    if (QLatin1String(property->Value()) != QLatin1String("Property"))
                        continue;
                    const char* typeText = property->Attribute("type");
                    const char* valueText = property->Attribute("value");
                    const int type = typeText ? QByteArray(typeText).toInt() : -1;
                    // A property's value is base64 text around a style serialized with
                    // QDataStream. The type attribute decides which stream operator reads it, and
                    // properties of other types are passed over.
                    QByteArray data = QByteArray::fromBase64(QString::fromLatin1(valueText ? valueText : "").toLatin1());
                    QDataStream in(&data, QIODevice::ReadOnly);
                    if (type == KStudio::PT_FILL) {
                        in >> fill;
                        hasFill = true;
                    } else if (type == KStudio::PT_STROKE) {
                        in >> stroke;
                        hasStroke = true;
                    }
                }
            }
        }
        // A click sets both fill and stroke, so a file that holds only one of them applies a
        // default-constructed style for the other.
        const KStudio::FillStyle usedFill = hasFill ? fill : KStudio::FillStyle();
        const KStudio::StrokeStyle usedStroke = hasStroke ? stroke : KStudio::StrokeStyle();
        addItem(ui.shapeList, name, path, &usedFill, &usedStroke);
    }
}

void StylesView::presentView(BaseEditor* editor)
{
    if (!editor)
        return;
    m_presented = editor;
    ui.stackedWidget->setCurrentIndex(editor->editorType() == kTextKind ? 1 : 0);
}

// Makes a name fit for a double-quoted XML attribute. It goes through the source characters once,
// so the ampersands it writes itself are not escaped a second time. Apostrophes need no escape
// inside double quotes.
QString StylesView::escapedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Turns a style's name into a single file name that cannot lead into another folder: "a/b" gives
// "a_b.stl" and "..x" gives "__x.stl". A blank name, "." and ".." give an empty string, which
// saveStyle treats as a refusal.
QString StylesView::styleFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    QString base;
    for (const QChar c : name)
        base += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
                    ? QChar(QLatin1Char('_'))
                    : c;
    // A leading dot would hide the file from the next start's walk.
    for (int i = 0; i < base.size() && base.at(i) == QLatin1Char('.'); ++i)
        base[i] = QLatin1Char('_');
    // The limit counts UTF-8 bytes, not characters: a name of 150 letters at two bytes each takes
    // 300 bytes and is cut to 100 letters. The extension adds four more bytes after that.
    while (base.toUtf8().size() > kMaxFileNameBytes)
        base.chop(1);
    return base + QStringLiteral(".stl");
}

// The file name may be altered or shortened, but the name attribute inside keeps the full name,
// and that is what loadStyles shows later. An existing file at the same path is replaced.
QString StylesView::saveStyle(BaseEditor* editor, const QString& name)
{
    const QString fileName = styleFileName(name);
    const QString folder = shapeFolder();
    if (fileName.isEmpty() || folder.isEmpty() || !editor)
        return QString();
    QDir().mkpath(folder);
    const QString path = folder + QDir::separator() + fileName;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        // Must match the encoding named in the XML declaration; loadStyles also decodes the name
        // as UTF-8.
        out.setCodec("UTF-8");
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        out << "<Styles>\n";
        out << "  <ObjectStyle name=\"" << escapedName(name) << "\">\n";
        out << KStudio::Utils::ObjectSaveStyle(editor, 4);
        out << "  </ObjectStyle>\n";
        out << "</Styles>\n";
    }
    return path;
}

// Saves the object's style and shows it in the list at once, without reading the file back. Text
// objects go through the same ShapeEditor cast as shapes to get their fill and stroke.
bool StylesView::addStyle(BaseEditor* editor, const QString& name)
{
    const QString path = saveStyle(editor, name);
    if (path.isEmpty())
        return false;
    const int kind = editor->editorType();
    if (isShapeKind(kind) || kind == kTextKind)
        if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(editor)) {
            const KStudio::FillStyle fill = shape->fill();
            const KStudio::StrokeStyle stroke = shape->stroke();
            addItem(ui.shapeList, name, path, &fill, &stroke);
        }
    return true;
}

// Renders the style on a sample shape and adds the entry under its name. Null fill or stroke
// stands for a default-constructed one. The icon size must not be empty, as the pixmap and the
// scene are made from it.
void StylesView::addItem(QListWidget* list, const QString& name, const QString& path, const KStudio::FillStyle* fill,
                         const KStudio::StrokeStyle* stroke) const
{
    const QSize size = list->iconSize();
    const int w = size.width();
    const int h = size.height();
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(0, 0, 0, 0));
    {
        // The sample is drawn in a temporary document of its own, so the open document gains no
        // object. The smart pointer hands it to the matching destroy function at the end of this
        // block, on every path.
        std::unique_ptr<KStudio::SceneManager, void (*)(KStudio::SceneManager*)> thumbnails(
            KStudio::SceneManager::createSceneManager(false), KStudio::SceneManager::destorySceneManager);
        KStudio::SceneEditor* scene = thumbnails->createScene(false, false, QSizeF(w, h));
        if (scene) {
            thumbnails->setCurrentScene(scene);
            QPainterPath outline;
            // Integer division leaves a margin of a sixth on each side: at 96 by 54 the rectangle
            // starts at 16, 9 and measures 64 by 36, with corners of 6 pixels.
            outline.addRoundedRect(QRectF(w / 6, h / 6, w - w / 3, h - h / 3), 6, 6, Qt::AbsoluteSize);
            QMap<QString, KStudio::PropertyValue> map;
            map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
            map.insert("position", KStudio::PropertyValue{KStudio::PT_POINT, QPointF(0, 0), QString()});
            map.insert("painterPath",
                       KStudio::PropertyValue{KStudio::PT_PAINTER_PATH, QVariant::fromValue(outline), QString()});
            auto* shape = dynamic_cast<KStudio::ShapeEditor*>(
                thumbnails->createEditorObject(scene, QStringLiteral("Shape"), map, false, true, false));
            if (shape) {
                shape->setFill(fill ? *fill : KStudio::FillStyle());
                KStudio::StrokeStyle drawn = stroke ? *stroke : KStudio::StrokeStyle();
                // Visible strokes are all drawn 10 wide in the thumbnail, whatever their real
                // width. Only this copy changes; the item data below keeps the real width, which
                // is what gets applied. A width of 0 stays 0.
                if (drawn.width > 0)
                    drawn.width = 10;
                shape->setStroke(drawn);
            }
            if (KStudio::GraphicsScene* graphics = scene->graphicsScene()) {
                // The painter lives only in this block, so it has finished with the pixmap before
                // the pixmap is converted to an image below.
                QPainter painter(&pixmap);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                       QPainter::SmoothPixmapTransform);
                const QSize frame = graphics->frameSize();
                graphics->render(&painter, QRectF(pixmap.rect()), QRectF(0, 0, frame.width(), frame.height()),
                                 Qt::KeepAspectRatio);
            }
        }
    }
    auto* item = new QListWidgetItem();
    item->setData(Qt::DisplayRole, name);
    item->setData(Qt::DecorationRole, QIcon(MovieItem::makeIcon(pixmap.toImage(), w, h, 4)));
    item->setData(Qt::UserRole, path);
    item->setData(kFillRole, QVariant::fromValue(fill ? *fill : KStudio::FillStyle()));
    item->setData(kStrokeRole, QVariant::fromValue(stroke ? *stroke : KStudio::StrokeStyle()));
    // An entry of the same name gives way to the new one, which goes to the end of the list.
    // takeItem passes ownership to the caller, hence the delete. This runs before addItem, or the
    // new entry would be found and removed too.
    for (QListWidgetItem* same : list->findItems(name, Qt::MatchExactly))
        delete list->takeItem(list->row(same));
    list->addItem(item);
}

// Puts back the look saved by preview and empties the list, so a second call in a row changes
// nothing. It takes no lock itself: both callers already hold the canvas mutex. Shapes are redrawn
// in any case, text only when redrawText is set.
void StylesView::restoreBackups(bool redrawText)
{
    for (const StyleBackup& record : backups) {
        BaseEditor* object = record.editor;
        const int kind = object->editorType();
        if (kind == kTextKind) {
            if (auto* text = dynamic_cast<KStudio::TextEditor*>(object)) {
                text->setText(record.text);
                if (redrawText)
                    redraw(object);
            }
        } else if (isShapeKind(kind)) {
            if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object)) {
                shape->setFill(record.fill);
                shape->setStroke(record.stroke);
                redraw(object);
            }
        }
    }
    backups.clear();
}

void StylesView::itemClicked(QListWidgetItem* item)
{
    if (isPlaying() || !item)
        return;
    // One lock covers both restoring and applying, so other users of this mutex do not meet the
    // state in between.
    QMutexLocker lock(canvasMutex());
    // The preview has to be undone first. Otherwise the objects would already carry the clicked
    // style, the type comparison below would see no change, and keyframes of the former type would
    // stay.
    restoreBackups(false);
    const QList<BaseEditor*> objects = selectedObjects();
    if (!objects.isEmpty()) {
        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        // Groups the changes to all selected objects into one collection. The loop skips objects
        // with continue, never return, so the closing endCollection is reached.
        if (undo)
            undo->beginCollection(QStringLiteral("Style change"));
        const KStudio::FillStyle fill = fillOf(item);
        const KStudio::StrokeStyle stroke = strokeOf(item);
        for (BaseEditor* object : objects) {
            const int kind = object->editorType();
            if (kind == kTextKind) {
                auto* text = dynamic_cast<KStudio::TextEditor*>(object);
                if (!text)
                    continue;
                int start = 0, end = 0;
                styleRange(text, &start, &end);
                const KStudio::Text changed = restyled(text->text(), start, end, fill, stroke);
                text->setText(changed);
                // While text is edited, the object's own fill and stroke take the clicked style
                // even if just some characters were selected. Otherwise they follow the first
                // character, and a text without one keeps its own.
                if (text->textInteractionFlags() != Qt::NoTextInteraction) {
                    text->setFill(fill);
                    text->setStroke(stroke);
                } else if (const KStudio::Text::CharFormat* first = firstCharacter(changed)) {
                    text->setFill(first->fill);
                    text->setStroke(first->stroke);
                }
                redraw(object);
                object->addKeyframe(kTextChannel, false);
            } else if (isShapeKind(kind)) {
                auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object);
                if (!shape)
                    continue;
                // Read before the new style is set, because the comparisons below need the former
                // types.
                const int fillKind = shape->fill().type;
                const int strokeKind = shape->stroke().type;
                shape->setFill(fill);
                shape->setStroke(stroke);
                redraw(object);
                // Keyframes of another fill type are dropped before a new one is added: going from
                // type 1 to type 2 removes the existing ones, while staying at type 1 keeps them.
                // Type 0 gets no keyframe, so a change to it leaves the channel empty. The stroke
                // is judged separately in the same way.
                if (fillKind != fill.type)
                    for (KStudio::BaseLayer* key : object->keyframes(kFillChannel, false))
                        if (auto* k = dynamic_cast<BaseEditor*>(key))
                            object->removeKeyframe(k);
                if (strokeKind != stroke.type)
                    for (KStudio::BaseLayer* key : object->keyframes(kStrokeChannel, false))
                        if (auto* k = dynamic_cast<BaseEditor*>(key))
                            object->removeKeyframe(k);
                if (fill.type != 0)
                    object->addKeyframe(kFillChannel, false);
                if (stroke.type != 0)
                    object->addKeyframe(kStrokeChannel, false);
            }
        }
        if (undo)
            undo->endCollection(true, false);
    }
    // Keeps the next mouse move from previewing over the style just applied. As the backups are
    // already empty, leaving the list restores nothing and the applied style stays.
    styleApplied = true;
}

// Writes the style into the selected objects with no undo collection and no keyframes, relying on
// backups to take it back. The caller holds the canvas mutex.
void StylesView::preview(QListWidgetItem* item)
{
    const KStudio::FillStyle fill = fillOf(item);
    const KStudio::StrokeStyle stroke = strokeOf(item);
    for (BaseEditor* object : selectedObjects()) {
        const int kind = object->editorType();
        if (kind != kTextKind && !isShapeKind(kind))
            continue;
        // An object is saved only at its first preview. Moving from one entry to the next finds
        // the record already there; saving again would store the previous preview as the object's
        // own look.
        bool saved = false;
        for (const StyleBackup& record : backups)
            saved = saved || record.editor == object;
        if (!saved) {
            StyleBackup record;
            record.editor = object;
            if (kind == kTextKind) {
                if (auto* text = dynamic_cast<KStudio::TextEditor*>(object))
                    record.text = text->text();
            } else if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object)) {
                record.fill = shape->fill();
                record.stroke = shape->stroke();
            }
            backups.append(record);
        }
        if (kind == kTextKind) {
            auto* text = dynamic_cast<KStudio::TextEditor*>(object);
            if (!text)
                continue;
            int start = 0, end = 0;
            styleRange(text, &start, &end);
            const KStudio::Text changed = restyled(text->text(), start, end, fill, stroke);
            text->setText(changed);
            if (text->textInteractionFlags() == Qt::NoTextInteraction)
                if (const KStudio::Text::CharFormat* first = firstCharacter(changed))
                    text->setFill(first->fill);
        } else if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object)) {
            shape->setFill(fill);
            shape->setStroke(stroke);
        }
        redraw(object);
    }
}

bool StylesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui.shapeList)
        return QWidget::eventFilter(watched, event);
    const bool hover = event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave;
    // Other events, and hovering during playback, go on to the list unhandled. The hover events
    // handled below are consumed by returning true.
    if ((library() && isPlaying()) || !hover)
        return false;
    QMutexLocker lock(canvasMutex());
    // Leaving ends the round: the previewed look is taken back and previews are allowed again for
    // the next visit.
    if (event->type() == QEvent::HoverLeave) {
        restoreBackups(true);
        styleApplied = false;
        return true;
    }
    if (styleApplied)
        return true;
    // The event's position is relative to the list, while itemAt expects viewport coordinates.
    const QPoint at = ui.shapeList->viewport()->mapFrom(ui.shapeList, static_cast<QHoverEvent*>(event)->pos());
    QListWidgetItem* item = ui.shapeList->itemAt(at);
    // Over the gap between entries no style is offered, so the objects return to their own look.
    if (!item)
        restoreBackups(false);
    else
        preview(item);
    return true;
}

// Hides entries instead of removing them, so clearing the field brings all of them back. Case is
// ignored: "red" finds "Dark Red". Text of spaces alone shows everything, but spaces next to other
// characters count in the match.
void StylesView::textFilterChanged(QString text)
{
    for (int i = 0; i < ui.shapeList->count(); ++i) {
        QListWidgetItem* item = ui.shapeList->item(i);
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive) || text.trimmed().isEmpty();
        item->setHidden(!shown);
    }
}

// Deletes a style and its file after a question. Dismissing the menu returns null, which differs
// from the Delete action and so ends here as well.
void StylesView::showContextMenu(const QPoint& pos)
{
    auto* list = qobject_cast<QListWidget*>(sender());
    if (!list)
        list = ui.shapeList;
    QListWidgetItem* item = list->itemAt(pos);
    if (!item)
        return;
    Menu menu(this);
    QAction* remove = menu.addAction(tr("Delete"));
    if (menu.exec(list->mapToGlobal(pos)) != remove)
        return;
    MessageDialog confirm(this);
    confirm.setMessage(tr("Are you sure you want to delete this item?"));
    if (confirm.exec() != QDialog::Accepted)
        return;
    // takeItem passes ownership to this method, so the path is read from the entry first and the
    // entry is deleted last.
    QListWidgetItem* taken = list->takeItem(list->row(item));
    const QString path = taken->data(Qt::UserRole).toString();
    QDir(path).remove(path);
    delete taken;
}
