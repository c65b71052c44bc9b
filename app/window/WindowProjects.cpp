// The main window's project commands (new, open, recent, save as), the output settings, the
// media tabs, the 33 ms tick, snapshots and the running-time labels.
#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/config/OutputDelaySetup.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/OutputFaultText.h"
#include "app/outputs/OutputSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/shell/ProjectDialog.h"
#include "app/project/ProjectFile.h"
#include "app/project/ProjectManager.h"
#include "app/common/Identity.h"
#include "app/window/RefusedFilesList.h"
#include "app/window/StatusLine.h"
#include "app/shell/ProjectLoadingDialog.h"
#include "app/shell/Restart.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/outputs/RecordingSources.h"
#include "libupdater/check/Updater.h"
#include "app/window/WindowManager.h"

#include <QAction>
#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSettings>
#include <QSizeGrip>
#include <QStatusBar>

#include <algorithm>
#include <limits>

void WindowManager::updateCheck()
{
    m_updater->updateCheck(false);
}

bool WindowManager::newProject()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project || !maybeSaveBeforeReplacing() || !project->projectDialog())
        return false;
    return project->projectDialog()->exec() != 0;
}

void WindowManager::openProject()
{
    openProject(QString());
}

void WindowManager::openProject(QString path)
{
    QSettings settings;
    if (path.isEmpty()) {
        ProjectManager* project = ProjectManager::instance();
        const QString start = settings.value(QStringLiteral("lastProjectDir"), project ? project->contentsSettings()->homePath : QString()).toString();
        path = QFileDialog::getOpenFileName(nullptr, QString(), start, QStringLiteral("project (*.%1)").arg(Identity::projectSuffix()));
        if (path.isEmpty())
            return;
    }
    settings.setValue(QStringLiteral("lastProjectDir"), QFileInfo(path).absolutePath());
    QJsonObject document;
    QString reason;
    if (!ProjectFile::read(path, document, &reason)) {
        qWarning().noquote() << QStringLiteral("Cannot open project %1: %2").arg(path, reason);
        auto* box = new QMessageBox(QMessageBox::Warning, Identity::product(), ProjectFile::openFailureText(path, reason),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("projectOpenFailedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
        return;
    }
    ProjectModel::VideoOutput format;
    if (ProjectLoadingDialog::readFormat(document, format) == ProjectLoadingDialog::Format::Unsupported) {
        qWarning().noquote() << QStringLiteral("Cannot open project %1: %2 x %3 at %4 frames per second")
                                    .arg(path).arg(format.width).arg(format.height).arg(format.frameRate);
        QMessageBox::warning(nullptr, tr("error"), tr("Cannot open to project"), QMessageBox::Ok);
        return;
    }
    if (!maybeSaveBeforeReplacing())
        return;
    ProjectLoadingDialog loading(this);
    loading.openProject(path);
}

void WindowManager::openRecentFile()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        openProject(action->data().toString());
}

void WindowManager::openRecentClear()
{
    QSettings settings;
    settings.setValue(QStringLiteral("recentProjectFiles"), QStringList());
    settings.sync();
    updateRecentFiles();
}

bool WindowManager::saveProjectAs()
{
    QSettings settings;
    ProjectManager* project = ProjectManager::instance();
    const QString start = settings.value(QStringLiteral("lastProjectDir"), project ? project->contentsSettings()->homePath : QString()).toString();
    const QString suffix = Identity::projectSuffix();
    QFileDialog dialog(nullptr, tr("Save File"), start, QStringLiteral("project (*.%1)").arg(suffix));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without the suffix gets it (and the dialog asks before replacing that file).
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return false;
    // A name with a suffix of its own ("show.v2") gets the project suffix too: only files with
    // it are listed, opened and offered again.
    if (QFileInfo(path).suffix() != suffix) {
        path += QLatin1Char('.') + suffix;
        if (QFileInfo::exists(path) &&
            QMessageBox::question(this, Identity::product(), tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    const bool saved = saveProject(path);
    settings.setValue(QStringLiteral("lastProjectDir"), QFileInfo(path).absolutePath());
    return saved;
}

void WindowManager::outputSettings()
{
    QObject* from = sender();
    QDialog* dialog = nullptr;
    if (from == ui->streamingConfig || from == streamingSettingsAct)
        dialog = streamingSetup;
    else if (from == ui->recordingConfig || from == recordingSettingsAct)
        dialog = recordingSetup;
    else if ((from == ui->isoConfig || from == isoCorderSettingsAct) && isoCorderSetup) {
        isoCorderSetup->setSources(RecordingSources::cameraSources(MediaManager::instance()));
        dialog = isoCorderSetup;
    }
    else if (from == ui->playoutConfig || from == playoutSettingsAct)
        dialog = m_outputSetup;
    else if (from == ui->grabConfig || from == grabSettingsAct)
        dialog = imageSetup;
    else if (from == outputDelaySettingsAct)
        dialog = outputDelaySetup;
    if (dialog)
        dialog->exec();
}

void WindowManager::mediaTabChange(int index)
{
    QObject* from = sender();
    if (index < 0 || (from != ui->media1Tab && from != ui->media2Tab))
        return;
    auto* tabs = static_cast<QTabWidget*>(from);
    const int command = tabs == ui->media1Tab ? CommandType::MediaBrowser1 : CommandType::MediaBrowser2;
    currentTabWidget = tabs;
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    // The value carries the untranslated slot name of the chosen page.
    const QString title = tabs->tabText(index);
    const QString name = ModelManager::DisplayLayoutName(ModelManager::layoutTypeFromStringTranslation(title),
                                                         ModelManager::layoutIndexFromString(title), true, true);
    Model record(command, LayoutType::System, 0, ValueType::String, name);
    model->commandChange(record, false);
}

void WindowManager::mediaTabChange(QString name)
{
    if (name.isEmpty())
        return;
    auto* value = qobject_cast<Variant*>(sender());
    if (!value || value->layoutType != LayoutType::System || value->layoutIndex != 0)
        return;
    QTabWidget* tabs = value->commandType == CommandType::MediaBrowser1   ? ui->media1Tab
                       : value->commandType == CommandType::MediaBrowser2 ? ui->media2Tab
                                                                          : nullptr;
    const QString title = ModelManager::DisplayLayoutNameTr(ModelManager::layoutTypeFromString(name),
                                                            ModelManager::layoutIndexFromString(name), true, true);
    if (!tabs)
        return;
    currentTabWidget = tabs;
    // Selected without signals: the value is not sent back.
    const QSignalBlocker block(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) {
            tabs->setCurrentIndex(i);
            return;
        }
}

void WindowManager::updateTimer()
{
    recordingWatch.updateStopWatch();
    streamingWatch.updateStopWatch();
    isoCorderWatch.updateStopWatch();
    for (AudioMixerWidget* strip : qAsConst(audioMixers))
        strip->renderVolumeMeter();
}

void WindowManager::restartApp()
{
    // The close question first; the new instance starts once this one has ended (Restart).
    ProjectManager* project = ProjectManager::instance();
    Restart::request(project ? project->projectFile() : QString());
    close();
}

void WindowManager::grabChange(Snapshot request, QImage image)
{
    // A snapshot without a preset is the project's preview picture, taken by the save.
    if (request.presetName.isEmpty()) {
        snapshotImage = image;
        return;
    }
    // The engine hands the picture upright; the file's extension names its format.
    const QString path = ImageSetup::localPath(request);
    if (path.isEmpty() || !image.save(path))
        reportSnapshotFailure(path.isEmpty() ? request.presetName : path);
}

void WindowManager::reportSnapshotFailure(const QString& path)
{
    const QString text = tr("The snapshot could not be saved: %1").arg(QDir::toNativeSeparators(path));
    qCritical().noquote() << text;
    statusBar()->showMessage(text, 15000);
}

void WindowManager::reportFileRefused(const QString& path, const QString& reason, FileAttempt attempt, FilePick pick)
{
    const QString name = QDir::toNativeSeparators(path);
    const QString text = reason.isEmpty() ? tr("Cannot open %1.").arg(name) : tr("Cannot open %1: %2.").arg(name, reason);
    // A file read from a kept list is told once, when it is first refused, not again each time
    // a browser reads that list; one the operator brings in is told each time it is tried.
    if (attempt == FileAttempt::Reading && toldRefusals.contains(text)) {
        qDebug().noquote() << text;
        return;
    }
    toldRefusals.insert(text);
    qCritical().noquote() << text;
    // The files of one pick are named together, the whole list, however long each took to be
    // read; others refused in one go (a list read) are when they come within a moment of each
    // other. A pick whose refusals come while another's notice has stood for less than its
    // reading time joins that notice, each file once, instead of taking it away unread. The
    // same file again is the same notice, told anew.
    constexpr int kTogetherMs = 3000;
    constexpr int kShownMs = 30000;
    constexpr int kPicksKept = 8;
    if (pick == NoPick) {
        if (refusedBurst == NoPick || !refusedBurstClock.isValid() || refusedBurstClock.elapsed() > kTogetherMs)
            refusedBurst = newFilePick();
        refusedBurstClock.start();
        pick = refusedBurst;
    }
    // Picks of two browsers may be read side by side: each keeps its own list.
    QStringList& ofPick = pickRefusals[pick];
    if (!ofPick.contains(text))
        ofPick << text;
    const bool up = !refusedLine.isEmpty() && statusBar()->currentMessage() == refusedLine;
    if (up && (noticePicks.contains(pick) || refusedClock.elapsed() < kRefusalReadMs)) {
        noticePicks.insert(pick);
        for (const QString& line : qAsConst(ofPick))
            if (!refusedFiles.contains(line))
                refusedFiles << line;
    } else {
        noticePicks = {pick};
        refusedFiles = ofPick;
    }
    while (pickRefusals.size() > kPicksKept)
        pickRefusals.erase(pickRefusals.begin());
    refusedClock.start();
    if (refusedFiles.size() == 1) {
        if (refusedList)
            refusedList->hide();
        // Cleared first: the same text shown again is told again.
        statusBar()->clearMessage();
        refusedLine = refusedFiles.first();
        statusBar()->showMessage(refusedLine, kShownMs);
        return;
    }
    if (!refusedList)
        refusedList = new RefusedFilesList(this);
    refusedLine = tr("Cannot open %1 files; they are listed above.").arg(refusedFiles.size());
    refusedList->showLines(refusedFiles, statusBar(), refusedLine, kShownMs);
}

void WindowManager::streamingStart()
{
    streamingWatch.start(false, true);
    ui->streamingTime->setText(streamingWatch.toTimeString());
    ui->streamingTime->show();
}

void WindowManager::streamingStop()
{
    streamingWatch.stop();
    ui->streamingTime->hide();
}

void WindowManager::recordingStart(qint64 sinceMs)
{
    recordingWatch.start(false, true, sinceMs);
    ui->recordingTime->setText(recordingWatch.toTimeString());
    ui->recordingTime->show();
}

void WindowManager::recordingStop()
{
    recordingWatch.stop();
    ui->recordingTime->hide();
}

void WindowManager::outputStarted(bool stream, const QStringList& notStarted, qint64 sinceMs)
{
    outputNotes[stream] = notStarted;
    clearOutputMessage(stream);
    if (stream)
        streamingStart();
    else
        recordingStart(sinceMs);
    if (!notStarted.isEmpty())
        showOutputMessage(stream, notStarted);
    showOutputState(stream);
}

void WindowManager::outputConnecting(bool stream, const QStringList& entries)
{
    outputConnectingEntries[stream] = entries;
    showOutputState(stream);
}

void WindowManager::outputStartFaults(bool stream, const QStringList& faults)
{
    outputNotes[stream] = faults;
    showOutputState(stream);
}

void WindowManager::outputNotStarted(bool stream, const QString& text)
{
    outputNotes[stream] = QStringList{text};
    outputConnectingEntries[stream].clear();
    clearOutputMessage(stream);
    if (stream)
        streamingStop();
    else
        recordingStop();
    showOutputState(stream);
}

void WindowManager::outputStopped(bool stream, OutputEnd end)
{
    if (end == OutputEnd::ByOperator)
        outputNotes[stream].clear();
    outputConnectingEntries[stream].clear();
    if (stream)
        streamingStop();
    else
        recordingStop();
    showOutputState(stream);
}

void WindowManager::reportOutputFault(bool stream, const QString& text)
{
    qCritical().noquote() << text;
    outputNotes[stream] << text;
    // the line names every entry of the run that failed, the earlier ones first, not this one alone
    showOutputMessage(stream, outputNotes[stream]);
    showOutputState(stream);
}

void WindowManager::outputClosed(bool stream, const QString& text)
{
    qInfo().noquote() << text;
    const bool running = !(stream ? ui->streamingTime : ui->recordingTime)->isHidden();
    if (running) {
        // a run started since: its own texts stay on the tip
        statusBar()->showMessage(text);
        return;
    }
    outputNotes[stream] << text;
    showOutputMessage(stream, outputNotes[stream]);
    showOutputState(stream);
}

void WindowManager::showOutputState(bool stream)
{
    const bool running = !(stream ? ui->streamingTime : ui->recordingTime)->isHidden();
    QStringList lines = outputNotes[stream];
    for (const QString& entry : outputConnectingEntries[stream])
        lines << OutputFaultText::opening(stream, entry);
    QString tip = lines.join(QLatin1Char('\n'));
    if (tip.isEmpty() && running)
        tip = stream ? tr("Streaming: every entry runs.") : tr("Recording: every entry records.");
    else if (tip.isEmpty())
        tip = stream ? tr("Streaming is off.") : tr("Recording is off.");
    (stream ? ui->streaming : ui->recording)->setToolTip(tip);
}

void WindowManager::showOutputMessage(bool stream, const QStringList& sentences)
{
    outputSentences[stream] = sentences;
    outputMessage[stream] = StatusLine::fitted(sentences, QFontMetrics(statusBar()->font()), statusMessageWidth());
    statusBar()->showMessage(outputMessage[stream]);
}

void WindowManager::clearOutputMessage(bool stream)
{
    if (!outputMessage[stream].isEmpty() && statusBar()->currentMessage() == outputMessage[stream])
        statusBar()->clearMessage();
    outputMessage[stream].clear();
    outputSentences[stream].clear();
}

int WindowManager::statusMessageWidth()
{
    // as the status bar places its message: 6 pixels in, up to 12 before its end or the size
    // grip; a bar not shown yet has no width of its own (the resize that shows it fits again)
    QStatusBar* bar = statusBar();
    if (!bar->isVisible())
        return std::numeric_limits<int>::max();
    const auto* grip = bar->findChild<QSizeGrip*>();
    const int right = grip && grip->isVisible() ? grip->x() : bar->width() - 12;
    return std::max(0, right - 6);
}

void WindowManager::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    for (const bool stream : {false, true})
        if (!outputMessage[stream].isEmpty() && statusBar()->currentMessage() == outputMessage[stream])
            showOutputMessage(stream, outputSentences[stream]);
}

void WindowManager::isoCorderStart()
{
    isoCorderWatch.start(false, true);
    ui->isoCorderTime->setText(isoCorderWatch.toTimeString());
    ui->isoCorderTime->show();
}

void WindowManager::isoCorderStop()
{
    isoCorderWatch.stop();
    ui->isoCorderTime->hide();
}
