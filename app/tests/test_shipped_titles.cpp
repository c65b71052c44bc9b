// The titles the program ships as first-run contents, loaded and painted by kstudio-tool on the
// 1920 x 1080 canvas they were made for: each text is centred on its bar (or on the picture when
// there is none), and a bar is painted with the alpha its colour has.
#include "app/tests/StudioTestSupport.h"
#include "libcommon/image/ImageOps.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kTitles = QStringLiteral(TQ_TEST_SOURCE_ROOT "/resources/firstrun/Contents/Contents/Titles/");

// The columns and rows of the white pixels inside area.
QRect whiteBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200 && c.alpha() > 200)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

TEST(ShippedTitles, TextIsCentredOnItsBarAndTheBarKeepsItsColoursAlpha)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        const char* bar;       // empty: the text is centred on the picture
        QRect textArea;        // where the text's pixels lie (one line)
        int centreY;           // the row the line was placed on
    } cases[] = {
        {"Title-Name.ksprj", "Bar", QRect(160, 790, 1200, 140), 860},
        {"Title-LowerThird.ksprj", "Bar", QRect(160, 780, 1600, 95), 840},
        {"Title-LowerThird.ksprj", "Bar", QRect(160, 895, 1600, 90), 930},
        {"Title-Caption.ksprj", "", QRect(0, 880, 1920, 160), 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.centreY));
        const QString png = dir.path() + "/shot.png";
        QString script = QStringLiteral("load %1\npaint %2\n").arg(kTitles + c.file, png);
        if (*c.bar)
            script += QStringLiteral("get @%1 position\nget @%1 fill\n").arg(c.bar);
        const studiotest::ToolResult run = studiotest::runTool(script, QStringLiteral("1920x1080"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage shot = ImageOps::converted(QImage(png), QImage::Format_ARGB32);
        ASSERT_EQ(shot.size(), QSize(1920, 1080));
        double centreX = 960;
        if (*c.bar) {
            const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
            QJsonArray position, fill;
            for (const QString& line : lines) {
                const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
                if (doc.isArray())
                    position = doc.array();
                else if (doc.isObject())
                    fill = QJsonArray{doc.object()};
            }
            ASSERT_EQ(position.size(), 2);
            ASSERT_EQ(fill.size(), 1);
            centreX = position.at(0).toDouble();
            const QColor colour(fill.at(0).toObject().value("color").toString());
            EXPECT_EQ(colour.alpha(), 224);
            // Left of the text, on the bar over the transparent picture.
            const QColor bar = shot.pixelColor(int(centreX) - 500, c.centreY);
            EXPECT_NEAR(bar.alpha(), colour.alpha(), 2) << bar.name(QColor::HexArgb).toStdString();
        }
        const QRect text = whiteBox(shot, c.textArea);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_NEAR(text.center().x(), centreX, 3) << "text from " << text.left() << " to " << text.right();
        EXPECT_NEAR(text.center().y(), c.centreY, 30);
    }
}

} // namespace
