// The screen capture page of a CAM slot's input dialog in the running program: the operator
// switches the slot to "Screen Capture", the X screen (covered by an upright quadrant picture)
// shows upright on program, the cursor choice changes the running capture in place, and the
// project's "CAMERA" entry names the display.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/ScreenCaptureConfig.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libingest/screen/DisplayInfo.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// A frameless window over the whole screen: red, green / blue, white.
QLabel* quadrantWindow()
{
    // The picture has the primary screen's size and the label its geometry, so the quadrants meet
    // at the screen's centre and a flipped or shifted capture puts a wrong colour in some corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPixmap picture(screen.size());
    QPainter painter(&picture);
    // Halves round down, and the right and bottom rectangles take the remainder: a 1367 pixel wide
    // screen gives 683 and 684, leaving no unpainted column.
    const int w = screen.width() / 2, h = screen.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, screen.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, screen.height() - h, Qt::blue);
    painter.fillRect(w, h, screen.width() - w, screen.height() - h, Qt::white);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    // Without a parent the label belongs to the caller, which has to delete it.
    auto* label = new QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    label->setPixmap(picture);
    label->setGeometry(screen);
    return label;
}

} // namespace

// The checks run inside the handler given to answerNextModal, which is set up before the click on
// the gear at the end opens the dialog. The steps in it build on each other: the capture has to be
// running before its cursor choice and stored address are changed.
TEST_F(ConfigDialogTest, ScreenCaptureShowsTheScreenUprightAndTheCursorChoiceKeepsTheSource)
{
    // Slot names count from one and indexes from zero: "CAM 2" is index 1 in the calls below.
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    // The gear's rectangle can still be empty here, and its centre is the point clicked later.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    // Reads the project's JSON afresh at each call, so a check sees the latest change; a missing
    // key gives an empty object.
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };
    QLabel* covering = nullptr;
    auto programUpright = [&](QString* why) {
        return waitUntil([&] {
            if (covering)
                covering->raise(); // the program's own windows may come on top
            const QImage shot = view->grabPicture(2000);
            if (shot.isNull())
                return false;
            // The grabbed picture may have more pixels than the view has units. With a view 800
            // wide grabbed at 1600 the ratio is 2, and a program rectangle at x 100, 300 wide,
            // becomes 202 and 596: two pixels are trimmed at each side to keep the border out.
            const double ratio = double(shot.width()) / view->width();
            const QRectF p = QRectF(renderer->programRect());
            const QRect area(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                             int(p.height() * ratio) - 4);
            return enginetest::quadrantsUpright(shot.copy(area), why, 60);
        }, 15000);
    };

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed ASSERT returns from this lambda only, so the guard closes the dialog on every
        // way out.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        std::unique_ptr<QLabel> cover(quadrantWindow());
        cover->show();
        covering = cover.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cover.get()));
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        // Steps down through the kinds by keyboard as an operator would, passing each one before
        // the screen capture.
        while (kinds->currentIndex() < CameraConfig::ScreenCapture)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Screen Capture");
        Ui_ScreenCaptureConfig* ui = camera->form()->screenCaptureConfig->form();
        const QSize size = QGuiApplication::primaryScreen()->size();
        ASSERT_GE(ui->displayList->count(), 1);
        // The displays are named as the output setup names the screens.
        QStringList named, listed;
        for (QScreen* screen : QGuiApplication::screens())
            named << screen->name() + QString(" (%1x%2)").arg(screen->size().width()).arg(screen->size().height());
        for (int i = 0; i < ui->displayList->count(); ++i)
            listed << ui->displayList->itemText(i);
        // Compares order as well as text, with entries such as "DP-1 (1920x1080)".
        EXPECT_EQ(listed, named);
        EXPECT_FALSE(ui->displayList->currentText().startsWith(' ')) << qPrintable(ui->displayList->currentText());
        EXPECT_FALSE(ui->displayList->currentText().startsWith('(')) << "a display has a name";
        EXPECT_TRUE(ui->displayList->currentText().endsWith(QString(" (%1x%2)").arg(size.width()).arg(size.height())))
            << qPrintable(ui->displayList->currentText());
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000))
            << "the capture starts with the kind";
        QString why;
        EXPECT_TRUE(programUpright(&why)) << qPrintable(why);
        EXPECT_EQ(entry().value("TYPE").toString(), "DISPLAY_CAPTURE");
        EXPECT_EQ(entry().value("URL").toString(), ui->displayList->currentText());
        EXPECT_FALSE(entry().value("URL").toString().startsWith(' ')) << "the address is stored without a leading space";
        EXPECT_EQ(entry().value("SCREEN_ID").toString(), ui->displayList->currentData().value<DisplayInfo>().id);
        EXPECT_TRUE(entry().value("CURSOR").toBool());
        EXPECT_FALSE(entry().value("LOW_LATENCY").toBool());

        // Kept to compare by address after the click: the cursor choice must not replace the
        // capture.
        Media* running = slot(LayoutType::Cam, 1)->media();
        // Clicks near the left edge instead of the widget's centre, which is the default.
        QTest::mouseClick(ui->displayShowCursor, Qt::LeftButton, Qt::NoModifier, QPoint(8, ui->displayShowCursor->height() / 2));
        EXPECT_FALSE(ui->displayShowCursor->isChecked());
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), running) << "the same capture";
        EXPECT_FALSE(slot(LayoutType::Cam, 1)->mediaPreset()->screenCaptureInfo()->cursor);
        EXPECT_FALSE(entry().value("CURSOR").toBool());

        // A capture whose display is gone: no display is current.
        SourcePath::set(*slot(LayoutType::Cam, 1)->mediaPreset(), "Gone (640x480)");
        // Setting the same slot again makes the page look up the changed address in its list.
        camera->form()->screenCaptureConfig->setLayoutType(LayoutType::Cam, 1);
        EXPECT_EQ(ui->displayList->currentIndex(), -1);
        // A capture stored by an earlier version under the bare size finds its display.
        SourcePath::set(*slot(LayoutType::Cam, 1)->mediaPreset(),
                        QString(" (%1x%2)").arg(size.width()).arg(size.height()));
        camera->form()->screenCaptureConfig->setLayoutType(LayoutType::Cam, 1);
        EXPECT_EQ(ui->displayList->currentIndex(), 0);
        // The covering window is deleted when the handler ends, so the pointer is cleared first.
        covering = nullptr;
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // The dialog is also hidden before it opens, so the flag is needed to tell that the handler
    // ran.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}
