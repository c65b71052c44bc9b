// The web page input page of a CAM slot's input dialog in the running program: the operator
// switches the slot to "Webpage", types a local page's address and presses Return, the program
// shows the page upright, and a new width resizes the running page in place; the project's
// "CAMERA" entry keeps the address and size.
#include "app/config/MediaInfoWidget.h"
#include "app/config/pages/BrowserConfig.h"
#include "app/config/pages/CameraConfig.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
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

TEST_F(ConfigDialogTest, AWebPageTypedWithReturnShowsUprightAndANewWidthKeepsTheSource)
{
    const QString html = folder.path() + "/quadrants.html";
    {
        QFile page(html);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(R"PAGE(<!doctype html><html><body style="margin:0;overflow:hidden">
            <div style="position:absolute;left:0;top:0;width:50%;height:50%;background:#f00"></div>
            <div style="position:absolute;left:50%;top:0;width:50%;height:50%;background:#0f0"></div>
            <div style="position:absolute;left:0;top:50%;width:50%;height:50%;background:#00f"></div>
            <div style="position:absolute;left:50%;top:50%;width:50%;height:50%;background:#fff"></div>
            </body></html>)PAGE");
    }
    const QString address = QUrl::fromLocalFile(html).toString();
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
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
        Media* started = slot(LayoutType::Cam, 1)->media();
        QLabel* name = dialog->form()->mediaInfo->nameLabel();
        EXPECT_TRUE(waitUntil([&] { return name->text() == "about:blank"; }, 5000)) << qPrintable(name->text());

        ui->url->setFocus();
        ui->url->selectAll();
        QTest::keyClicks(ui->url, address);
        QTest::keyClick(ui->url, Qt::Key_Return);
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), started) << "the running page loads the address";
        EXPECT_EQ(entry().value("URL").toString(), address);
        EXPECT_TRUE(waitUntil([&] { return name->text() == "quadrants.html"; }, 5000))
            << "\"Name:\" follows the page: " << qPrintable(name->text());
        EXPECT_EQ(name->toolTip(), address);
        QString why;
        EXPECT_TRUE(waitUntil([&] {
            const QImage shot = view->grabPicture(2000);
            if (shot.isNull())
                return false;
            const double ratio = double(shot.width()) / view->width();
            const QRectF p = QRectF(renderer->programRect());
            const QRect area(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                             int(p.height() * ratio) - 4);
            return enginetest::quadrantsUpright(shot.copy(area), &why, 60);
        }, 30000)) << qPrintable(why);

        // 1920 typed into the width: the running page is resized, the entry keeps it.
        QTest::mouseClick(ui->width, Qt::LeftButton); // a click without a drag switches it to typing
        QTest::keyClick(ui->width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui->width, "1920");
        QTest::keyClick(ui->width, Qt::Key_Return);
        EXPECT_EQ(ui->width->value(), 1920);
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), started);
        EXPECT_EQ(entry().value("WIDTH").toInt(), 1920);
        EXPECT_EQ(slot(LayoutType::Cam, 1)->mediaPreset()->mediaInfo()->width, 1920);
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 60000));
}
