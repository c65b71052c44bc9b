// The text tool on a canvas view worked with real mouse and key events: a click places the caret,
// typed keys and Return edit the text in place, Shift+arrows select and Backspace deletes.

// Mouse events go through the window system layer with their button state, as the display's do.
#define QTEST_QPA_MOUSE_HANDLING

#include "ToolTestCanvas.h"

#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/text/TextTool.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// The text object's item while it is edited: its mouse and key events to the tool, at the
// text's own coordinates (the item is placed at the text's origin).
class TextItem : public QGraphicsItem {
public:
    TextItem(TextShape* shape, TextTool* tool) : m_shape(shape), m_tool(tool)
    {
        setAcceptHoverEvents(true);
        setFlag(ItemIsFocusable);
    }
    QRectF boundingRect() const override { return QRectF(-20, -120, 600, 400); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        m_shape->paint(*painter);
        m_tool->paint(*painter);
    }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { hoverMoveEvent(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(event->pos());
        PointerEvent pointer(&move, event->pos());
        m_tool->mouseMoveEvent(&pointer, true);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mousePressEvent(&pointer);
        setFocus();
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mouseMoveEvent(&pointer, true);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mouseReleaseEvent(&pointer);
    }
    void keyPressEvent(QKeyEvent* event) override { m_tool->keyPressEvent(event); }
    void keyReleaseEvent(QKeyEvent* event) override { m_tool->keyReleaseEvent(event); }

private:
    TextShape* m_shape;
    TextTool* m_tool;
};

QStringList lines(const TextShape& shape)
{
    QStringList out;
    for (const TextRange& range : shape.text())
        out << range.text();
    return out;
}

} // namespace

TEST(TextToolView, ClickTypeReturnSelectAndDelete)
{
    tooltest::Studio studio; // the studio's default font for new characters
    TextShape shape;
    shape.setPlainText(0, "cat");
    TextTool tool(&studio.canvas);
    tool.activate(ToolBase::NormalActivation, {&shape});
    TextItem item(&shape, &tool);
    QGraphicsScene scene;
    scene.setSceneRect(-20, -120, 600, 400);
    scene.addItem(&item);
    QGraphicsView view(&scene);
    view.setFixedSize(640, 440);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget* viewport = view.viewport();

    // A click just right of the "a" puts the caret after it.
    const QPointF between = shape.charPositionAt(2) + QPointF(1, -6);
    QTest::mouseMove(viewport, view.mapFromScene(between + QPointF(40, 40)));
    QTest::mouseMove(viewport, view.mapFromScene(between));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, view.mapFromScene(between));
    EXPECT_EQ(tool.textCursor(), 2);
    EXPECT_EQ(studio.canvas.cursorShape, Qt::IBeamCursor);

    QTest::keyClicks(viewport, "rr");
    EXPECT_EQ(lines(shape), QStringList({"carrt"}));
    QTest::keyClick(viewport, Qt::Key_Return);
    EXPECT_EQ(lines(shape), QStringList({"carr", "t"}));
    EXPECT_EQ(tool.textCursor(), 5);
    EXPECT_EQ(shape.text()[0].format(2).font.pointSizeF(), studio.host.defaultFont().pointSizeF());

    QTest::keyClick(viewport, Qt::Key_Backspace); // joins the lines again
    EXPECT_EQ(lines(shape), QStringList({"carrt"}));
    QTest::keyClick(viewport, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(viewport, Qt::Key_Left, Qt::ShiftModifier);
    auto* selection = static_cast<TextToolSelection*>(tool.selection());
    EXPECT_EQ(selection->selectionStart(), 2);
    EXPECT_EQ(selection->selectionEnd(), 4);
    QTest::keyClick(viewport, Qt::Key_Backspace);
    EXPECT_EQ(lines(shape), QStringList({"cat"}));
    EXPECT_EQ(tool.textCursor(), 2);
    scene.removeItem(&item);
}
