/*
 * Takes a project path through existence check, display, format check and hand-over to
 * ProjectManager, and stops at the first step that fails. The video format is read into preset,
 * which projectLoad then receives, so readFormat has to run first. While the project loads, the
 * manager's signals reach the two progress slots, which set the bar's range, add up the steps and
 * repaint the sheet.
 */
#include "app/shell/ProjectLoadingDialog.h"

#include "app/control/Model.h"
#include "app/project/ProjectManager.h"
#include "app/shell/PaintNow.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>

namespace {
// Shares progressStep's switch with the LayoutType values, so it must differ from the ones handled
// there.
enum { TransitionStep = 100 };

// Both bounds are included: 240 and 7680 pass, 1081 fails as odd, and 0, which toInt gives for
// unreadable text, is below the range.
bool evenWithin(int value)
{
    return value >= 240 && value <= 7680 && value % 2 == 0;
}
} // namespace

ProjectLoadingDialog::ProjectLoadingDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    ui.setupUi(this);
    // A sheet on the window systems that have them; an ordinary modal dialog on X11.
    setWindowFlags(Qt::Sheet);
    // A starting value only: readFormat overwrites it once the document has both a resolution and
    // a rate.
    preset.videoOutput()->frameRate = 30.0;
}

ProjectLoadingDialog::~ProjectLoadingDialog() = default;

// video is written before the range test, so after Unsupported it holds the refused values; use it
// only after Valid.
ProjectLoadingDialog::Format ProjectLoadingDialog::readFormat(const QJsonObject& document, ProjectModel::VideoOutput& video)
{
    if (document.isEmpty())
        return Format::NotAProject;
    const QJsonObject application = document.value(QStringLiteral("APPLICATION")).toObject();
    if (application.value(QStringLiteral("APPNAME")).toString() != QCoreApplication::applicationName())
        return Format::NotAProject;
    const QString resolution = application.value(QStringLiteral("RESOLUTION")).toString();
    const QString rate = application.value(QStringLiteral("FRAMERATE")).toString();
    const bool interlaced = application.value(QStringLiteral("INTERLACED")).toBool(false);
    // toString gives an empty string for a JSON value of another type, so a FRAMERATE stored as
    // the number 25 is refused here, while the text "25" goes on.
    if (resolution.isEmpty() || rate.isEmpty())
        return Format::NotAProject;
    // "1920 x 1080" gives two parts, which are trimmed; "1920X1080" gives one because the
    // separator is case-sensitive, and the size in video then stays as it was.
    const QStringList parts = resolution.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() == 2) {
        video.width = parts.at(0).trimmed().toInt();
        video.height = parts.at(1).trimmed().toInt();
    }
    // Text that is no number gives 0.0, which the range test refuses; that test is a negated
    // condition, so NaN fails it too.
    video.frameRate = rate.trimmed().toDouble();
    video.interlaced = interlaced;
    // A canvas the engine cannot make (no pixels, huge textures) or a rate it cannot divide by.
    if (!evenWithin(video.width) || !evenWithin(video.height) || !(video.frameRate > 0.0 && video.frameRate <= 120.0))
        return Format::Unsupported;
    return Format::Valid;
}

void ProjectLoadingDialog::openProject(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    ui.titleLabel->setText(tr("Opening document %1").arg(info.baseName()));
    setModal(true);
    show();
    // Gives the new sheet a chance to paint before the blocking read and load.
    QCoreApplication::processEvents();

    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    // Connected before projectLoad, so that progress emitted from its very start is seen.
    connect(project, &ProjectManager::progressRangeChanged, this, &ProjectLoadingDialog::progressRange);
    connect(project, &ProjectManager::progressStepChanged, this, &ProjectLoadingDialog::progressStep);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Malformed JSON ends up as an empty object, which readFormat reports as NotAProject.
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    if (readFormat(document, *preset.videoOutput()) != Format::Valid)
        return;
    // The graphics device is the machine's, not the file's: it stays as the engine found it.
    *preset.deviceInfo() = *project->projectPreset()->deviceInfo();
    // Every refusal has returned by now; this is the first call that hands the manager anything
    // from the file.
    project->setJsonObject(document);
    project->projectLoad(path, preset, false);
}

void ProjectLoadingDialog::progressRange(int minimum, int maximum)
{
    // total runs on from step to step, so each new range has to restart it.
    total = 0;
    ui.progressBar->setRange(minimum, maximum);
}

// step is an increment, not a position: steps of 1, 1 and 3 put the bar at 1, 2 and 5.
void ProjectLoadingDialog::progressStep(int type, int step)
{
    switch (type) {
    case LayoutType::Cam:
        ui.progressLabel->setText(tr("Loading Device..."));
        break;
    case LayoutType::Clip:
        ui.progressLabel->setText(tr("Loading Clip..."));
        break;
    case LayoutType::Still:
        ui.progressLabel->setText(tr("Loading Still..."));
        break;
    case LayoutType::Me:
        ui.progressLabel->setText(tr("Loading M/E ..."));
        break;
    case LayoutType::Audio:
        ui.progressLabel->setText(tr("Loading Audio..."));
        break;
    case TransitionStep:
        ui.progressLabel->setText(tr("Loading Transition..."));
        break;
    // Other types keep the last label text but still move the bar.
    default:
        break;
    }
    total += step;
    ui.progressBar->setValue(total);
    // Mid-load: painted, the event loop left alone (it would run what is queued into the
    // project's half-loaded slots and panels).
    paintNow(this);
}
