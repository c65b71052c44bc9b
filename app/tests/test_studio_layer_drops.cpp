// Rows of the studio timeline's layer list dragged as the operator drags them (a press on a row's
// name, the list's own drag, a drop over another row) onto a shape's row, a group's row and
// above and below rows; each scene saved with the Save key, opened again in a new window and
// read back with kstudio-tool, every object under the parent and in the place the drop gave it.
// The row drag holds the display's pointer, so these are desktop tests, each on an X server of
// its own.
#include "app/tests/LayerRowDrag.h"
#include "app/tests/StudioTimelineFixture.h"

#include <QMessageBox>

using namespace timelinetest;

namespace {

// Where over the target row the drop goes: its top third, its middle, its bottom third.
enum class Zone { Top, Middle, Bottom };

const char* const kAliases[] = {"AAA", "EEE", "Pair", "Left", "Right"};

// A red rectangle AAA, a green ellipse EEE over it and a group Pair of two small rectangles
// in front, as kstudio-tool makes them.
QString dropScene(const QString& path)
{
    const QString shape = QStringLiteral(
        "{\"size\":[-200,-100,400,200],\"position\":[500,300],\"startFrame\":0,\"endFrame\":149,"
        "\"displayType\":true,\"fill\":{\"type\":1,\"color\":\"%1\"}}");
    const studiotest::ToolResult run = studiotest::runTool(
        "new\n"
        "create RectangleShape - AAA " + shape.arg("#ffff0000") + "\n"
        "create EllipseShape - EEE " + shape.arg("#ff00ff00") + "\n"
        "create Group - Pair {\"displayType\": true}\n"
        "create RectangleShape @Pair Left {\"displayType\": true, \"size\": [0, 0, 50, 50]}\n"
        "create RectangleShape @Pair Right {\"displayType\": true, \"size\": [0, 0, 50, 50]}\n"
        "save " + path + "\n",
        kCanvas);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return path;
}

class LayerDrops : public StudioTimeline {
protected:
    // Each object's parent by alias ("-" for the scene), in the order of kAliases.
    QStringList parents() const
    {
        QStringList out;
        for (const char* alias : kAliases) {
            BaseEditor* found = object(alias);
            BaseEditor* up = found ? found->parentEditor() : nullptr;
            out << (!found ? QStringLiteral("missing") : up == scene() ? QStringLiteral("-") : up->aliasName());
        }
        return out;
    }
    QPoint in(const QString& alias, Zone zone) const
    {
        const QRect row = layers->drawLayers().at(rowOf(alias)).rowRect;
        const int y = zone == Zone::Top ? row.top() + 1 : zone == Zone::Bottom ? row.bottom() - 1 : row.center().y();
        return QPoint(row.center().x(), y);
    }
    // The list's own drag of the row named alias, let go over onto.
    bool dragRow(const QString& alias, const QPoint& onto)
    {
        return layerdrag::dragRow(layers, nameOf(alias), onto, layerdrag::Start::Down);
    }
};

} // namespace

TEST_F(LayerDrops, EveryDroppedRowIsBackInItsPlaceAfterSaveAndReopen)
{
    const struct Case {
        const char* name;
        const char* dragged;
        const char* target;
        Zone zone;
        QStringList parents; // of AAA, EEE, Pair, Left, Right
    } cases[] = {
        {"onto a shape's row", "EEE", "AAA", Zone::Middle, {"-", "AAA", "-", "Pair", "Pair"}},
        {"onto a group's row", "EEE", "Pair", Zone::Middle, {"-", "Pair", "-", "Pair", "Pair"}},
        {"onto a shape's row in a group", "AAA", "Left", Zone::Middle, {"Left", "-", "-", "Pair", "Pair"}},
        {"above a row", "AAA", "Pair", Zone::Top, {"-", "-", "-", "Pair", "Pair"}},
        {"below a row into a group", "EEE", "Right", Zone::Bottom, {"-", "Pair", "-", "Pair", "Pair"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dropScene(home.path() + QStringLiteral("/drop%1.ksprj").arg(n++));
        ASSERT_NO_FATAL_FAILURE(start(path));
        ASSERT_GE(rowOf(c.dragged), 0);
        ASSERT_GE(rowOf(c.target), 0);
        ASSERT_TRUE(dragRow(c.dragged, in(c.target, c.zone))) << "the row's drag never started";
        repaint();
        EXPECT_EQ(parents(), c.parents);
        const QStringList rows = rowTexts();
        if (c.zone == Zone::Top) {
            EXPECT_EQ(rows.indexOf(c.dragged) + 1, rows.indexOf(c.target)) << rows.join(',').toStdString();
        }
        if (c.zone == Zone::Bottom) {
            EXPECT_EQ(rows.indexOf(c.target) + 1, rows.indexOf(c.dragged)) << rows.join(',').toStdString();
        }

        apptest::typeShortcut(studio.get(), Qt::Key_S);
        const studiotest::ToolResult read = studiotest::runTool("load " + path + "\n", kCanvas);
        EXPECT_EQ(read.out.trimmed().toStdString(), "load 1 Success") << "nothing left out of the file";

        studio.reset();
        ASSERT_NO_FATAL_FAILURE(start(path));
        EXPECT_EQ(parents(), c.parents) << "read back in place";
        EXPECT_EQ(rowTexts(), rows);
        EXPECT_FALSE(studio->sceneManager()->isPartialLoad());
        EXPECT_EQ(studio->findChild<QMessageBox*>("leftOutBox"), nullptr);
        studio.reset();
    }
}
