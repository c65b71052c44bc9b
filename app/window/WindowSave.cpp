// Saving the project: the program thumbnail, the control values, the slot titles and the whole
// document, written atomically (the old file stays whole when writing fails).
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroWidget.h"
#include "app/project/ProjectManager.h"
#include "app/common/Identity.h"
#include "app/studio/library/MovieItem.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

QMessageBox* WindowManager::saveFailedMessage() const
{
    return saveFailedBox.data();
}

void WindowManager::reportSaveFailure(const QString& path, const QString& reason)
{
    qCritical().noquote() << QStringLiteral("Couldn't write save file %1: %2").arg(path, reason);
    if (!isVisible())
        return;
    // Told without blocking: the show goes on while the operator reads it.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("error"),
                                tr("The project could not be saved:\n%1\n%2").arg(QDir::toNativeSeparators(path), reason),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveFailedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    saveFailedBox = box;
    box->open();
}

namespace {
// A project document without its thumbnail (a new picture every save, not a change).
QJsonObject withoutThumbnail(QJsonObject document)
{
    QJsonObject application = document.value(QStringLiteral("APPLICATION")).toObject();
    application.remove(QStringLiteral("SNAPSHOT"));
    document.insert(QStringLiteral("APPLICATION"), application);
    return document;
}
} // namespace

void WindowManager::writeDocumentParts()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    if (ModelManager* model = ModelManager::instance())
        model->saveValues();
    macroWidget->write();
    QJsonObject titles;
    if (MediaManager* media = MediaManager::instance())
        for (MediaGroup* group : media->mediaItems())
            titles.insert(ModelManager::DisplayLayoutName(group->layoutType(), group->layoutIndex(), true, true), group->title());
    project->write(QStringLiteral("TITLE"), titles);
}

bool WindowManager::hasUnsavedChanges()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project || savedPath.isEmpty() || project->projectFile() != savedPath)
        return true;
    writeDocumentParts();
    return withoutThumbnail(project->jsonObject()) != savedDocument;
}

bool WindowManager::saveProject()
{
    return saveProject(QString());
}

bool WindowManager::saveProject(QString path)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return false;
    if (path.isEmpty()) {
        path = project->projectFile();
        // A project from a template has no file yet, and a sample project is kept as shipped:
        // both are saved under a new name.
        if (QFileInfo(path).suffix() != Identity::projectSuffix() || project->isDemoProject())
            return saveProjectAs();
    }

    if (KinetEngine* engine = KinetEngine::instance()) {
        QTimer timer;
        timer.setSingleShot(true);
        QEventLoop loop;
        connect(engine, &KinetEngine::grabChanged, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(1000);
        Snapshot request;
        request.type = Snapshot::Program;
        request.size = QSize(280, 156);
        engine->snapshots({request});
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QImage image;
    if (!snapshotImage.isNull()) {
        // The engine hands the program picture upright.
        image = ImageOps::smoothScaled(snapshotImage, 140, 78);
        snapshotImage = QImage();
    }
    const QPixmap icon = MovieItem::makeIcon(image, 140, 78, 4);
    QJsonObject application = project->jsonObject().value(QStringLiteral("APPLICATION")).toObject();
    application.insert(QStringLiteral("SNAPSHOT"), MediaManager::jsonValFromPixmap(icon));
    project->write(QStringLiteral("APPLICATION"), application);
    writeDocumentParts();

    const QFileInfo info(path);
    if (!QDir(info.absolutePath()).exists() && !QDir().mkpath(info.absolutePath())) {
        reportSaveFailure(path, tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(info.absolutePath())));
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) shows in write()'s count; a commit after
    // a short buffered flush can still report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reportSaveFailure(path, file.errorString());
        return false;
    }
    const QByteArray text = QJsonDocument(project->jsonObject()).toJson(QJsonDocument::Indented);
    qint64 written = 0;
    while (written < text.size()) {
        const qint64 n = file.write(text.constData() + written, text.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != text.size())
        file.cancelWriting();
    if (written != text.size() || !file.commit()) {
        // A full disk or a failed write: the old file is left as it was.
        reportSaveFailure(path, file.errorString());
        return false;
    }

    project->setProjectFile(path);
    savedDocument = withoutThumbnail(project->jsonObject());
    savedPath = path;
    setWindowTitle(tr("%1 - %2").arg(Identity::product(), info.baseName()));
    setCurrentProjectFile(path);
    QSettings settings;
    settings.setValue(QStringLiteral("lastProject"), path);
    settings.sync();
    return true;
}
