// The web page input page of a CAM slot's input dialog in the running program: the operator
// switches the slot to "Webpage", types a local page's address and presses Return, the program
// shows the page upright, and a new width resizes the running page in place; the project's
// "CAMERA" entry keeps the address and size. A drop-down list the operator opens by a click in
// the dialog's preview closes when the dialog closes, on program too.
#include "app/config/MediaInfoWidget.h"
#include "app/config/pages/BrowserConfig.h"
#include "app/config/pages/CameraConfig.h"
#include "app/config/preview/PreviewItem.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
#include "app/tests/ProgramPicture.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

using apptest::waitUntil;
using configtest::ConfigDialogTest;
using configtest::kH;
using configtest::kW;

// Puts CAM 2 on program, opens its input dialog by the gear and works through the dialog inside
// the modal answer. The media pointer taken at the start page is compared after each change, which
// tells a page that goes on running from one that was opened anew.
TEST_F(ConfigDialogTest, AWebPageTypedWithReturnShowsUprightAndANewWidthKeepsTheSource)
{
    const QString html = folder.path() + "/quadrants.html";
    {
        // The inner block closes the file, so its content is on disk before the browser is asked
        // to load it.
        QFile page(html);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // Four different colours, one per quarter, so a picture that is upside down, mirrored or
        // turned cannot pass for the upright one.
        page.write(R"PAGE(<!doctype html><html><body style="margin:0;overflow:hidden">
            <div style="position:absolute;left:0;top:0;width:50%;height:50%;background:#f00"></div>
            <div style="position:absolute;left:50%;top:0;width:50%;height:50%;background:#0f0"></div>
            <div style="position:absolute;left:0;top:50%;width:50%;height:50%;background:#00f"></div>
            <div style="position:absolute;left:50%;top:50%;width:50%;height:50%;background:#fff"></div>
            </body></html>)PAGE");
    }
    const QString address = QUrl::fromLocalFile(html).toString();
    // Slot names count from 1 and indexes from 0, so "CAM 2" here is index 1 in the calls below.
    // It has to be on program for the page to show in the area grabbed later.
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    // The gear's rectangle is empty until the tile has been laid out, and its centre is where the
    // test clicks to open the dialog.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    // Reads the project anew on each call, so every check sees the state after the step just made.
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };

    bool ran = false;
    // Armed before the gear is clicked at the end of the test; everything in this function runs
    // while the dialog is open.
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed assertion returns from this function only and would leave the dialog open. The
        // guard closes it on every way out.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        // Steps down with the arrow key as an operator would, and the text check below confirms
        // where it stopped.
        while (kinds->currentIndex() < CameraConfig::WebPage)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Webpage");
        Ui_BrowserConfig* ui = camera->form()->browserConfig->form();
        EXPECT_EQ(ui->width->value(), 1280);
        EXPECT_EQ(ui->height->value(), 720);
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000))
            << "the start page opens with the kind";
        EXPECT_EQ(entry().value("TYPE").toString(), "BROWSER");
        EXPECT_TRUE(entry().value("LOW_LATENCY").toBool());
        // Kept for comparison: the same pointer after the address and after the width means the
        // media object was not replaced.
        Media* started = slot(LayoutType::Cam, 1)->media();
        QLabel* name = dialog->form()->mediaInfo->nameLabel();
        EXPECT_TRUE(waitUntil([&] { return name->text() == "about:blank"; }, 5000)) << qPrintable(name->text());

        ui->url->setFocus();
        ui->url->selectAll();
        // The whole field is selected first, so the typed address replaces the old one and is not
        // added to it.
        QTest::keyClicks(ui->url, address);
        QTest::keyClick(ui->url, Qt::Key_Return);
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), started) << "the running page loads the address";
        EXPECT_EQ(entry().value("URL").toString(), address);
        // The label shows only the last part of the address, while its tooltip holds all of it.
        EXPECT_TRUE(waitUntil([&] { return name->text() == "quadrants.html"; }, 5000))
            << "\"Name:\" follows the page: " << qPrintable(name->text());
        EXPECT_EQ(name->toolTip(), address);
        QString why;
        EXPECT_TRUE(waitUntil([&] {
            // A grab may come back empty. Returning false lets waitUntil try again, until 30
            // seconds have passed.
            const QImage shot = view->grabPicture(2000);
            if (shot.isNull())
                return false;
            // Converts view units to pixels of the grabbed picture. If the picture is twice as
            // wide as the view, the ratio is 2, and a program area at x 100 with width 400 covers
            // pixels 200 to 999.
            const double ratio = double(shot.width()) / view->width();
            const QRectF p = QRectF(renderer->programRect());
            // Two pixels are left out on each side, so the edge of the program area cannot disturb
            // the colours. In the example above, the cut starts at 202 and is 796 wide.
            const QRect area(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                             int(p.height() * ratio) - 4);
            return enginetest::quadrantsUpright(shot.copy(area), &why, 60);
        }, 30000)) << qPrintable(why);

        // 1920 typed into the width: the running page is resized, the entry keeps it.
        QTest::mouseClick(ui->width, Qt::LeftButton); // a click without a drag switches it to typing
        // Selects the old number, so the digits typed next replace 1280.
        QTest::keyClick(ui->width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui->width, "1920");
        QTest::keyClick(ui->width, Qt::Key_Return);
        EXPECT_EQ(ui->width->value(), 1920);
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), started);
        EXPECT_EQ(entry().value("WIDTH").toInt(), 1920);
        // The width is checked in the project entry and in the preset of the running slot, as one
        // could change without the other.
        EXPECT_EQ(slot(LayoutType::Cam, 1)->mediaPreset()->mediaInfo()->width, 1920);
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Both conditions are needed: before the dialog opens it is also invisible, so ran tells that
    // it has been open.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 60000));
}

namespace {

// The mean of red, green and blue over a part of a picture given in fractions of its size.
double meanLevel(const QImage& picture, const QRectF& part)
{
    if (picture.isNull())
        return -1.0;
    // Fractions keep the same spot whatever the size of the grab: a left edge of 0.25 is pixel 100
    // in a picture 400 wide. Width and height are at least one pixel, so a tiny part still has
    // something to measure.
    const QRect area(int(part.left() * picture.width()), int(part.top() * picture.height()),
                     qMax(1, int(part.width() * picture.width())), qMax(1, int(part.height() * picture.height())));
    double sum = 0.0;
    int n = 0;
    // QRect::bottom() and right() are the last pixels inside the rectangle, so the loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            sum += (c.red() + c.green() + c.blue()) / 3.0;
            ++n;
        }
    return n ? sum / n : -1.0;
}

} // namespace

// Judges by brightness alone: the area under the list box is dark while the list is closed and
// light while it is open. It is measured before the dialog opens, after the click in the preview
// and after the dialog has closed.
TEST_F(ConfigDialogTest, APagesListOpenedInThePreviewClosesWithTheDialogAndLeavesTheProgram)
{
    // A dark page the size of the program with a drop-down list box at its top left: its open
    // list (light, four entries) covers the part below the box that is dark while it is closed.
    const QString html = folder.path() + "/choice.html";
    {
        QFile page(html);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(R"PAGE(<!doctype html><html><head><style>
            html, body { margin: 0; background: rgb(20, 20, 20); overflow: hidden; }
            select { position: absolute; left: 20px; top: 20px; width: 120px; height: 24px; font-size: 14px; }
            </style></head><body><select><option>one</option><option>two</option><option>three</option>
            <option>four</option></select></body></html>)PAGE");
    }
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaBrowser;
    SourcePath::set(p, QUrl::fromLocalFile(html).toString());
    // The page is as large as the program, so a position in page pixels divided by kW or kH is the
    // same fraction of the program picture.
    p.mediaInfo()->width = kW;
    p.mediaInfo()->height = kH;
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, &p));
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 1"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 0);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    // Below the box, where the open list lies (page pixels 32..128 by 60..100).
    const QRectF underBox(32.0 / kW, 60.0 / kH, 96.0 / kW, 40.0 / kH);
    // Lies inside the list box, which covers page pixels 20 to 140 across and 20 to 44 down. It is
    // light with the list open or closed, so it shows that the page itself is on program.
    const QRectF box(30.0 / kW, 24.0 / kH, 60.0 / kW, 16.0 / kH);
    auto program = [&] { return apptest::composedProgram(view, renderer); };
    // The lower bound turns away an empty grab, whose -1 would otherwise count as dark. The
    // background has level 20, so 40 leaves some room above it.
    ASSERT_TRUE(waitUntil([&] {
        const QImage shot = program();
        return meanLevel(shot, underBox) >= 0 && meanLevel(shot, underBox) < 40 && meanLevel(shot, box) > 100;
    }, 30000)) << "the page with its closed box on program: " << meanLevel(program(), underBox) << " under the box, "
               << meanLevel(program(), box) << " in it";

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        PreviewWidget* preview = dialog->form()->graphicsView;
        // The click position is worked out from the preview's item, so both have to be on screen
        // first.
        ASSERT_TRUE(waitUntil([&] { return preview->isVisible() && preview->previewItem()->isVisible(); }));
        // A click on the box in the preview opens the list, in the preview and on program.
        const QPoint onBox = preview->mapFromScene(preview->previewItem()->mapToScene(QPointF(80, 32)));
        QTest::mouseClick(preview->viewport(), Qt::LeftButton, Qt::NoModifier, onBox);
        ASSERT_TRUE(waitUntil([&] { return meanLevel(program(), underBox) > 120; }, 10000))
            << "the open list never reached the program: " << meanLevel(program(), underBox);
        // The list is still open at this point, and nothing before this click closes it.
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 60000));
    // A failed assertion inside the modal answer ends only that function. Stopping here keeps the
    // last checks from reporting errors that merely follow from it.
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitUntil([&] { return meanLevel(program(), underBox) < 40; }, 5000))
        << "the list stayed on program: " << meanLevel(program(), underBox);
    // A page that vanished altogether would also be dark under the box. The light box shows that
    // only the list has gone.
    EXPECT_GT(meanLevel(program(), box), 100) << "the page itself stays";
}
