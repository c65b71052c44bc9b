/*
 * Puts an editable text object on the scene and keeps its text in two forms: a Text value in a
 * property, and a TextShape that lays out the glyphs for painting. A new property value rebuilds
 * the shape, and an edit in the shape is written back to the property; m_applyingText and
 * m_storingText stop one direction from setting off the other. Edits by character position are
 * repeated in the texts of the preset keyframes. createTextShape() has to run before the shape can
 * be filled, measured or painted, and the text tool exists only when the library has a view
 * manager. Mouse events go to that tool or to the base class, depending on the interaction flags
 * and on which of them took the press.
 */
#include "libkinetstudio/editors/TextEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/text/TextTool.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSettings>
#include <QStyle>
#include <QWidget>
#include <cmath>

namespace KStudio {

namespace {

constexpr int EditingFlags = Qt::TextEditorInteraction; // 19

// A gradient laid over the rectangle (the style's points are fractions of it).
template <class Style>
QBrush gradientOver(const Style& style, const QRectF& r)
{
    // Maps a fraction to a point in the rectangle: (0.5, 0) over a 200 x 100 rectangle at (10, 20)
    // gives (110, 20).
    auto at = [&](const QPointF& f) { return QPointF(r.x() + f.x() * r.width(), r.y() + f.y() * r.height()); };
    if (style.type == FillStyle::Linear) {
        QLinearGradient gradient(at(style.linearStart), at(style.linearEnd));
        gradient.setStops(style.stops);
        return QBrush(gradient);
    }
    const QPointF c = at(style.radialCenter);
    const QPointF d = at(style.radialEdge) - c;
    // The radius is measured after mapping, so it depends on the rectangle's proportions. On 200 x
    // 100 with the centre at (0.5, 0.5), an edge at (1, 0.5) gives radius 100, while an edge at
    // (0.5, 1) gives 50.
    QRadialGradient gradient(c, std::hypot(d.x(), d.y()));
    gradient.setStops(style.stops);
    return QBrush(gradient);
}

// A template so that fill and stroke styles share it. The picture is read only for the texture
// type, so callers with another type may pass a null pixmap.
template <class Style>
QBrush styleBrush(const Style& style, const QRectF& r, const QPixmap& picture)
{
    switch (style.type) {
    case FillStyle::Solid: {
        QColor colour = style.color;
        // The style keeps its opacity apart from the colour, and it replaces the alpha the colour
        // carries.
        colour.setAlpha(style.alpha);
        return QBrush(colour);
    }
    case FillStyle::Linear:
    case FillStyle::Radial:
        return gradientOver(style, r);
    case FillStyle::Texture: {
        if (picture.isNull())
            return QBrush(Qt::NoBrush);
        // A brush has no opacity of its own, so the picture is first redrawn at the wanted opacity
        // on a transparent pixmap of the same size.
        QPixmap texture(picture.size());
        texture.fill(Qt::transparent);
        QPainter p(&texture);
        // The alpha runs from 0 to 255 and the painter wants 0 to 1: 51 becomes 0.2.
        p.setOpacity(style.textureAlpha / 255.0);
        p.drawPixmap(0, 0, picture);
        // Painting has to end before the pixmap is handed to the brush.
        p.end();
        QBrush brush(texture);
        QTransform t;
        // The scale is added after the translation, so it acts on the picture first and the offset
        // stays in the object's units. With scale 50 and offset 10 the picture is halved and
        // starts 10 units in, not 5.
        t.translate(r.x() + style.textureOffset.x(), r.y() + style.textureOffset.y());
        t.scale(style.textureScale / 100.0, style.textureScale / 100.0);
        brush.setTransform(t);
        return brush;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

// The pen for one stroke style. A stroke of type None or with no positive width gives NoPen, so
// drawing with the result leaves no line.
QPen strokePen(const StrokeStyle& stroke, const QRectF& r, const QPixmap& picture)
{
    if (stroke.type == FillStyle::None || stroke.width <= 0)
        return QPen(Qt::NoPen);
    // 0 is flat, 1 is square and any other value is round; the joins below fall back to round in
    // the same way.
    const Qt::PenCapStyle cap = stroke.capStyle == 0 ? Qt::FlatCap : stroke.capStyle == 1 ? Qt::SquareCap : Qt::RoundCap;
    const Qt::PenJoinStyle join =
        stroke.joinStyle == 0 ? Qt::MiterJoin : stroke.joinStyle == 1 ? Qt::BevelJoin : Qt::RoundJoin;
    // The stored line style counts from 0 at a solid line, while Qt has NoPen at 0 and SolidLine
    // at 1, hence the added 1.
    return QPen(styleBrush(stroke, r, picture), stroke.width, Qt::PenStyle(stroke.lineStyle + 1), cap, join);
}

// The pen of the first picture stroke among the ranges' characters: the picture is made into a
// brush once per paint, not once per character.
QPen pictureStroke(const QList<TextRange>& ranges, const QRectF& base, const QPixmap& picture)
{
    // A default pen's brush has no texture, which serves as the "not found yet" mark. A picture
    // stroke with zero width or a null picture also yields a pen without a texture, so the search
    // then goes on to the next one.
    QPen pen;
    for (const TextRange& range : ranges)
        for (const Text::CharFormat& f : range.formats())
            if (f.stroke.type == FillStyle::Texture && pen.brush().texture().isNull())
                pen = strokePen(f.stroke, base, picture);
    return pen;
}

// A character's stroke pen: the shared picture pen for a picture stroke.
QPen characterPen(const Text::CharFormat& f, const QPen& picturePen, const QRectF& base)
{
    // The null pixmap is enough here, as strokes other than picture strokes do not read it.
    return f.stroke.type == FillStyle::Texture ? picturePen : strokePen(f.stroke, base, QPixmap());
}

void strokeGlyph(QPainter* painter, const QPen& pen, const QPainterPath& glyph)
{
    painter->setPen(pen);
    // drawPath() also fills with the current brush, so a brush left from an earlier glyph would
    // paint over the inside.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(glyph);
}

// Runs fn(range, index, before, format) on every character in order, before being the number of
// characters in the ranges ahead of its own.
template <class Fn>
void forEachCharacter(const QList<TextRange>& ranges, Fn fn)
{
    // With the ranges "ab" and "cde", the character d is reported as range 1, index 1, before 2.
    int before = 0;
    for (int i = 0; i < ranges.size(); ++i) {
        const int n = ranges.at(i).text().size();
        for (int k = 0; k < n; ++k)
            fn(i, k, before, ranges.at(i).format(k));
        before += n;
    }
}

// Counts characters without line breaks: the lines "ab" and "c" give 3. past() adds the breaks
// itself.
int characterCount(const Text& text)
{
    int n = 0;
    for (const Text::Line& line : text.lines)
        n += line.formats.size();
    return n;
}

// Tells whether a key belongs to typing or moving in the text. sceneEvent() uses it to keep such
// keys from being taken as shortcuts.
bool isCharacterKey(const QKeyEvent* key)
{
    static const QList<int> keys = {Qt::Key_Tab,  Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter,
                                    Qt::Key_Delete, Qt::Key_Home,    Qt::Key_End,    Qt::Key_Left,
                                    Qt::Key_Up,   Qt::Key_Right,     Qt::Key_Down,   Qt::Key_PageUp,
                                    Qt::Key_PageDown};
    // Qt numbers its special keys from 0x01000000 up, so anything below is a printable character.
    // The list adds back the special keys that edit the text or move the cursor; Escape and the
    // function keys stay out.
    return key->key() <= 0xFFFFFF || keys.contains(key->key());
}

} // namespace

// Registers the property definitions under the names "text" and "cursor". The TextEditor
// constructor looks them up by these names and leaves out a property it does not find, so the
// strings must match in both places.
TextEditorFactory::TextEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Text");
    m_editorType = 107;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("text"), QStringLiteral("Text::Text"), QStringLiteral("text of the object."),
                          PT_TEXT, true, true, true);
    addPropertyDefinition(QStringLiteral("cursor"), QStringLiteral("Text::Cursor"),
                          QStringLiteral("cursor of the object."), PT_INT, true, false, true);
}

// Builds a fresh factory on the same scene manager, whose constructor registers the definitions
// again. Just the registration index is carried over here, not the count of created objects.
BaseEditorFactory* TextEditorFactory::duplicate()
{
    auto* copy = new TextEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

// Builds the object from a map of values and edits the map on the way, so createProperties() comes
// after the special keys have been dealt with.
BaseEditor* TextEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* text = new TextEditor(this);
    // "init" is a marker for a brand new object, not a property. It is taken out of the map, and
    // the generated name and the alias are put in so that createProperties() gets them with the
    // other values.
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        text->setName(id);
        text->setAliasName(QObject::tr("Text"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, text->aliasName(), QString()});
    }
    const auto given = values.constFind(QStringLiteral("text"));
    if (given != values.constEnd()) {
        // The shape has to exist first, because the property's setter fills a shape only if there
        // is one. The rectangle can then be measured from the laid out text.
        text->createTextShape();
        text->setText(qvariant_cast<Text>(given->value));
        text->nativeRectFromShape();
    }
    const auto plain = values.constFind(QStringLiteral("planeText"));
    if (plain != values.constEnd()) {
        text->createTextShape();
        // The string is copied out before remove(), which makes the iterator invalid.
        const QString s = plain->value.toString();
        values.remove(QStringLiteral("planeText"));
        text->setPlainText(s);
    }
    text->createProperties(values);
    text->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls bring the graphics item's own selected and visible state in line with
    // the object's values.
    text->QGraphicsItem::setSelected(text->isSelected());
    text->QGraphicsItem::setVisible(text->isVisible());
    return text;
}

// Binds the two properties to the setters that take a PropertyBase; the casts pick them from the
// overloads of the same name. A definition missing from the factory leaves the pointer null, which
// is why the accessors below check it.
TextEditor::TextEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectText;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x103FFA);
    using T = TextEditor;
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("text"))) {
        m_text = Property<Text>::bound<T, static_cast<bool (T::*)(PropertyBase*, const Text&)>(&T::setText)>(
            d, Text(), this);
        m_properties.addProperty(m_text);
    }
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("cursor"))) {
        m_cursor = Property<int>::bound<T, static_cast<bool (T::*)(PropertyBase*, const int&)>(&T::setCursor)>(
            d, 0, this);
        m_properties.addProperty(m_cursor);
    }
}

TextEditor::~TextEditor()
{
    // The tool goes first because it was activated with a plain pointer to the shape, and its
    // gradient tool goes with it as its child. The shape is then cut off from this object, so it
    // cannot report to an editor that is being destroyed.
    m_textTool.reset();
    if (m_textShape)
        m_textShape->setTextShapeNotify(nullptr);
}

void TextEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    m_properties.initValueMap(values);
}

void TextEditor::load(bool on)
{
    if (isLoaded())
        return;
    // The shape is made and measured before the base class loads, so the base starts with the
    // text's real rectangle.
    createTextShape();
    nativeRectFromShape();
    ShapeEditor::load(on);
}

void TextEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

Text TextEditor::text() const
{
    return m_text ? m_text->current : Text();
}

// Goes through the property, whose bound setter is the overload that refreshes the shape. Without
// a property the call does nothing.
void TextEditor::setText(const Text& text)
{
    if (m_text)
        m_text->setValue(text, false);
}

int TextEditor::cursor() const
{
    return m_cursor ? m_cursor->current : 0;
}

void TextEditor::setCursor(const int& cursor)
{
    if (m_cursor)
        m_cursor->setValue(cursor, false);
}

// One range becomes one line, with leading, alignment and character formats carried over.
// toRanges() is the way back, so anything else set on a range is lost in a round trip.
Text TextEditor::toText(const QList<TextRange>& ranges)
{
    Text text;
    for (const TextRange& range : ranges) {
        Text::Line line;
        line.leading = range.leading();
        line.alignment = int(range.alignment());
        line.formats = range.formats();
        text.lines.append(line);
    }
    return text;
}

QList<TextRange> TextEditor::toRanges(const Text& text)
{
    QList<TextRange> ranges;
    for (const Text::Line& line : text.lines) {
        TextRange range(line.formats);
        range.setLeading(line.leading);
        range.setAlignment(line.alignment);
        ranges.append(range);
    }
    return ranges;
}

// Makes the shape on the first call and returns at once on later ones, so callers need not check.
// Without a library or view manager the shape still works but there is no tool, so code using
// m_textTool has to test it.
void TextEditor::createTextShape()
{
    if (m_textShape)
        return;
    m_textShape = std::make_unique<TextShape>();
    m_textShape->setTextShapeNotify(this);
    m_textShape->setShapeId(QStringLiteral("ArtisticText"));
    LibKinetStudio* library = LibKinetStudio::instance();
    if (!library || !library->viewManager())
        return;
    m_textTool = std::make_unique<TextTool>(library->viewManager());
    // The fill and stroke pages' gradient handles on the text.
    auto* gradient = new GradientTool(library->viewManager());
    // The parent owns the gradient tool, so resetting m_textTool deletes it too.
    gradient->setParent(m_textTool.get());
    gradient->activate(ToolBase::NormalActivation, {m_textShape.get()});
}

// Copies the laid out bounds into the object's rectangle. The shape does not do this by itself, so
// methods that change the layout call this afterwards.
void TextEditor::nativeRectFromShape()
{
    if (m_textShape)
        setNativeRect(m_textShape->boundingRect());
}

// The setter bound to the text property. It rebuilds the shape from the value, except when the
// value has just come from the shape.
bool TextEditor::setText(PropertyBase*, const Text& text)
{
    if (!m_storingText) {
        // Clearing and refilling the shape would otherwise be taken for the user's edits, changing
        // the keyframes' texts and storing a half-built text.
        m_applyingText = true;
        // A text with no lines leaves the shape as it is; setVirtualText() therefore clears the
        // shape itself.
        if (!text.lines.isEmpty() && m_textShape) {
            m_textShape->clear();
            m_textShape->insertText(0, toRanges(text));
            if (m_textTool) {
                // The cursor's place was worked out from the old characters, so it is made anew
                // once the new ones are in.
                m_textTool->createTextCursorShape();
                m_textTool->updateTextCursorArea();
            }
            nativeRectFromShape();
        }
        m_applyingText = false;
    }
    // Done in both directions, since a text typed into the shape makes the cached picture out of
    // date as well.
    setNeedUpdateCache(true);
    update();
    return true;
}

// Called when the shape's text has changed: writes it to the property and measures it again.
void TextEditor::textChanged()
{
    if (m_applyingText || !m_textShape)
        return;
    // Keeps the setter from clearing and refilling the shape with the text that was just read from
    // it.
    m_storingText = true;
    setText(toText(m_textShape->text()));
    nativeRectFromShape();
    m_storingText = false;
}

void TextEditor::cursorPositionChanged()
{
    if (!isLoaded() || m_applyingText || !m_textTool || !m_textShape)
        return;
    // The character before the cursor gives the style: cursor 5 reads character 4. At cursor 0 the
    // first character is used.
    const int c = std::max(0, m_textTool->textCursor() - 1);
    setCursor(c);
    const TextRange range = m_textShape->textRangeAt(c);
    // An empty line has no character format to read, so the object's fill and stroke stay as they
    // were.
    if (range.count() == 0)
        return;
    // c counts through the whole text, while format() wants the index inside the line, which is
    // the second part of indexOfChar().
    const Text::CharFormat& format = range.format(m_textShape->indexOfChar(c).second);
    setFill(format.fill);
    setStroke(format.stroke);
}

void TextEditor::selectionChanged()
{
    qDebug() << "selectionChanged";
}

// Repeats an edit of the main text in the text of the preset keyframes, so that their characters
// keep matching by position. The callers pass the same edit as a function on a shape.
template <class Fn>
void TextEditor::editKeyframeTexts(const char* label, Fn fn)
{
    // The text is being replaced whole (a keyframe value or a new title): keyframes keep theirs.
    if (m_applyingText || !m_textShape)
        return;
    bool first = true;
    for (BaseLayer* layer : keyframes(TextPresetEditor::KindType)) {
        auto* keyframe = dynamic_cast<TextPresetEditor*>(layer);
        if (!keyframe)
            continue;
        // The edit runs on a temporary shape, so it follows the same rules as in the main text.
        // This shape is not given a notify target here, so its changes do not come back to this
        // object.
        TextShape scratch;
        scratch.clear();
        scratch.insertText(0, toRanges(keyframe->text()));
        fn(scratch);
        const Text edited = toText(scratch.text());
        // Only the first keyframe's line lengths are logged.
        if (first) {
            qDebug() << label << "ranges" << edited.lines.size();
            for (int i = 0; i < edited.lines.size(); ++i)
                qDebug() << label << i << ":" << edited.lines.at(i).formats.size();
            first = false;
        }
        keyframe->setText(edited);
    }
}

void TextEditor::removeIndex(int index)
{
    editKeyframeTexts("removeIndex", [&](TextShape& s) { s.removeIndex(index); });
}

void TextEditor::removeText(int position, int count)
{
    editKeyframeTexts("removeText", [&](TextShape& s) { s.removeText(position, count); });
}

void TextEditor::insertText(int position, const QList<Text::CharFormat>& formats)
{
    editKeyframeTexts("insertText", [&](TextShape& s) {
        // An empty text has no range for the characters to join, so they come in as a range of
        // their own.
        if (s.isEmpty())
            s.insertText(0, QList<TextRange>{TextRange(formats)});
        else
            s.insertText(position, formats);
    });
}

void TextEditor::insertText(int position, const QList<TextRange>& ranges)
{
    editKeyframeTexts("insertText", [&](TextShape& s) { s.insertText(position, ranges); });
}

void TextEditor::debugKeyframes(const QString& label)
{
    for (BaseLayer* layer : keyframes(TextPresetEditor::KindType))
        if (auto* keyframe = dynamic_cast<TextPresetEditor*>(layer))
            qDebug() << label << keyframe->keyframe() << keyframe->text().lines.size();
}

void TextEditor::storeDefaultTextStyle()
{
    QSettings settings;
    settings.setValue(QStringLiteral("ks.font.size"), 100);
    settings.setValue(QStringLiteral("ks.font.bold"), false);
    settings.setValue(QStringLiteral("ks.font.italic"), false);
    settings.setValue(QStringLiteral("ks.font.underline"), false);
}

QString TextEditor::toPlainText() const
{
    return m_textShape ? m_textShape->plainText() : QString();
}

void TextEditor::setPlainText(const QString& text)
{
    if (!m_textShape)
        return;
    // paint() holds the same mutex while it reads the shape.
    QMutexLocker lock(&m_textMutex);
    m_textShape->setPlainText(0, text);
}

// Replaces the words but keeps the look of the first character and the first line's leading and
// alignment. If "Hello" starts with a red H, the new text "Hi you" becomes one line of six red
// characters.
void TextEditor::setVirtualText(const QString& s)
{
    createTextShape();
    QMutexLocker lock(&m_textMutex);
    if (m_textShape->text().isEmpty()) {
        // There is no style to keep yet, so the shape takes the plain string directly.
        m_textShape->setPlainText(0, s);
        return;
    }
    const TextRange first = m_textShape->text().first();
    Text::Line line;
    Text::CharFormat format;
    if (first.count() > 0) {
        line.leading = first.leading();
        line.alignment = int(first.alignment());
        format = first.format(0);
    } else {
        // The first line has no characters: its leading and alignment are kept and the characters
        // get a default format.
        line.leading = first.leading();
        line.alignment = int(first.alignment());
    }
    for (const QChar ch : s) {
        format.text = QString(ch);
        line.formats.append(format);
    }
    Text text;
    text.lines.append(line);
    // The words change, not the characters' places in the keyframes' texts.
    m_applyingText = true;
    m_textShape->clear();
    m_applyingText = false;
    // The property is emptied while the shape is left alone; the second setText() then stores the
    // new text and fills the shape. An empty string still gives one line without characters, so
    // the shape is refilled in that case too.
    m_storingText = true;
    setText(Text());
    m_storingText = false;
    setText(text);
}

// The selection lives in the tool, so without a tool there is none. A true result also tells the
// callers that m_textTool is not null.
bool TextEditor::hasSelection() const
{
    return m_textTool && static_cast<TextToolSelection*>(m_textTool->selection())->isSelection();
}

Text TextEditor::copy()
{
    if (!hasSelection() || !m_textShape)
        return Text();
    auto* selection = static_cast<TextToolSelection*>(m_textTool->selection());
    return toText(m_textShape->copyText(selection->selectionStart(), selection->selectionCount(true)));
}

Text TextEditor::cut()
{
    if (!m_textTool || !m_textShape)
        return Text();
    auto* selection = static_cast<TextToolSelection*>(m_textTool->selection());
    Text removed;
    // Read before the removal, as the cursor goes back to this place afterwards. With nothing
    // selected the result is an empty Text and the clipboard text is up to the caller.
    const int start = selection->selectionStart();
    if (selection->isSelection())
        removed = toText(m_textShape->removeText(start, selection->selectionCount(true)));
    m_textTool->setTextCursor(m_textShape.get(), start);
    selection->clear();
    m_textTool->showCursor(true);
    return removed;
}

void TextEditor::past(const Text& text)
{
    if (!m_textTool || !m_textShape)
        return;
    // Pasting replaces the selection. This may empty the shape, so the test for an empty shape has
    // to come after it.
    removeSelectedText();
    if (m_textShape->isEmpty()) {
        m_textShape->insertText(0, toRanges(text));
    } else {
        m_textShape->insertText(m_textTool->textCursor(), text);
    }
    // The cursor also steps over line breaks: the lines "ab" and "c" are 3 characters and 1 break,
    // so it moves 4 places.
    const int moved = characterCount(text) + std::max(0, int(text.lines.size()) - 1);
    m_textTool->setTextCursor(m_textShape.get(), m_textTool->textCursor() + moved);
    m_textTool->showCursor(true);
}

void TextEditor::deleteText()
{
    if (!hasSelection())
        return;
    removeSelectedText();
    m_textTool->showCursor(true);
}

// The caller must have checked that the tool and the shape exist. Without a selection nothing
// happens.
void TextEditor::removeSelectedText()
{
    auto* selection = static_cast<TextToolSelection*>(m_textTool->selection());
    if (!selection->isSelection())
        return;
    // Start and count are read before clear() drops them.
    const int start = selection->selectionStart();
    const int count = selection->selectionCount(true);
    selection->clear();
    // The cursor is moved before the characters go, so it does not stay at a place that is about
    // to vanish. With characters 2 to 5 selected and the cursor at 5, it goes to 2; a cursor at
    // the start stays.
    if (start < m_textTool->textCursor())
        m_textTool->setTextCursor(m_textShape.get(), start);
    m_textShape->removeText(start, count);
}

void TextEditor::putOnPath(BaseShape* path)
{
    if (!m_textTool || !m_textShape)
        return;
    m_textTool->setCurrentShape(m_textShape.get());
    // The cast gives null for a shape that is not a PathShape, and that null is passed on to the
    // tool.
    m_textTool->putOnPath(dynamic_cast<PathShape*>(path));
    nativeRectFromShape();
    update();
}

// Puts the style named by the type back to its defaults, on the selection while the text is being
// edited and otherwise from the start of the text. The words stay as they are.
void TextEditor::reset(AnimationType type)
{
    Text text = this->text();
    int start = 0;
    int end = 100000;
    if (m_interactionFlags != 0 && m_textTool) {
        auto* selection = static_cast<TextToolSelection*>(m_textTool->selection());
        start = selection->selectionStart();
        end = selection->selectionEnd();
    }
    int p = 0;
    for (Text::Line& line : text.lines) {
        for (Text::CharFormat& f : line.formats) {
            if (p >= start && p < end) {
                // The bits are tested in this order and the first match decides what is reset in
                // the character.
                if (type & AnimationTextPreset) {
                    f.font.setPointSizeF(100);
                    f.font.setWeight(QFont::Normal);
                    f.font.setStyle(QFont::StyleNormal);
                    f.font.setUnderline(false);
                    f.rotation = QVector3D(0, 0, 0);
                    f.letterSpacing = 0;
                    f.baselineShift = 0;
                } else if (type & AnimationFill) {
                    // The kind of fill is kept while its colour goes back to the default; the
                    // stroke below also keeps its kind.
                    f.fill = FillStyle(f.fill.type, QColor(85, 170, 255, 255));
                } else if (type & AnimationStroke) {
                    f.stroke = StrokeStyle(f.stroke.type);
                }
            }
            ++p;
        }
        // Leading and alignment belong to the line, so they are reset on each line whether or not
        // the selection touches it.
        if (type & AnimationTextPreset) {
            line.leading = 0.0;
            line.alignment = 1;
        }
    }
    setText(text);
    ShapeEditor::reset(type);
}

// Nonzero flags start editing and zero ends it, by switching the tool and the item's focus and
// input method flags together.
void TextEditor::setTextInteractionFlags(Qt::TextInteractionFlags flags)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    if (flags != 0) {
        // Qt gives key events to the item with the focus, and an item can take it only with this
        // flag.
        setFlag(ItemIsFocusable, true);
        setFlag(ItemAcceptsInputMethod, true);
        if (m_textTool && m_textShape)
            m_textTool->activate(ToolBase::NormalActivation, {m_textShape.get()});
        if (library && library->systemManager())
            library->systemManager()->setEnableAction(0, true);
    } else {
        setFlag(ItemIsFocusable, false);
        setFlag(ItemAcceptsInputMethod, false);
        if (m_textTool)
            m_textTool->deactivate();
        if (library && library->timeLine())
            library->timeLine()->update(IBaseTimeLine::UpdateFirstView);
        if (library && library->systemManager())
            library->systemManager()->setEnableAction(0, true);
    }
    // Stored last, so code that runs during the tool's activation or deactivation still sees the
    // old flags.
    m_interactionFlags = flags;
    update();
}

// Painting.

QPainterPath TextEditor::glyphPath(int range, int index, int before) const
{
    const QList<QPainterPath>& outlines = m_textShape->charOutlines();
    const QVector<QPointF>& positions = m_textShape->charPositions();
    const int outlineAt = index + before;
    // There is one more position than outlines for each line, so the range number is added. With
    // "ab" and "cde", the character d (range 1, index 1, before 2) has outline 3 and position 4.
    const int positionAt = index + before + range;
    // An index outside the current layout gives an empty path, which draws nothing.
    if (outlineAt >= outlines.size() || positionAt >= positions.size())
        return QPainterPath();
    const Text::CharFormat& format = m_textShape->text().at(range).format(index);
    const QPointF position = positions.at(positionAt);
    QTransform t;
    // Added first, so it is applied last: the outline turns about its own origin, around Z, then
    // Y, then X, and is then moved to its place.
    t.translate(position.x() + baseRect().left(), position.y());
    t.rotate(format.rotation.x(), Qt::XAxis);
    t.rotate(format.rotation.y(), Qt::YAxis);
    t.rotate(format.rotation.z(), Qt::ZAxis);
    return t.map(outlines.at(outlineAt));
}

// Draws the strokes with position 0. paint() calls this before drawFill(), so the fills cover the
// inner half of these strokes.
void TextEditor::drawStroke(QPainter* painter)
{
    const QRectF base = baseRect();
    const QList<TextRange>& ranges = m_textShape->text();
    const QPen picturePen = pictureStroke(ranges, base, strokePicture());
    forEachCharacter(ranges, [&](int range, int index, int before, const Text::CharFormat& f) {
        if (f.stroke.position == 0)
            strokeGlyph(painter, characterPen(f, picturePen, base), glyphPath(range, index, before));
    });
}

void TextEditor::drawFill(QPainter* painter)
{
    const QRectF base = baseRect();
    const QList<TextRange>& ranges = m_textShape->text();
    // One brush serves all picture fills in this paint; it comes from the first one that yields a
    // texture.
    QBrush pictureBrush;
    for (const TextRange& range : ranges)
        for (const Text::CharFormat& f : range.formats())
            if (f.fill.type == FillStyle::Texture && pictureBrush.texture().isNull())
                pictureBrush = styleBrush(f.fill, base, fillPicture());
    const QPen picturePen = pictureStroke(ranges, base, strokePicture());
    forEachCharacter(ranges, [&](int range, int index, int before, const Text::CharFormat& f) {
        const QPainterPath glyph = glyphPath(range, index, before);
        painter->setPen(Qt::NoPen);
        painter->setBrush(f.fill.type == FillStyle::Texture ? pictureBrush : styleBrush(f.fill, base, QPixmap()));
        painter->drawPath(glyph);
        // Position 1 puts the stroke on top of the character's own fill. As this goes character by
        // character, the fill of a later one can still cover it where they overlap.
        if (f.stroke.position == 1)
            strokeGlyph(painter, characterPen(f, picturePen, base), glyph);
    });
}

void TextEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_textShape)
        return;
    if (SceneEditor* scene = sceneEditor()) {
        const int frame = scene->currentSceneFrame();
        // Both end frames are included. Without a scene editor the text is drawn whatever the
        // frame.
        if (frame < startFrame() || frame > endFrame())
            return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QMutexLocker lock(&m_textMutex);
    const QRectF r = m_textShape->boundingRect();
    const QRectF c = crop();
    // The crop's x and y trim the left and top, its width and height the right and bottom. A 200 x
    // 100 text at (0, 0) with crop (10, 5, 20, 15) leaves 170 x 80 at (10, 5).
    QRectF clip(r.x() + c.x(), r.y() + c.y(), r.width() - c.width() - c.x(), r.height() - c.height() - c.y());
    // Half the pen's width lies outside an outline, so the clip grows by that much or the outer
    // strokes would be cut.
    const double half = pen().widthF() * 0.5;
    if (pen().style() != Qt::NoPen && half > 0)
        clip.adjust(-half, -half, half, half);
    // Set before the translation below, so the clip does not shift with the glyphs.
    painter->setClipRect(clip, Qt::IntersectClip);
    // The object's opacity is a percentage: 50 becomes 0.5.
    painter->setOpacity(opacity() / 100.0);
    painter->translate(-clip.left(), 0);
    if (!m_textShape->charOutlines().isEmpty()) {
        drawStroke(painter);
        drawFill(painter);
    }
    painter->restore();
}

void TextEditor::draw(QPainter* painter)
{
    // With text present and full editing off, the base class draws its own marks. During editing,
    // or while the text is empty, corner marks are drawn here instead.
    if (m_interactionFlags != EditingFlags && !toPlainText().isEmpty()) {
        ShapeEditor::draw(painter);
        return;
    }
    const QTransform kept = painter->transform();
    // The lines are drawn in device coordinates, which keeps the pen 2 pixels wide at any zoom.
    // Their end points are mapped by hand below, so the 10 unit arms do scale with the view.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(Qt::gray), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    const QRectF b = baseRect();
    const qreal x = b.x(), y = b.y(), right = b.x() + b.width(), bottom = b.y() + b.height();
    const QList<QLineF> marks = {
        {x, y, x + 10, y},           {x, y, x, y + 10},           {right, y, right - 10, y},
        {right, y, right, y + 10},   {right, bottom, right - 10, bottom}, {right, bottom, right, bottom - 10},
        {x, bottom, x + 10, bottom}, {x, bottom, x, bottom - 10},
    };
    for (const QLineF& line : marks)
        painter->drawLine(kept.map(line));
    // The tool paints in the object's coordinates, so the transform has to be back before it is
    // called.
    painter->setTransform(kept);
    if (isSelected() && m_textTool)
        m_textTool->paint(*painter);
}

// Event routing.

bool TextEditor::sceneEvent(QEvent* e)
{
    // Tab and Backtab go straight to the key handlers and are reported as handled, so the base
    // class does not get to act on them.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (e->type() == QEvent::KeyPress)
                keyPressEvent(key);
            else
                keyReleaseEvent(key);
            return true;
        }
    }
    // Accepting this event makes Qt send the key as a normal key press instead of running a
    // shortcut bound to it. While the text is editable that covers typing keys, alone or with
    // Shift or the keypad, and Select All; other combinations are left to the shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (m_interactionFlags & Qt::TextEditable) {
            const Qt::KeyboardModifiers m = key->modifiers();
            if (m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier) {
                if (isCharacterKey(key))
                    key->accept();
            } else if (key->matches(QKeySequence::SelectAll)) {
                key->accept();
            }
        }
        return true;
    }
    // The event is handled first, so the input method asks about the cursor and text as they are
    // afterwards.
    const bool result = ShapeEditor::sceneEvent(e);
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::GraphicsSceneContextMenu:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
    case QEvent::GraphicsSceneDragEnter:
    case QEvent::GraphicsSceneDragMove:
    case QEvent::GraphicsSceneDragLeave:
    case QEvent::GraphicsSceneDrop:
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->update(Qt::InputMethodQueries(0xBA));
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A change of focus drops any unfinished composition.
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
        break;
    default:
        break;
    }
    return result;
}

void TextEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() & Qt::RightButton) {
        ShapeEditor::mousePressEvent(event);
        return;
    }
    // The press of a single button outside editing starts a drag for the base class. The choice is
    // kept in m_mouseToTracker, so the moves and the release that follow go the same way.
    if (event->buttons() == event->button() && m_interactionFlags == 0)
        m_mouseToTracker = true;
    if (!m_mouseToTracker) {
        if (m_textTool) {
            PointerEvent pointer(event, event->pos());
            m_textTool->mousePressEvent(&pointer);
        }
        return;
    }
    if (m_interactionFlags != EditingFlags && !toPlainText().isEmpty())
        ShapeEditor::mousePressEvent(event);
    // The press was turned down, so the moves that follow go to the text tool.
    if (!event->isAccepted())
        m_mouseToTracker = false;
}

void TextEditor::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_mouseToTracker) {
        ShapeEditor::mouseMoveEvent(event);
        return;
    }
    if (m_textTool) {
        PointerEvent pointer(event, event->pos());
        m_textTool->mouseMoveEvent(&pointer, true);
    }
}

void TextEditor::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_mouseToTracker) {
        ShapeEditor::mouseReleaseEvent(event);
        // The base class keeps the mouse until the left button is up; releasing another button
        // while the left is held does not end the drag.
        if ((m_interactionFlags == 0 && event->buttons() == Qt::NoButton) || !(event->buttons() & Qt::LeftButton))
            m_mouseToTracker = false;
        return;
    }
    QWidget* widget = event->widget();
    // Opens the on-screen keyboard after a left click inside editable text.
    if (widget && (m_interactionFlags & Qt::TextEditable) && boundingRect().contains(event->pos()) &&
        event->button() == Qt::LeftButton && qApp && qApp->autoSipEnabled()) {
        const int answer = widget->style()->styleHint(QStyle::SH_RequestSoftwareInputPanel);
        // A click that has just brought the focus opens it only if the style answers 1, meaning
        // that one click is enough; otherwise a second click is needed.
        if (!m_focusFromClick || answer == 1)
            if (QInputMethod* im = QGuiApplication::inputMethod())
                im->show();
    }
    m_focusFromClick = false;
    if (m_textTool) {
        PointerEvent pointer(event, event->pos());
        m_textTool->mouseReleaseEvent(&pointer);
    }
}

void TextEditor::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Outside focused editing a double click belongs to the base class.
    if (m_mouseToTracker || !hasFocus()) {
        ShapeEditor::mouseDoubleClickEvent(event);
        return;
    }
    if (baseRect().contains(event->pos())) {
        if (m_textTool) {
            PointerEvent pointer(event, event->pos());
            m_textTool->mouseDoubleClickEvent(&pointer);
        }
        return;
    }
    ShapeEditor::mouseDoubleClickEvent(event);
    // A double click outside the text's rectangle ends the editing.
    setTextInteractionFlags(Qt::TextInteractionFlags());
}

void TextEditor::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_textTool) {
        // The tool takes mouse events, so the hover is passed on as a mouse move with the same
        // positions and no button set.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(event->pos());
        move.setScenePos(event->scenePos());
        PointerEvent pointer(&move, event->pos());
        m_textTool->mouseMoveEvent(&pointer, true);
    }
    // The same condition as in draw(): the base class gets hovers when its own marks are shown.
    if (m_interactionFlags != EditingFlags && !toPlainText().isEmpty())
        ShapeEditor::hoverMoveEvent(event);
}

void TextEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_textTool)
        m_textTool->keyPressEvent(event);
    // Typing may have changed the layout, and with it the object's rectangle.
    nativeRectFromShape();
}

void TextEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (m_textTool)
        m_textTool->keyReleaseEvent(event);
    ShapeEditor::keyReleaseEvent(event);
    update();
}

void TextEditor::focusInEvent(QFocusEvent* event)
{
    // Remembered for mouseReleaseEvent(), which treats the click that brought the focus
    // differently from later ones.
    if (event->reason() == Qt::MouseFocusReason)
        m_focusFromClick = true;
}

// Losing the focus leaves the interaction flags alone, so editing lasts until
// setTextInteractionFlags() is called with zero.
void TextEditor::focusOutEvent(QFocusEvent*) {}

void TextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text reaches the tool here instead of through key presses, so the rectangle is
    // measured again in the same way.
    if (m_textTool)
        m_textTool->inputMethodEvent(event);
    nativeRectFromShape();
}

QVariant TextEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Without a tool the answer is an invalid QVariant.
    return m_textTool ? m_textTool->inputMethodQuery(query) : QVariant();
}

} // namespace KStudio
