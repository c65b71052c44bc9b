// The operator's road through the transform and stroke pages in the standalone studio: a
// rectangle turned by 45 degrees typed into the rotation box, given a solid red stroke 20 wide
// (colour picked in the colour dialog), saved with Ctrl+S and read back from the package with
// kstudio-tool; after a restart the studio's default stroke for new objects is that stroke.
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QColorDialog>
#include <QMutexLocker>
#include <QDataStream>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

using namespace KStudio;

namespace {

class StrokeRoad : public PanelStudio {
protected:
    QString documentScript() const override { return "new\n"; }
    // The text of one entry of the saved package, as kstudio-tool shows it.
    static QString cat(const QString& package, const QString& entry)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(TQ_STUDIO_TOOL_PATH), {"cat", package, entry});
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
};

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

    studio->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get(), 5000));
    QTest::keyClick(studio.get(), Qt::Key_S, Qt::ControlModifier);
    const QString saved = cat(path, QStringLiteral("project.scene"));
    ASSERT_FALSE(saved.isEmpty());
    // The object's properties as stored: the turn in radians, the stroke as its stream form.
    const int object = saved.indexOf(QStringLiteral("typename=\"RectangleShape\""));
    ASSERT_GE(object, 0) << saved.toStdString();
    const QString rectangle = saved.mid(object, saved.indexOf(QStringLiteral("</Object>"), object) - object);
    EXPECT_TRUE(rectangle.contains(QStringLiteral("id=\"rotate\" type=\"9\" value=\"0 0 0.785398\"")))
        << rectangle.toStdString();
    const QRegularExpressionMatch stored =
        QRegularExpression(QStringLiteral("id=\"stroke\" type=\"\\d+\" value=\"([^\"]+)\"")).match(rectangle);
    ASSERT_TRUE(stored.hasMatch()) << rectangle.toStdString();
    QDataStream in(QByteArray::fromBase64(stored.captured(1).toLatin1()));
    StrokeStyle written;
    in >> written;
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
