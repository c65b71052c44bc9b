// The operator's road through the transform and stroke pages in the standalone studio: a
// rectangle turned by 45 degrees typed into the rotation box, given a solid red stroke 20 wide
// (colour picked in the colour dialog), saved with Ctrl+S and read back from the package with
// kstudio-tool; after a restart the studio's default stroke for new objects is that stroke, and
// a rectangle drawn in a new run of the program takes the default stroke and fill the last kept.
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "testsupport/StudioToolProcess.h"

#include <QApplication>
#include <QColorDialog>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

using namespace KStudio;

namespace {

class StrokeRoad : public PanelStudio {
protected:
    QString documentScript() const override { return "new\n"; }
    // The text of one entry of the saved package, as kstudio-tool shows it.
    static QString cat(const QString& package, const QString& entry)
    {
        return studiotool::runTool({"cat", package, entry}).out;
    }
    // A record of the first object of the type named in the package's scene, as stored.
    template <class Record>
    static Record savedRecord(const QString& package, const QString& typeName, const QString& id)
    {
        const QString saved = cat(package, QStringLiteral("project.scene"));
        const int object = saved.indexOf(QStringLiteral("typename=\"%1\"").arg(typeName));
        EXPECT_GE(object, 0) << saved.toStdString();
        const QString text = saved.mid(object, saved.indexOf(QStringLiteral("</Object>"), object) - object);
        const QRegularExpressionMatch stored =
            QRegularExpression(QStringLiteral("id=\"%1\" type=\"\\d+\" value=\"([^\"]+)\"").arg(id)).match(text);
        EXPECT_TRUE(stored.hasMatch()) << text.toStdString();
        QDataStream in(QByteArray::fromBase64(stored.captured(1).toLatin1()));
        Record written;
        in >> written;
        return written;
    }
    static StrokeStyle savedStroke(const QString& package, const QString& typeName)
    {
        return savedRecord<StrokeStyle>(package, typeName, QStringLiteral("stroke"));
    }
    static FillStyle savedFill(const QString& package, const QString& typeName)
    {
        return savedRecord<FillStyle>(package, typeName, QStringLiteral("fill"));
    }
};

void mouse(GraphicsView* view, QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button,
           Qt::MouseButtons held)
{
    const QPoint pos = view->mapFromScene(scenePoint);
    QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

} // namespace

TEST_F(StrokeRoad, ATurnedRedOutlineIsSavedAndBecomesTheDefaultStrokeAfterARestart)
{
    BaseEditor* made = nullptr;
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        made = studiotest::addRectangle(studio->sceneManager(), scene, QRectF(-200, -100, 400, 200), QPointF(960, 540));
    }
    auto* box = dynamic_cast<ShapeEditor*>(made);
    ASSERT_NE(box, nullptr);
    select({box});

    type(panel->transformPage()->rotateZ, 45);
    EXPECT_FLOAT_EQ(box->rotate().z(), float(M_PI / 4));

    StrokeUi* stroke = panel->strokePage();
    stroke->strokeType->setFocus();
    while (stroke->strokeType->currentIndex() != 1)
        QTest::keyClick(stroke->strokeType, stroke->strokeType->currentIndex() < 1 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(apptest::waitUntil([&] { return stroke->solidColor->isVisible(); }));
    apptest::answerNext<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    QTest::mouseClick(stroke->solidColor, Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return box->stroke().color == QColor(255, 0, 0); }));
    type(stroke->strokeWidth, 20);
    EXPECT_EQ(box->stroke().type, 1);
    EXPECT_EQ(box->stroke().width, 20);

    apptest::typeShortcut(studio.get(), Qt::Key_S);
    const QString saved = cat(path, QStringLiteral("project.scene"));
    ASSERT_FALSE(saved.isEmpty());
    // The object's properties as stored: the turn in radians, the stroke as its stream form.
    EXPECT_TRUE(saved.contains(QStringLiteral("id=\"rotate\" type=\"9\" value=\"0 0 0.785398\""))) << saved.toStdString();
    const StrokeStyle written = savedStroke(path, QStringLiteral("RectangleShape"));
    EXPECT_EQ(written.type, 1);
    EXPECT_EQ(written.color, QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(written.width, 20) << "stored as a fraction of the 1920 canvas";

    studio.reset();
    start();
    const StrokeStyle next = studio->defaultStroke();
    EXPECT_EQ(next.type, 1);
    EXPECT_EQ(next.color, QColor(255, 0, 0));
    EXPECT_EQ(next.width, 20);
}

// A new run of the program opens its settings file before any canvas has its size; the default
// stroke and fill the last run kept still come back whole, and a rectangle drawn then takes them.
TEST_F(StrokeRoad, ARectangleDrawnAfterARestartTakesTheDefaultStrokeAndFillTheLastRunKept)
{
    StrokeStyle stroke(FillStyle::Solid);
    stroke.color = QColor(0, 200, 0);
    stroke.width = 7;
    const FillStyle fill(FillStyle::Solid, QColor(0, 0, 200));
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        auto* shown = dynamic_cast<ShapeEditor*>(
            studiotest::addRectangle(studio->sceneManager(), scene, QRectF(-50, -50, 100, 100), QPointF(300, 300)));
        ASSERT_NE(shown, nullptr);
        shown->setStroke(stroke);
        shown->setFill(fill);
        select({shown});
    }
    // The pages show the selected object's stroke and fill, which are the defaults from then on.
    ASSERT_EQ(studio->defaultStroke(), stroke);
    ASSERT_EQ(studio->defaultFill(), fill);
    studio.reset();

    // The next process: the same settings file, read first while the canvas has no size.
    const QString file = QSettings().fileName();
    QTemporaryDir next;
    const QString copy = next.filePath(QDir(home.path()).relativeFilePath(file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(QFile::copy(file, copy));
    apptest::privateSettings(next);
    ASSERT_EQ(QSettings().fileName(), copy);
    GraphicsScene::setCanvasSize(QSize(-1, -1));
    ASSERT_FALSE(QSettings().allKeys().isEmpty());
    start();

    GraphicsView* view = studio->graphicsView();
    view->setFitZoom(false);
    view->setZoom(100);
    view->centerOn(QPointF(960, 540));
    view->setSelectTool(ToolRectangle);
    mouse(view, QEvent::MouseButtonPress, QPointF(900, 500), Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(960, 540), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(1020, 580), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(1020, 580), Qt::LeftButton, Qt::NoButton);
    const QString saved = home.path() + "/restarted.ksprj";
    ASSERT_TRUE(studio->sceneManager()->saveScene(saved));
    const StrokeStyle drawn = savedStroke(saved, QStringLiteral("RectangleShape"));
    EXPECT_EQ(drawn.type, stroke.type);
    EXPECT_EQ(drawn.color, stroke.color);
    EXPECT_DOUBLE_EQ(drawn.width, stroke.width);
    EXPECT_EQ(drawn, stroke);
    EXPECT_EQ(savedFill(saved, QStringLiteral("RectangleShape")), fill);
}
