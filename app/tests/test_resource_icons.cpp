// Every icon the program's code names in its resource tree (":/resources/...png" and ".svg"
// strings in the sources) loads as a picture, and a tool button without text shows its icon:
// the pixels where the icon is differ from the button's own background.

#include "libcommon/image/ImageOps.h"
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The icon paths named in the sources of the program's folders (tests left out).
QSet<QString> namedIconPaths()
{
    QSet<QString> paths;
    const QString root = qEnvironmentVariable("TQ_SOURCE_DIR", QStringLiteral(TQ_TEST_SOURCE_ROOT));
    // In a string of its own, or after the caption of a menu entry ("Lock;:/resources/...").
    const QRegularExpression named(QStringLiteral("[\";]:(/resources/[^\"%;]+\\.(?:png|svg))"));
    QDirIterator files(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = file.mid(root.size());
        if (relative.contains(QLatin1String("/tests/")) || relative.startsWith(QLatin1String("/build")))
            continue;
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(source.readAll());
        for (auto it = named.globalMatch(text); it.hasNext();)
            paths.insert(QLatin1Char(':') + it.next().captured(1));
    }
    return paths;
}

} // namespace

TEST(ResourceIcons, EveryIconTheCodeNamesLoads)
{
    const QSet<QString> paths = namedIconPaths();
    ASSERT_GT(paths.size(), 30) << "the sources were found";
    // The ones that were missing, among them.
    for (const char* expected : {":/resources/appicons/play.png", ":/resources/appicons/speaker.png",
                                 ":/resources/appicons/headphone.png", ":/resources/sync.png",
                                 ":/resources/icons/lock.svg", ":/resources/icons/unlock.svg"})
        EXPECT_TRUE(paths.contains(QString::fromLatin1(expected))) << expected;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        const QIcon icon(path);
        EXPECT_FALSE(icon.isNull());
        const QPixmap pixmap = icon.pixmap(24, 24);
        ASSERT_FALSE(pixmap.isNull());
        // Something is drawn: not every pixel transparent.
        const QImage image = ImageOps::converted(pixmap.toImage(), QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 64;
        EXPECT_GT(drawn, 10);
    }
}

TEST(ResourceIcons, AShownToolButtonShowsItsIcon)
{
    if (!DarkUX::instance())
        new DarkUX;
    QApplication::setStyle(DarkUX::instance()->style());
    QApplication::setPalette(DarkUX::instance()->palette());
    for (const char* path : {":/resources/appicons/play.png", ":/resources/appicons/speaker.png",
                             ":/resources/icons/lock.svg"}) {
        SCOPED_TRACE(path);
        QToolButton button;
        button.setIcon(QIcon(QString::fromLatin1(path)));
        button.setIconSize(QSize(24, 24));
        button.resize(40, 40);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        const QImage shot = ImageOps::converted(button.grab().toImage(), QImage::Format_RGB32);
        // The background at the button's edge inside its frame; the icon sits in the middle.
        const QRgb background = shot.pixel(4, shot.height() / 2);
        int differing = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) {
                const QRgb p = shot.pixel(x * shot.width() / 40, y * shot.height() / 40);
                differing += std::abs(qGray(p) - qGray(background)) > 40;
            }
        EXPECT_GT(differing, 20) << "the icon is on the button, not an empty square";
    }
}
