// The program's entry: the open-files limit, identity, translation, splash screen, dark look,
// crash handler, network proxy and the project manager, whose start dialog decides whether the
// event loop runs.
#include "app/shell/ProjectDialog.h"
#include "app/project/ProjectManager.h"
#include "app/shell/Application.h"
#include "app/common/Identity.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/Restart.h"
#include "app/shell/Translation.h"
#include "app/system/CrashHandler.h"
#include "app/system/FileReaders.h"
#include "app/system/linux/OpenFilesLimit.h"
#include "app/updater/UpdateFeed.h"
#include "libcommon/image/ImageOps.h"
#include "libupdater/check/Updater.h"
#include "app/window/WindowManager.h"
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwebview/browser/BrowserApp.h"
#include "libwidgets/style/DarkUX.h"

#include <QDir>
#include <QNetworkProxy>
#include <QPixmap>
#include <QSettings>
#include <QSplashScreen>
#include <QTextCodec>
#include <QTimer>

int main(int argc, char** argv)
{
    // Before any thread runs: every file the program opens counts against this limit; the
    // programs it starts get the limit it was given (the browser's helpers through their switch).
    OpenFilesLimit::raiseToHard();
    OpenFilesLimit::passToBrowserHelpers();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // The browser's local scheme and switches must be set before the application object
    // exists and before any thread runs.
    BrowserApp::beforeApplication(argc, argv);
    Application application(argc, argv);
    QCoreApplication::setOrganizationDomain(Identity::organisation());
    QCoreApplication::setOrganizationName(Identity::organisation());
    QCoreApplication::setApplicationName(Identity::product());
    QCoreApplication::setApplicationVersion(Identity::version());
    application.setStyleSheet(QStringLiteral("QWidget{font-size:12px;}"));

    QSettings settings;
    Translation::install(&application, settings);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    if (Updater::isUpdateMode(argc, argv, UpdateFeed::configuredKey()))
        return 0;

    // Converted here, whole, into the layout a pixmap keeps: the pixmap's own conversion of a
    // picture this size is split among Qt's pool threads (THREADS.md).
    const QImage splashPicture(QStringLiteral(":/resources/appicons/splash.png"));
    const QPixmap splashImage = QPixmap::fromImage(
        ImageOps::converted(splashPicture, splashPicture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                           : QImage::Format_RGB32),
        Qt::NoFormatConversion);
    QSplashScreen splash(splashImage);
    splash.show();

    new DarkUX;
    QApplication::setStyle(DarkUX::instance()->style());
    QApplication::setPalette(DarkUX::instance()->palette());

    // Dumps go to the program's private cache folder; the handler refuses the shared
    // temporary folder (anyone could read a dump there).
    CrashHandler::instance()->init(CrashHandler::defaultDumpPath());
    QNetworkProxy::setApplicationProxy(QNetworkProxy());

    ProjectManager* project = nullptr;
    // A termination request ends the program in order from any state: in the start dialog it
    // rejects the dialog, during the engine start and first load it waits for them, and with
    // the main window up it closes the window (saving a project that has its own file).
    bool quitRequested = false;
    bool running = false;
    QuitSignals::install([&quitRequested, &running, &project] {
        quitRequested = true;
        ProjectDialog* dialog = project ? project->projectDialog() : nullptr;
        if (running) {
            QTimer::singleShot(0, [] {
                if (WindowManager* window = WindowManager::instance())
                    window->quitFromSystem();
            });
        } else if (dialog && !dialog->isAccepting()) {
            // Queued: the dialog may not run its loop yet.
            QTimer::singleShot(0, dialog, &ProjectDialog::reject);
        }
    });
    project = new ProjectManager;
    splash.close();

    const QString path = !application.openFilePath.isEmpty() ? application.openFilePath
                         : argc > 1                          ? QString::fromUtf8(argv[1])
                                                             : QString();
    int code = 0;
    if (!quitRequested && project->initialize(path)) {
        running = true;
        if (quitRequested)
            QTimer::singleShot(0, [] {
                if (WindowManager* window = WindowManager::instance())
                    window->quitFromSystem();
            });
        code = QApplication::exec();
    }
    delete project;
    delete DarkUX::instance();
    settings.sync();
    // A restart starts the new instance only now, when this one has written all it keeps.
    Restart::launchIfRequested();
    // A file still being read ends with the process here, before what it might reach goes.
    FileReaders::finish(code);
    return code;
}
