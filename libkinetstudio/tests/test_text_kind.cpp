// The Text kind: its text property and shape in step, the cursor property, new titles keeping
// their look, copy, cut and paste, resets, the canvas item's event routing while editing, the
// glyph painting (clip, rotation) and the TextPreset keyframe on Text objects.

#include "PaintedPixels.h"
#include "ToolTestCanvas.h"

#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/text/TextTool.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// Builds one character with a solid fill and no stroke, so whatever a painting test finds in the
// image comes from the fill alone. Tests that need a stroke set it afterwards.
Text::CharFormat format(QChar c, const QColor& colour = Qt::black, double points = 100)
{
    Text::CharFormat f;
    f.text = QString(c);
    f.font = StudioTest::pinnedFont(points);
    f.fill = FillStyle(FillStyle::Solid, colour);
    f.stroke = StrokeStyle(FillStyle::None);
    return f;
}

// Makes one Text::Line per string and one CharFormat per QChar, so textOf({"ab", "cde"}) has two
// lines of two and three formats. An empty list gives a Text without lines, which is a different
// case from a line without formats.
Text textOf(const QStringList& lines, const QColor& colour = Qt::black, double points = 100)
{
    Text text;
    for (const QString& s : lines) {
        Text::Line line;
        // The reset test changes one line to 132 and expects to get this 1 back.
        line.alignment = 1;
        for (QChar c : s)
            line.formats.append(format(c, colour, points));
        text.lines.append(line);
    }
    return text;
}

// Goes the other way from textOf and drops the look. It keeps the line structure, so a test sees
// where a line was split or joined and not just which characters are left.
QStringList linesOf(const Text& text)
{
    QStringList out;
    for (const Text::Line& line : text.lines) {
        QString s;
        for (const Text::CharFormat& f : line.formats)
            s += f.text;
        out << s;
    }
    return out;
}

// Where the painting helper puts the item's origin in its image.
const QPointF Offset(300, 400);

class TextKind : public ::testing::Test {
protected:
    // Takes the map by value because it adds "init" and because creation takes entries such as
    // "planeText" out of the map it is given. Neither change reaches the caller. The cast gives
    // null when the created object is not a TextEditor.
    TextEditor* make(QMap<QString, PropertyValue> map = {})
    {
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        return dynamic_cast<TextEditor*>(studio.doc->createEditorObject(studio.scene, "Text", map, false, true, true));
    }
    // Hands the text over as a property at creation, so the shape already holds it on return.
    // Tests that start from make() without a text call load(true) before they use the shape.
    TextEditor* make(const Text& text)
    {
        QMap<QString, PropertyValue> map;
        map.insert("text", PropertyValue{PT_TEXT, QVariant::fromValue(text), QString()});
        return make(map);
    }
    // Goes through the scene rather than calling the item's handlers, so scene event filters and
    // the item's own event dispatch take part. Delivery is synchronous, which lets callers pass
    // events that live on the stack.
    bool send(TextEditor* t, QEvent* event) { return studio.scene->graphicsScene()->sendEvent(t, event); }
    // Sends the press and its release as a pair. The string is the text the key would type, so it
    // stays empty for keys such as Backspace.
    void key(TextEditor* t, int code, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& s = QString())
    {
        QKeyEvent press(QEvent::KeyPress, code, m, s);
        send(t, &press);
        QKeyEvent release(QEvent::KeyRelease, code, m, s);
        send(t, &release);
    }
    // The character travels in the event's text. The key code is just its Unicode value: 'a' gives
    // 0x61, while Qt::Key_A is 0x41, so the result rests on the text and not on the code.
    void type(TextEditor* t, const QString& s)
    {
        for (QChar c : s)
            key(t, c.unicode(), Qt::NoModifier, QString(c));
    }
    // The cast is unchecked: it relies on the text tool's selection being a TextToolSelection and
    // on the object having a text tool.
    TextToolSelection* selection(TextEditor* t) { return static_cast<TextToolSelection*>(t->textTool()->selection()); }
    // The object painted alone into an image of the canvas.
    QImage paint(TextEditor* t)
    {
        // Starts fully transparent, so that pixels the object painted can be told from the
        // background.
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // paint() draws in item coordinates, so this puts the item's origin at scenePos() + Offset
        // in the image. Tests that compare pixels with the shape's box have to move the box by the
        // same sum. The offset also keeps ink left of or above the origin inside the image.
        painter.translate(t->scenePos() + Offset);
        t->paint(&painter, nullptr, nullptr);
        // The painter is still in scope at the return, so painting has to end before the image is
        // handed out.
        painter.end();
        return image;
    }
    static QRect painted(const QImage& image) { return painttest::paintedRect(image); }

    // gtest builds a new fixture for each test, so objects and edits of one test are not in the
    // document of the next.
    tooltest::Studio studio;
};

TEST_F(TextKind, PlaneTextAndTextMakeTheShapeAtCreation)
{
    QMap<QString, PropertyValue> bare;
    bare.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    // The fifth argument is false here and true in make(). The object comes back without a shape,
    // and load(true) then makes an empty one whose box the object's size already follows.
    auto* none = dynamic_cast<TextEditor*>(studio.doc->createEditorObject(studio.scene, "Text", bare, false, false, true));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->textShape(), nullptr) << "no shape before load without a text";
    none->load(true);
    ASSERT_TRUE(none->textShape());
    EXPECT_TRUE(none->toPlainText().isEmpty());
    EXPECT_EQ(none->nativeRect(), none->textShape()->boundingRect());

    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("planeText", PropertyValue{PT_STRING, QStringLiteral("Hi"), QString()});
    // An empty "text" entry stands beside "planeText". The plain string still makes the shape, and
    // creation removes "planeText" from the map but leaves "text" there.
    map.insert("text", PropertyValue{PT_TEXT, QVariant::fromValue(Text()), QString()});
    auto* plain = dynamic_cast<TextEditor*>(studio.doc->createEditorObject(studio.scene, "Text", map, false, true, true));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(map.contains("planeText"));
    EXPECT_TRUE(map.contains("text"));
    ASSERT_EQ(plain->textShape()->text().size(), 1);
    EXPECT_EQ(plain->textShape()->text().first().count(), 2);
    // The map is used again: the empty "text" has to go, and "planeText" has to be put back
    // because the creation above took it out. With no "text" entry, the property is filled from
    // the shape and reads "Hi".
    map.remove("text");
    map.insert("planeText", PropertyValue{PT_STRING, QStringLiteral("Hi"), QString()});
    auto* typed = dynamic_cast<TextEditor*>(studio.doc->createEditorObject(studio.scene, "Text", map, false, true, true));
    EXPECT_EQ(linesOf(typed->text()), QStringList{"Hi"}) << "the shape's text reaches the property";
    EXPECT_EQ(plain->editorType(), 107);
    EXPECT_EQ(int(plain->animationTypes()), 0x103FFA);
    EXPECT_EQ(plain->aliasName(), "Text");

    TextEditor* lines = make(textOf({"ab", "cde"}));
    ASSERT_EQ(lines->textShape()->text().size(), 2);
    // Strips both '\n' and the paragraph separator U+2029, so the check is on the characters alone
    // and does not depend on which one divides the lines.
    EXPECT_EQ(lines->toPlainText().remove('\n').remove(QChar(0x2029)), "abcde");
    EXPECT_EQ(lines->nativeRect(), lines->textShape()->boundingRect()) << "the size follows the text";
    // A text without entries leaves the shape as it was.
    lines->setText(Text());
    EXPECT_EQ(lines->textShape()->text().size(), 2);
}

TEST_F(TextKind, TypingMovesTheCursorPropertyAndShowsTheStyleAtIt)
{
    TextEditor* t = make();
    t->load(true);
    ASSERT_TRUE(t->textTool());
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Qt::TextEditorInteraction is 1 + 2 + 16: selectable by mouse, selectable by keyboard, and
    // editable.
    EXPECT_EQ(int(t->textInteractionFlags()), 19);
    EXPECT_TRUE(t->flags() & QGraphicsItem::ItemIsFocusable);
    EXPECT_TRUE(t->flags() & QGraphicsItem::ItemAcceptsInputMethod);
    type(t, "a");
    EXPECT_EQ(t->toPlainText(), "a");
    // The cursor property is the index of the character before the caret, not the caret position:
    // one typed character gives 0, five give 4 and seven give 6. The tool's textCursor() in the
    // other tests counts caret positions instead.
    EXPECT_EQ(t->cursor(), 0);
    type(t, "bcde");
    EXPECT_EQ(t->toPlainText(), "abcde");
    EXPECT_EQ(t->cursor(), 4);
    EXPECT_EQ(linesOf(t->text()), QStringList{"abcde"});
    // Cursor 4 means the fifth character, so the object's own fill and stroke have to equal the
    // ones of formats.at(4).
    const Text::CharFormat fifth = t->text().lines.first().formats.at(4);
    EXPECT_EQ(t->fill(), fifth.fill);
    EXPECT_EQ(t->stroke(), fifth.stroke);
    EXPECT_EQ(t->nativeRect(), t->textShape()->boundingRect());

    // Committed input-method text types as keys do.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("xy"));
    send(t, &commit);
    EXPECT_EQ(t->toPlainText(), "abcdexy");
    EXPECT_EQ(t->cursor(), 6);

    // Leaving editing takes the focusable flag away. The scene delivers the next key to the item
    // directly, without asking for focus, so it is the item that has to refuse it.
    t->setTextInteractionFlags(Qt::TextInteractionFlags());
    EXPECT_FALSE(t->flags() & QGraphicsItem::ItemIsFocusable);
    type(t, "z");
    EXPECT_EQ(t->toPlainText(), "abcdexy") << "keys reach the text only while editing";
}

// The first character is red, bold and turned by 15 degrees while the second is green, so a look
// taken from elsewhere would show. The new title has seven characters, and each must carry the
// first one's look. Leading 12 and alignment 132 come from the first line, and the second line
// goes away.
TEST_F(TextKind, VirtualTextKeepsTheFirstCharactersLook)
{
    Text text = textOf({"Ab", "cd"}, Qt::red);
    Text::CharFormat& first = text.lines[0].formats[0];
    first.font.setBold(true);
    first.rotation = QVector3D(0, 0, 15);
    text.lines[0].formats[1].fill = FillStyle(FillStyle::Solid, Qt::green);
    text.lines[0].leading = 12;
    text.lines[0].alignment = 132;
    TextEditor* t = make(text);
    t->setVirtualText(QStringLiteral("Goodbye"));
    const Text now = t->text();
    ASSERT_EQ(now.lines.size(), 1);
    EXPECT_EQ(now.lines[0].leading, 12);
    EXPECT_EQ(now.lines[0].alignment, 132);
    ASSERT_EQ(now.lines[0].formats.size(), 7);
    for (const Text::CharFormat& f : now.lines[0].formats) {
        EXPECT_EQ(f.fill.color, QColor(Qt::red));
        EXPECT_TRUE(f.font.bold());
        EXPECT_EQ(f.rotation, QVector3D(0, 0, 15));
    }
    EXPECT_EQ(t->toPlainText(), "Goodbye");
    EXPECT_EQ(t->textShape()->text().size(), 1);

    // An empty title leaves one line without formats, not a Text without lines. The difference
    // matters because setText() with no lines leaves the shape unchanged.
    t->setVirtualText(QString());
    ASSERT_EQ(t->text().lines.size(), 1);
    EXPECT_TRUE(t->text().lines[0].formats.isEmpty());

    // There is no first character to take a look from here, and the title must still get in.
    TextEditor* empty = make();
    empty->load(true);
    empty->setVirtualText(QStringLiteral("New"));
    EXPECT_EQ(empty->toPlainText(), "New");
}

TEST_F(TextKind, CopyCutAndPasteWorkOnTheSelection)
{
    TextEditor* t = make(textOf({"abcdef"}));
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    TextTool* tool = t->textTool();
    // Without a selection, copy() gives a Text with no lines and deleteText() removes nothing.
    EXPECT_TRUE(t->copy().lines.isEmpty()) << "nothing selected";
    t->deleteText();
    EXPECT_EQ(t->toPlainText(), "abcdef");

    // Two entries of two and one characters pasted at 3 leave the cursor at 7.
    tool->setTextCursor(t->textShape(), 3);
    // A line break counts as one position. From 3, "XY" leads to 5, the break to 6 and "Z" to 7.
    // The rest of the split line, "def", joins the last pasted line.
    t->past(textOf({"XY", "Z"}));
    EXPECT_EQ(linesOf(t->text()), (QStringList{"abcXY", "Zdef"}));
    EXPECT_EQ(tool->textCursor(), 7);

    // The range excludes its end: 1 to 3 takes the characters at 1 and 2, "bc". After the cut the
    // cursor moves from 7 to the start of the removed range, 1.
    selection(t)->selectText(1, 3);
    EXPECT_EQ(linesOf(t->copy()), QStringList{"bc"});
    const Text cut = t->cut();
    EXPECT_EQ(linesOf(cut), QStringList{"bc"});
    EXPECT_EQ(linesOf(t->text()), (QStringList{"aXY", "Zdef"}));
    EXPECT_EQ(tool->textCursor(), 1);
    EXPECT_FALSE(selection(t)->isSelection());

    // Pasting over a selection before the cursor: cursor to its start, selection out, paste in.
    tool->setTextCursor(t->textShape(), 3);
    // Selects "aX" of "aXY" with the cursor behind it at 3. Removing the selection leaves "Y", and
    // "Q" goes in at 0, so the cursor ends at 1. Inserting at the old 3 would put it in the wrong
    // place.
    selection(t)->selectText(0, 2);
    t->past(textOf({"Q"}));
    EXPECT_EQ(linesOf(t->text()), (QStringList{"QY", "Zdef"}));
    EXPECT_EQ(tool->textCursor(), 1);

    // "QY" covers positions 0 to 2 and the second line starts at 3, so 3 to 5 takes "Z" and "d"
    // and does not touch the break.
    selection(t)->selectText(3, 5);
    t->deleteText();
    EXPECT_EQ(linesOf(t->text()), (QStringList{"QY", "ef"}));
}

TEST_F(TextKind, ResetChangesTheSelectedCharactersAndWritesNoSettings)
{
    // Sends QSettings to a temporary directory, so the test neither reads nor changes the real
    // user settings. The directory is deleted when this object goes out of scope, so it has to
    // stay alive until the last settings check.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings().clear();
    QSettings().setValue("ks.font.size", 42);

    Text text = textOf({"abcdef"}, Qt::red);
    // The fill type is changed so the test can tell the two parts apart: the reset replaces the
    // colour and has to leave Linear as it is.
    for (Text::CharFormat& f : text.lines[0].formats)
        f.fill.type = FillStyle::Linear;
    TextEditor* t = make(text);
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Covers characters 2, 3 and 4. Characters 0, 1 and 5 have to stay red.
    selection(t)->selectText(2, 5);
    t->reset(AnimationFill);
    const Text now = t->text();
    for (int i = 0; i < 6; ++i) {
        const FillStyle& fill = now.lines[0].formats.at(i).fill;
        EXPECT_EQ(fill.type, FillStyle::Linear) << i;
        EXPECT_EQ(fill.color, (i >= 2 && i < 5) ? QColor(85, 170, 255) : QColor(Qt::red)) << i;
    }
    // Out of editing, the same call reaches all six characters.
    t->setTextInteractionFlags(Qt::TextInteractionFlags());
    t->reset(AnimationFill);
    const Text all = t->text();
    for (const Text::CharFormat& f : all.lines[0].formats)
        EXPECT_EQ(f.fill.color, QColor(85, 170, 255));

    Text styled = textOf({"ab", "cd"});
    styled.lines[0].leading = 20;
    styled.lines[1].alignment = 132;
    styled.lines[0].formats[0].font.setItalic(true);
    styled.lines[0].formats[0].rotation = QVector3D(1, 2, 3);
    TextEditor* s = make(styled);
    s->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Selects only the "a". Its font and rotation are reset, while leading and alignment belong to
    // lines and go back to 0 and 1 on both of them, including the second, which has nothing
    // selected.
    selection(s)->selectText(0, 1);
    s->reset(AnimationTextPreset);
    const Text reset = s->text();
    EXPECT_EQ(reset.lines[0].leading, 0.0);
    EXPECT_EQ(reset.lines[1].alignment, 1) << "every entry, selected or not";
    EXPECT_FALSE(reset.lines[0].formats[0].font.italic());
    EXPECT_EQ(reset.lines[0].formats[0].font.pointSizeF(), 100);
    EXPECT_EQ(reset.lines[0].formats[0].rotation, QVector3D());

    // The stored size is still 42 and no bold key has appeared, so neither of the resets above
    // wrote the defaults to the settings. storeDefaultTextStyle() is the call that does, and it
    // replaces 42 by 100.
    QSettings settings;
    settings.sync();
    EXPECT_EQ(settings.value("ks.font.size").toInt(), 42) << "a reset keeps the user's text style";
    EXPECT_FALSE(settings.contains("ks.font.bold"));
    TextEditor::storeDefaultTextStyle();
    settings.sync();
    EXPECT_EQ(settings.value("ks.font.size").toInt(), 100);
    // The fallback is true, so a key that was never written fails the check instead of passing as
    // false.
    EXPECT_EQ(settings.value("ks.font.bold", true).toBool(), false);
    EXPECT_EQ(settings.value("ks.font.underline", true).toBool(), false);
}

TEST_F(TextKind, EditingTakesTabAndTheSelectAllShortcutButLeavesCopyToTheHost)
{
    TextEditor* t = make(textOf({"ab"}));
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    t->textTool()->setTextCursor(t->textShape(), 2);
    // Qt sends ShortcutOverride before it tries shortcuts; an item that accepts it gets the key as
    // a normal press. Editing claims letters, Left, Backspace and Ctrl+A. Ctrl+C, Ctrl+V and F5
    // stay unaccepted, so the host's actions can still fire.
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
    } rows[] = {
        {Qt::Key_A, Qt::NoModifier, true},          {Qt::Key_A, Qt::ShiftModifier, true},
        {Qt::Key_Left, Qt::NoModifier, true},       {Qt::Key_Backspace, Qt::NoModifier, true},
        {Qt::Key_A, Qt::ControlModifier, true},     {Qt::Key_C, Qt::ControlModifier, false},
        {Qt::Key_V, Qt::ControlModifier, false},    {Qt::Key_F5, Qt::NoModifier, false},
    };
    for (const Row& row : rows) {
        QKeyEvent event(QEvent::ShortcutOverride, row.key, row.modifiers);
        // Starts from ignored, so an accepted event afterwards is the item's doing. The send
        // itself returns true for each row, which is why the accepted state is what gets compared.
        event.ignore();
        EXPECT_TRUE(send(t, &event));
        EXPECT_EQ(event.isAccepted(), row.accepted) << row.key << " " << int(row.modifiers);
    }
    // Qt commonly uses Tab to move the focus. Here it has to arrive as a character, at the cursor
    // position 2 set above.
    key(t, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(t->toPlainText(), "ab\t") << "Tab types into the text";
    // Not editing: the override is left to the host.
    t->setTextInteractionFlags(Qt::TextInteractionFlags());
    QKeyEvent plain(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
    plain.ignore();
    send(t, &plain);
    EXPECT_FALSE(plain.isAccepted());
}

TEST_F(TextKind, ADoubleClickOutsideLeavesEditing)
{
    TextEditor* t = make(textOf({"abc"}));
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    // hasFocus() is false while the scene is inactive. Sending the activation by hand makes the
    // scene active without a window.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(studio.scene->graphicsScene(), &activate);
    studio.scene->graphicsScene()->setFocusItem(t);
    ASSERT_TRUE(t->hasFocus());
    auto dbl = [&](const QPointF& at) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        // No view delivers this event, so the item and scene positions have to be filled in here,
        // and they have to name the same point.
        event.setPos(at);
        event.setScenePos(t->mapToScene(at));
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        send(t, &event);
    };
    dbl(t->baseRect().center());
    EXPECT_EQ(int(t->textInteractionFlags()), 19) << "inside: the tool's double click";
    // The point lies 50 units beyond the corner in both directions. The double click clears the
    // interaction flags, and the focusable flag goes with them.
    dbl(t->baseRect().bottomRight() + QPointF(50, 50));
    EXPECT_EQ(int(t->textInteractionFlags()), 0);
    EXPECT_FALSE(t->flags() & QGraphicsItem::ItemIsFocusable);
}

TEST_F(TextKind, GlyphsStayInsideTheClipGrownByHalfTheStroke)
{
    Text text = textOf({"MW"}, Qt::red);
    TextEditor* bare = make(text);
    const QRectF r = bare->textShape()->boundingRect();
    QRect inside = painted(paint(bare));
    ASSERT_FALSE(inside.isEmpty());
    const QPointF at = bare->scenePos() + Offset;
    // Moves the box to where paint() puts the item and allows one pixel on each side, because
    // painted pixels are whole while the box is not.
    const QRectF bounds = r.translated(at).adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(bounds.contains(QRectF(inside))) << "no stroke: within the text's box";

    StrokeStyle thick(FillStyle::Solid);
    thick.width = 6;
    thick.color = Qt::blue;
    thick.position = 1;
    for (Text::CharFormat& f : text.lines[0].formats)
        f.stroke = thick;
    // The stroke is set on the characters and on the object itself; the object's pen is what
    // reports the width of 6.
    TextEditor* stroked = make(text);
    stroked->setStroke(thick);
    ASSERT_DOUBLE_EQ(stroked->pen().widthF(), 6);
    const QRect withStroke = painted(paint(stroked));
    // Half of the width 6 lies outside the outline, which is 3, plus the one pixel of allowance
    // gives 4.
    const QRectF grown = r.translated(stroked->scenePos() + Offset).adjusted(-4, -4, 4, 4);
    EXPECT_TRUE(grown.contains(QRectF(withStroke)));
    EXPECT_GT(withStroke.width(), inside.width()) << "the stroke shows";

    // A left crop cuts the first glyph away.
    TextEditor* cropped = make(textOf({"MW"}, Qt::red));
    // The x of the rectangle is the amount cut from the left, here half of the text. The zeros cut
    // nothing from the other sides.
    cropped->setCrop(QRectF(r.width() / 2, 0, 0, 0));
    const QRect half = painted(paint(cropped));
    // About half of the ink should remain. The limit of 0.75 leaves room for the different widths
    // of "M" and "W".
    EXPECT_LT(half.width(), inside.width() * 0.75);
}

TEST_F(TextKind, AQuarterTurnLaysAGlyphOnItsSide)
{
    // The spaces draw nothing but widen the text's box. Painting is clipped to that box, so a lone
    // narrow "l" would lose most of its length once it lies on its side.
    Text text = textOf({"l      "}, Qt::red);
    TextEditor* upright = make(text);
    const QRect standing = painted(paint(upright));
    text.lines[0].formats[0].rotation = QVector3D(0, 0, 90);
    TextEditor* turned = make(text);
    const QRect lying = painted(paint(turned));
    ASSERT_FALSE(standing.isEmpty());
    ASSERT_FALSE(lying.isEmpty());
    // An "l" is much taller than wide, so requiring a ratio above 2 one way and then the other
    // proves the turn without naming exact pixels.
    EXPECT_GT(standing.height(), standing.width() * 2);
    EXPECT_GT(lying.width(), lying.height() * 2);
    // Outside the object's frames nothing is drawn.
    turned->setStartFrame(10);
    EXPECT_TRUE(painted(paint(turned)).isEmpty());
}

TEST_F(TextKind, TextPresetKeyframesCompareTextsByValue)
{
    TextEditor* t = make(textOf({"ab"}, Qt::red));
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* key = dynamic_cast<TextPresetEditor*>(
        studio.doc->createEditorObject(studio.scene, "TextPreset", map, false, true, true));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->text().lines.isEmpty()) << "made without a text";
    // Attaching the keyframe to an object fills its text from that object.
    key->setKeyframe(t);
    EXPECT_EQ(key->text(), t->text());
    PropertyBase* property = key->getProperty("text");
    ASSERT_TRUE(property);
    int changes = 0;
    // The callback has no captures and gets the counter through the pointer given to connect().
    // The connection is declared after the counter, so it is released first.
    ScopedConnection connection(property->changed.connect(
        &changes, [](void* counter, const PropertyBase*, QVariant) { ++*static_cast<int*>(counter); }));

    // Each edit is applied to a fresh red "ab" and compared with the red "ab" the keyframe holds,
    // so a row differs from the held value by its edit alone.
    struct Row {
        const char* what;
        std::function<void(Text&)> edit;
        bool change;
    };
    const double nan = std::nan("");
    const Row rows[] = {
        {"an equal copy", [](Text&) {}, false},
        {"one fill colour", [](Text& x) { x.lines[0].formats[1].fill.color = Qt::blue; }, true},
        {"a longer text with the same start", [](Text& x) { x.lines.append(x.lines[0]); }, true},
        {"a NaN leading", [nan](Text& x) { x.lines[0].leading = nan; }, true},
        {"a NaN letter spacing", [nan](Text& x) { x.lines[0].formats[0].letterSpacing = nan; }, true},
    };
    for (const Row& row : rows) {
        Text value = textOf({"ab"}, Qt::red);
        row.edit(value);
        const int before = changes;
        key->setText(value);
        EXPECT_EQ(changes - before, row.change ? 1 : 0) << row.what;
        // Puts the starting value back for the next row. Any notice it causes is not counted,
        // because the next row reads the counter afterwards.
        key->setText(textOf({"ab"}, Qt::red));
    }
    // A NaN never matches, not even a separate copy of the same value.
    Text odd = textOf({"ab"}, Qt::red);
    odd.lines[0].formats[0].baselineShift = nan;
    key->setText(odd);
    // Read once the first NaN text is in place, so the one expected change belongs to the second,
    // separately built text.
    const int before = changes;
    Text again = textOf({"ab"}, Qt::red);
    again.lines[0].formats[0].baselineShift = nan;
    key->setText(again);
    EXPECT_EQ(changes - before, 1);
}

TEST_F(TextKind, TypingKeepsTheTextPresetKeyframesInStep)
{
    TextEditor* t = make(textOf({"abc"}, Qt::red));
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    // The manager is made under the text object and the keyframe under the manager; that chain is
    // how the object comes to list one TextPreset keyframe.
    BaseEditor* keys = studio.doc->createEditorObject(t, "KeyframeManager", map, false, true, true);
    ASSERT_TRUE(keys);
    map.insert("keyframe", PropertyValue{PT_INT, 0, QString()});
    map.insert("keyframeType", PropertyValue{PT_BOOL, true, QString()});
    map.insert("text", PropertyValue{PT_TEXT, QVariant::fromValue(textOf({"xyz"}, Qt::blue)), QString()});
    auto* preset = dynamic_cast<TextPresetEditor*>(studio.doc->createEditorObject(keys, "TextPreset", map, false, true, true));
    ASSERT_TRUE(preset);
    ASSERT_EQ(t->keyframes(TextPresetEditor::KindType).size(), 1);

    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Position 1 lies inside both "abc" and "xyz". "Q" goes in there in each, giving "aQbc" and
    // "xQyz", and Backspace takes it out of both.
    t->textTool()->setTextCursor(t->textShape(), 1);
    type(t, "Q");
    EXPECT_EQ(t->toPlainText(), "aQbc");
    EXPECT_EQ(linesOf(preset->text()), QStringList{"xQyz"}) << "the keyframe takes the same edit";
    key(t, Qt::Key_Backspace);
    EXPECT_EQ(linesOf(preset->text()), QStringList{"xyz"});
    // A new title replaces the words, not the keyframes' characters.
    t->setVirtualText("Other");
    EXPECT_EQ(linesOf(preset->text()), QStringList{"xyz"});
}

TEST_F(TextKind, APressPlacesTheCursorOnlyWhileEditing)
{
    TextEditor* t = make(textOf({"abcdef"}));
    // Moves the item off the scene's origin so that item and scene coordinates differ; a mix-up of
    // the two would miss the character.
    t->setPos(200, 300);
    auto press = [&](int position, Qt::MouseButton button) {
        // The character position is on the baseline at the glyph's left edge. One unit right and
        // five up lands on the glyph, close enough to its left edge to mean this position and not
        // the next.
        const QPointF at = t->textShape()->charPositionAt(position) + QPointF(1, -5);
        QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
        hover.setPos(at);
        hover.setScenePos(t->mapToScene(at));
        send(t, &hover);
        QGraphicsSceneMouseEvent down(QEvent::GraphicsSceneMousePress);
        down.setPos(at);
        down.setScenePos(t->mapToScene(at));
        down.setButton(button);
        down.setButtons(button);
        send(t, &down);
        QGraphicsSceneMouseEvent up(QEvent::GraphicsSceneMouseRelease);
        up.setPos(at);
        up.setScenePos(t->mapToScene(at));
        up.setButton(button);
        // On a release, button() names the one going up and buttons() the ones still held, so this
        // is empty.
        up.setButtons(Qt::NoButton);
        send(t, &up);
    };
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    press(4, Qt::LeftButton);
    EXPECT_EQ(t->textTool()->textCursor(), 4) << "the text tool took the press";
    press(2, Qt::RightButton);
    EXPECT_EQ(t->textTool()->textCursor(), 4) << "a right press goes to the tracker";
    press(2, Qt::LeftButton);
    EXPECT_EQ(t->textTool()->textCursor(), 2);
    t->setTextInteractionFlags(Qt::TextInteractionFlags());
    // The cursor stands at 2 from the press before, so a press that still reached the text tool
    // would show as 5.
    press(5, Qt::LeftButton);
    EXPECT_NE(t->textTool()->textCursor(), 5) << "not editing: the tracker's";

    // Input-method composition shows, then commits.
    t->setTextInteractionFlags(Qt::TextEditorInteraction);
    t->textTool()->setTextCursor(t->textShape(), 6);
    // Composition text is provisional: "ni" must be gone from the final text, where the committed
    // character takes its place at the end, position 6.
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    send(t, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u4f60"));
    send(t, &commit);
    EXPECT_EQ(t->toPlainText(), QStringLiteral("abcdef\u4f60"));
    EXPECT_EQ(t->nativeRect(), t->textShape()->boundingRect());
    EXPECT_TRUE(t->inputMethodQuery(Qt::ImCursorRectangle).isValid());
}

} // namespace
