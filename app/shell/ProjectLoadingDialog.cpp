#include "app/shell/ProjectLoadingDialog.h"

#include "app/project/ProjectManager.h"
#include "app/project/SizeDefinition.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProgressBar>
#include <QVBoxLayout>

ProjectLoadingDialog::ProjectLoadingDialog(QWidget* parent) : QDialog(parent), m_progress(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    m_progress->setTextVisible(false);
}

ProjectLoadingDialog::~ProjectLoadingDialog() = default;

bool ProjectLoadingDialog::openProject(const QString& path)
{
    ProjectManager* project = ProjectManager::instance();
    QFile file(path);
    if (!project || !file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject application = top.value(QStringLiteral("APPLICATION")).toObject();
    if (top.isEmpty() || application.isEmpty() ||
        application.value(QStringLiteral("APPNAME")).toString() != QCoreApplication::applicationName())
        return false;
    ProjectPreset preset = *project->projectPreset();
    ProjectModel::VideoOutput* video = preset.videoOutput();
    const QSize size = SizeDefinition::parseResolution(application.value(QStringLiteral("RESOLUTION")).toString());
    if (size.width() > 0 && size.height() > 0) {
        video->width = size.width();
        video->height = size.height();
    }
    const double rate = application.value(QStringLiteral("FRAMERATE")).toString().toDouble();
    if (rate > 0)
        video->frameRate = rate;
    video->interlaced = application.value(QStringLiteral("INTERLACED")).toBool(false);
    video->definition = application.value(QStringLiteral("DEFINE")).toString();

    connect(project, &ProjectManager::progressRangeChanged, m_progress, &QProgressBar::setRange);
    show();
    QCoreApplication::processEvents();
    project->setJsonObject(top);
    project->projectLoad(path, preset, false);
    disconnect(project, nullptr, m_progress, nullptr);
    hide();
    return true;
}
