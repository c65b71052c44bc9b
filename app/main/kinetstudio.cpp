// The standalone studio: `kinetstudio [scene file]`. The program's identity, translation and
// dark look, then the studio window on its own engine with the scene file (a new scene without
// one, or when it cannot be read). A termination request (SIGTERM, SIGINT, SIGHUP) ends it in
// order, as the Exit command does.
#include "app/shell/Application.h"
#include "app/common/Identity.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/Translation.h"
#include "app/system/FileReaders.h"
#include "app/studio/KinetStudio.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    Application application(argc, argv);
    QCoreApplication::setOrganizationDomain(Identity::organisation());
    QCoreApplication::setOrganizationName(Identity::organisation());
    QCoreApplication::setApplicationName(Identity::product());
    QCoreApplication::setApplicationVersion(Identity::version());
    application.setStyleSheet(QStringLiteral("QWidget{font-size:12px;}"));
    QSettings settings;
    Translation::install(&application, settings);

    new DarkUX;
    QApplication::setStyle(DarkUX::instance()->style());
    QApplication::setPalette(DarkUX::instance()->palette());

    const QStringList arguments = QCoreApplication::arguments();
    const QString path = !application.openFilePath.isEmpty() ? application.openFilePath : arguments.value(1);
    // A termination request ends the program in order (the window keeps its layout); one that
    // comes before the event loop runs ends it as soon as it does.
    // The scene being edited is saved first when it has a file of its own.
    bool quitRequested = false;
    KinetStudio* shown = nullptr;
    QuitSignals::install([&quitRequested, &shown] {
        quitRequested = true;
        QTimer::singleShot(0, [&shown] {
            if (shown)
                shown->saveBeforeSystemQuit();
            QCoreApplication::quit();
        });
    });
    int code = 1;
    {
        auto studio = std::make_unique<KinetStudio>(nullptr);
        shown = studio.get();
        if (studio->initializeGui() && studio->initializeEngine(ProjectPreset(), nullptr) &&
            studio->initializeProject(path)) {
            studio->show();
            code = quitRequested ? 0 : QApplication::exec();
        }
        shown = nullptr;
    }
    delete DarkUX::instance();
    settings.sync();
    // A file still being read ends with the process here, before what it might reach goes.
    FileReaders::finish(code);
    return code;
}
