// The style gallery: every widget kind in the application's dark look, one tab page per area,
// for a person to look at. "--proxy" wraps the style in the numbered-menu proxy style;
// "--screenshot <folder>" saves each page as a PNG there and quits.
#include "GalleryPages.h"
#include "WidgetSetPage.h"

#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkProxyStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

// Sets up the application's look, builds the pages as tabs of one window and runs the event loop
// until the window closes or the screenshots are done. High-DPI scaling has to be set before the
// application object exists. The style is installed before the pages are built, because some of
// them fetch standard icons from it while they are made.
int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString screenshots;
    const int at = args.indexOf("--screenshot");
    // Without a folder after the option the string stays empty and the gallery opens as usual.
    if (at >= 0 && at + 1 < args.size())
        screenshots = args.at(at + 1);

    auto* ux = new DarkUX;
    if (args.contains("--proxy")) {
        // setStyle takes ownership of the style it is given; this one is not handed over, so it is
        // deleted here.
        delete ux->style();
        QApplication::setStyle(new DarkProxyStyle(QStringLiteral("Fusion")));
    } else {
        QApplication::setStyle(ux->style());
    }
    QApplication::setPalette(ux->palette());
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans")));
    // The sheet fixes only the size; the family still comes from the font set above.
    app.setStyleSheet(QStringLiteral("QWidget{font-size:12px;}"));

    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Style gallery"));
    struct Page {
        const char* title;
        QWidget* (*make)(QWidget*);
    } const pages[] = {
        {"Buttons", makeButtonsPage},       {"Inputs", makeInputsPage},
        {"Containers", makeContainersPage}, {"Item views", makeItemViewsPage},
        {"Menus", makeMenusPage},           {"Windows", makeWindowsPage},
        {"Widget set", makeWidgetSetPage},
    };
    for (const Page& page : pages)
        window.addTab(page.make(&window), QString::fromLatin1(page.title));
    window.resize(900, 600);
    window.show();

    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        QTimer::singleShot(200, [&] {
            for (int i = 0; i < window.count(); ++i) {
                window.setCurrentIndex(i);
                // Lets the page just switched to be laid out before it is grabbed. "Item views" is
                // saved as item_views.png.
                QCoreApplication::processEvents();
                const QString file = QDir(screenshots).filePath(
                    window.tabText(i).toLower().replace(' ', '_') + QStringLiteral(".png"));
                if (!window.grab().save(file))
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            }
            app.quit();
        });
    }
    const int result = app.exec();
    delete ux;
    return result;
}
