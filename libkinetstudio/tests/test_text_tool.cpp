// The text tool driven by key, mouse and input-method scripts: line breaks, joins, selection by
// keys and clicks (triple clicks timed by an injected clock), input-method composition, and the
// text selection's span rules.

#include "ToolTestCanvas.h"

#include "libcommon/timing/MonotonicClock.h"
#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/text/TextTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// Time stands still until a test adds to micros, so the gap between a double click and the next
// press is exact and does not depend on how fast the test runs.
class ManualClock : public MonotonicClock {
public:
    qint64 nowMicros() const override { return micros; }
    qint64 micros = 1000000;
};

// One string per TextRange, so a comparison checks where the lines break as well as their
// characters; an empty line shows up as "".
QStringList lines(const TextShape& shape)
{
    QStringList out;
    for (const TextRange& range : shape.text())
        out << range.text();
    return out;
}

// A listener that repeats each edit on a copy of the text.
class Replay : public ITextShapeNotify {
public:
    void textChanged() override {}
    void cursorPositionChanged() override { ++cursorMoves; }
    void selectionChanged() override {}
    // The edits are applied at the positions they come with, so the copy must hold the shape's
    // text before the first one arrives. After that a lost, wrong or misordered notification makes
    // the two texts differ.
    void removeIndex(int index) override { copy.removeIndex(index); }
    void removeText(int position, int count) override { copy.removeText(position, count); }
    void insertText(int position, const QList<Text::CharFormat>& f) override { copy.insertText(position, f); }
    void insertText(int position, const QList<TextRange>& r) override { copy.insertText(position, r); }
    TextShape copy;
    int cursorMoves = 0;
};

class TextToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shape.setPlainText(0, "hello world");
        replay.copy.setPlainText(0, "hello world");
        // Attached after both texts are filled, so that filling the shape is not replayed on a
        // copy that already has the text.
        shape.setTextShapeNotify(&replay);
        tool.activate(ToolBase::NormalActivation, {&shape});
        tool.setClickClock(&clock);
    }
    // Sends the press and its release, and returns whether the press was accepted. A QKeyEvent
    // starts out accepted, so false means that the tool ignored the key.
    bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        tool.keyPressEvent(&event);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        tool.keyReleaseEvent(&release);
        return event.isAccepted();
    }
    void mouse(QEvent::Type type, int position)
    {
        // One unit to the right of the character's position and five above it, so the point lies
        // within the line and nearest to the caret place before that character.
        const QPointF p = shape.charPositionAt(position) + QPointF(1, -5);
        QGraphicsSceneMouseEvent event(type);
        event.setPos(p);
        event.setButton(Qt::LeftButton);
        PointerEvent pointer(&event, p);
        if (type == QEvent::GraphicsSceneMousePress)
            tool.mousePressEvent(&pointer);
        else if (type == QEvent::GraphicsSceneMouseRelease)
            tool.mouseReleaseEvent(&pointer);
        else if (type == QEvent::GraphicsSceneMouseDoubleClick)
            tool.mouseDoubleClickEvent(&pointer);
        else
            tool.mouseMoveEvent(&pointer, true);
    }
    // A null commit leaves the event with its preedit alone, as while composing; with both strings
    // null it is an empty event.
    void im(const QString& preedit, const QString& commit)
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isNull())
            event.setCommitString(commit);
        tool.inputMethodEvent(&event);
    }
    TextToolSelection* selection() { return static_cast<TextToolSelection*>(tool.selection()); }
    // Compares characters and line breaks, not the formats.
    void expectReplayed() { EXPECT_EQ(lines(replay.copy), lines(shape)); }

    // Members are destroyed in reverse order, so the canvas, the shape and its listener outlive
    // the tool that works on them.
    tooltest::Canvas canvas;
    TextShape shape;
    Replay replay;
    TextTool tool{&canvas};
    ManualClock clock;
};

} // namespace

// A line break takes up one caret position. Return at 5 leaves "hello" on 0 to 5 and starts "
// world" at 6; Backspace at 6 removes the break and brings the caret back to 5.
TEST_F(TextToolTest, LineBreaksJoinsAndPulls)
{
    EXPECT_EQ(tool.textCursor(), 11);
    EXPECT_FALSE(key(Qt::Key_Escape));
    tool.setTextCursor(&shape, 5);
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(lines(shape), QStringList({"hello", " world"}));
    EXPECT_EQ(tool.textCursor(), 6);
    expectReplayed();
    key(Qt::Key_Backspace);
    EXPECT_EQ(lines(shape), QStringList({"hello world"}));
    EXPECT_EQ(tool.textCursor(), 5);
    expectReplayed();
    key(Qt::Key_Return);
    // Back before the break, so that Delete joins the lines from the other side than Backspace did
    // and the caret need not move.
    tool.setTextCursor(&shape, 5);
    key(Qt::Key_Delete);
    EXPECT_EQ(lines(shape), QStringList({"hello world"}));
    EXPECT_EQ(tool.textCursor(), 5);
    // With nothing behind the caret, Delete must leave the text as it is.
    tool.setTextCursor(&shape, shape.maxCursorLength());
    key(Qt::Key_Delete);
    EXPECT_EQ(lines(shape), QStringList({"hello world"}));
    key(Qt::Key_Return);
    EXPECT_EQ(lines(shape), QStringList({"hello world", ""}));
    expectReplayed();
}

TEST_F(TextToolTest, ShiftArrowsAndTyping)
{
    tool.setTextCursor(&shape, 3);
    // The selection keeps its fixed end at 3 while the caret moves: two steps right give 3 to 5,
    // one step back gives 3 to 4.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selection()->selectionStart(), 3);
    EXPECT_EQ(selection()->selectionEnd(), 5);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selection()->selectionStart(), 3);
    EXPECT_EQ(selection()->selectionEnd(), 4);
    EXPECT_FALSE(tool.isBlinking()); // a selection stops the caret after the key
    // Typing replaces the selection, here the second "l" at index 3: "hel", "X", "o world".
    key(Qt::Key_X, Qt::NoModifier, "X");
    EXPECT_EQ(lines(shape), QStringList({"helXo world"}));
    expectReplayed();
    tool.setTextCursor(&shape, 2);
    key(Qt::Key_Right, Qt::AltModifier); // to the end of the word
    EXPECT_EQ(tool.textCursor(), 5);
    key(Qt::Key_Right, Qt::AltModifier); // past the space to the end of the next one
    EXPECT_EQ(tool.textCursor(), 11);
    // The caret is already at the end, and End must not carry it further.
    key(Qt::Key_End);
    EXPECT_EQ(tool.textCursor(), 11);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection()->selectionCount(false), 11);
}

TEST_F(TextToolTest, KeyCodeZeroAndEmptyInputMethodEventsDeleteNothing)
{
    // No key code, just text: the character has to come from the event's text. The caret is at 11
    // since activation, so "!" goes to the end.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, "!");
    tool.keyPressEvent(&typed);
    EXPECT_EQ(lines(shape), QStringList({"hello world!"}));
    // With no composition under way there is no preedit to take back, so the "!" before the caret
    // must survive.
    im(QString(), QString());
    im(QString(), QString());
    EXPECT_EQ(lines(shape), QStringList({"hello world!"}));

    // An IBus composition: two preedits, then the commit.
    im("n", QString());
    // A preedit stands in the shape's text and is replaced by the next one: the result ends in
    // "ni", not "nni".
    im("ni", QString());
    EXPECT_EQ(lines(shape), QStringList({"hello world!ni"}));
    // The commit takes the two preedit characters out and puts one in, so the text goes from 14
    // characters to 13.
    im(QString(), QString::fromUtf8("你"));
    EXPECT_EQ(lines(shape), QStringList({QString::fromUtf8("hello world!你")}));
    // The composition is over. If its length were still remembered, these empty events would
    // delete the committed character.
    im(QString(), QString());
    im(QString(), QString());
    EXPECT_EQ(lines(shape), QStringList({QString::fromUtf8("hello world!你")}));
    expectReplayed();
}

TEST_F(TextToolTest, DoubleAndTripleClicks)
{
    shape.setPlainText(0, "one two");
    // The text was changed behind the tool's back, with its caret still set for the longer one.
    // Going through null makes the second call a real change of shape.
    tool.setCurrentShape(nullptr);
    tool.setCurrentShape(&shape);
    QSignalSpy status(&tool, &ToolBase::statusTextChanged);
    mouse(QEvent::GraphicsSceneMouseMove, 1);
    // Stops the test here if nothing was emitted, since last() on an empty list is undefined.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(), "Click to change cursor position.");
    mouse(QEvent::GraphicsSceneMouseDoubleClick, 1);
    EXPECT_EQ(selection()->selectionStart(), 0);
    EXPECT_EQ(selection()->selectionEnd(), 3);
    // 390 ms after the double click a press still counts as the third click. It lands in the other
    // word, yet takes the line, 0 to 7.
    clock.micros += 390000;
    mouse(QEvent::GraphicsSceneMousePress, 5);
    EXPECT_EQ(selection()->selectionStart(), 0);
    EXPECT_EQ(selection()->selectionEnd(), 7); // the whole line

    mouse(QEvent::GraphicsSceneMouseDoubleClick, 5);
    // At exactly 400 ms the press is too late for a triple click: it is a plain click that drops
    // the selection and sets the caret.
    clock.micros += 400000;
    mouse(QEvent::GraphicsSceneMousePress, 5);
    mouse(QEvent::GraphicsSceneMouseRelease, 5);
    EXPECT_FALSE(selection()->hasSelection());
    EXPECT_EQ(tool.textCursor(), 5);

    // A drag to the left selects from the mouse to the caret.
    mouse(QEvent::GraphicsSceneMouseMove, 5);
    mouse(QEvent::GraphicsSceneMousePress, 5);
    // The caret follows the mouse to 2 while the press position 5 stays fixed; start and end are
    // still reported in ascending order.
    mouse(QEvent::GraphicsSceneMouseMove, 2);
    mouse(QEvent::GraphicsSceneMouseRelease, 2);
    EXPECT_EQ(selection()->selectionStart(), 2);
    EXPECT_EQ(selection()->selectionEnd(), 5);
    EXPECT_EQ(tool.textCursor(), 2);
}

TEST(TextSelection, SpansAndHighlight)
{
    TextShape shape;
    shape.setPlainText(0, "abcde");
    // Both pointers are null, so the spans and the outline asked for below have to come from the
    // shape alone.
    TextToolSelection selection(nullptr, nullptr);
    selection.setSelectedShape(&shape);
    // The second argument is an end, not a count, and is cut to the text: 2 to 9 in five
    // characters becomes 2 to 5, three characters.
    selection.selectText(2, 9);
    EXPECT_EQ(selection.selectionStart(), 2);
    EXPECT_EQ(selection.selectionEnd(), 5);
    EXPECT_EQ(selection.selectionCount(false), 3);
    EXPECT_FALSE(selection.outline().isEmpty());
    // An end before the start is not swapped. isSelection() stays true while hasSelection() is
    // false and nothing is lit, so the two are not interchangeable.
    selection.selectText(4, 1);
    EXPECT_TRUE(selection.isSelection());
    EXPECT_FALSE(selection.hasSelection());
    EXPECT_TRUE(selection.outline().isEmpty());
    selection.clear();
    // No selection is -1, because 0 is a valid position.
    EXPECT_EQ(selection.selectionStart(), -1);

    TextShape two;
    two.clear();
    QList<Text::CharFormat> ab;
    QList<Text::CharFormat> cd;
    for (QChar c : QString("ab"))
        ab << TextRange::makeFormat(QString(c), two.defaultFont(), FillStyle(), StrokeStyle(), QVector3D(), 0, 0);
    for (QChar c : QString("cd"))
        cd << TextRange::makeFormat(QString(c), two.defaultFont(), FillStyle(), StrokeStyle(), QVector3D(), 0, 0);
    two.insertText(0, QList<TextRange>{TextRange(ab), TextRange(cd)});
    TextToolSelection across(nullptr, nullptr);
    across.setSelectedShape(&two);
    across.selectText(1, 4);
    // The positions are a 0, b 1, the break 2, c 3 and d 4, so 1 to 4 holds b, the break and c.
    // With false the break is counted, giving 3; with true it is not, giving 2.
    EXPECT_EQ(across.selectionCount(false), 3);
    EXPECT_EQ(across.selectionCount(true), 2);

    // a b c / d e with 1 to 5 selected: b and c, then d, lit; a and e not.
    TextShape abc;
    abc.clear();
    auto formatsOf = [&abc](const QString& text) {
        QList<Text::CharFormat> list;
        for (QChar c : text)
            list << TextRange::makeFormat(QString(c), abc.defaultFont(), FillStyle(), StrokeStyle(), QVector3D(), 0, 0);
        return list;
    };
    abc.insertText(0, QList<TextRange>{TextRange(formatsOf("abc")), TextRange(formatsOf("de"))});
    TextToolSelection bands(nullptr, nullptr);
    bands.setSelectedShape(&abc);
    bands.selectText(1, 5);
    const QPainterPath lit = bands.outline();
    // Halfway to the next position, which works where both are on one line. Position 3 is the
    // break, with its neighbour on the next line, and so is not probed.
    auto middleOf = [&abc](int position) {
        const QPointF a = abc.charPositionAt(position);
        const QPointF b = abc.charPositionAt(position + 1);
        return QPointF((a.x() + b.x()) / 2, a.y() - 10);
    };
    EXPECT_FALSE(lit.contains(middleOf(0)));
    EXPECT_TRUE(lit.contains(middleOf(1)));
    EXPECT_TRUE(lit.contains(middleOf(2)));
    EXPECT_TRUE(lit.contains(middleOf(4)));
    EXPECT_FALSE(lit.contains(middleOf(5)));
}

TEST(TextToolPath, PutOnPathReturnsTheShapesResult)
{
    tooltest::Canvas canvas;
    TextShape shape;
    TextTool tool(&canvas);
    // Set up before activation, so that the status text sent during it is caught.
    QSignalSpy status(&tool, &ToolBase::statusTextChanged);
    tool.activate(ToolBase::NormalActivation, {&shape});
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().first().toString(), "Press return to finish editing.");
    PathShape empty;
    // A path without points is refused, and the caller learns it from the result.
    EXPECT_FALSE(tool.putOnPath(&empty));
    PathShape line;
    line.moveTo(QPointF(0, 0));
    line.lineTo(QPointF(200, 0));
    EXPECT_TRUE(tool.putOnPath(&line));
    EXPECT_FALSE(tool.offsetHandleShape().isEmpty());
    // On the heap, so that it can be deleted while the text still lies on it.
    auto* doomed = new PathShape;
    doomed->moveTo(QPointF(0, 0));
    doomed->lineTo(QPointF(0, 50));
    EXPECT_TRUE(shape.putOnPath(doomed));
    delete doomed; // the text lets go of a path that is deleted
    EXPECT_EQ(shape.baselineShape(), nullptr);
    // A lost path does not keep the text from taking another. The line is declared after the text
    // and so is destroyed first, which again relies on the text letting go.
    EXPECT_TRUE(shape.putOnPath(&line));
}
