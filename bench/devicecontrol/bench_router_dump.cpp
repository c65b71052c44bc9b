// A 288 x 288 router's first dump into the router panel: the time from choosing the router to
// both lists filled and every output's route known, on the user-interface thread, ten times.
// Target: under 100 ms.
//
//   bench_router_dump [runs]
#include "BenchStats.h"
#include "librouter/tests/FakeRouter.h"
#include "librouter/widget/VideohubWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    FakeRouter router(288, 288, QStringLiteral("Big Router"));
    QSettings().setValue(QStringLiteral("videohubAddresses"), QStringList{"127.0.0.1:" + QString::number(router.port())});
    VideohubWidget widget;
    widget.show();
    QElapsedTimer wait;
    wait.start();
    while (widget.videohubList()->count() < 2 && wait.elapsed() < 5000)
        QCoreApplication::processEvents();
    std::vector<double> us;
    for (int run = 0; run < runs; ++run) {
        widget.videohubList()->setCurrentIndex(0);
        while (router.clientCount() > 0)
            QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        widget.videohubList()->setCurrentIndex(1);
        while ((widget.states().size() < 288 || widget.srcList()->count() < 288) && t.elapsed() < 5000)
            QCoreApplication::processEvents();
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    printPercentiles("288x288 first dump to filled lists", us, 100000);
    return 0;
}
