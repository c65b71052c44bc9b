/*
 * Follows one update from its transfer to its unpacked copy. Progress reports drive the bar and
 * texts until a result code arrives; code 0 leads, after a pause, to unpacking on the thread pool,
 * and the watcher's finished signal brings control back to the user-interface thread, where the
 * dialog accepts itself or shows a failure. Two flags steer this: installing blocks closing and
 * late progress, and m_failed keeps a failure on screen until the user dismisses it.
 */
#include "libupdater/dialogs/DownloadStatus.h"

#include "libupdater/dialogs/DialogTexts.h"
#include "libupdater/install/InstallLayout.h"
#include "app/system/Zip.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <climits>

// Divides by 1024 until the value is below 1024 or the units run out: 1536 gives "1.5 KB", and
// sizes past 1024 TB stay in TB.
QString formatByteSize(qint64 size)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    QString unit = QStringLiteral("bytes");
    double value = double(size);
    for (const char* next : units) {
        if (value < 1024)
            break;
        unit = QLatin1String(next);
        value /= 1024;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(unit);
}

DownloadStatus::DownloadStatus(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DownloadStatus"));
    resize(520, 108);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, -1, 13, -1);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setFixedSize(64, 64);
    left->addWidget(m_iconLabel);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    right->addWidget(m_statusText);
    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMinimumWidth(258);
    m_progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    right->addWidget(m_progressBar);
    auto* row = new QHBoxLayout;
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setMinimumWidth(260);
    m_progressText->setText(DialogTexts::bold(tr("Downloaded 0.0 MB of 0.0 MB")));
    row->addWidget(m_progressText);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButton = new QPushButton(this);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setMinimumSize(90, 32);
    m_pushButton->setAutoDefault(false);
    row->addWidget(m_pushButton);
    right->addLayout(row);
    layout->addLayout(right);
    setWindowTitle(tr("Software Update"));

    m_statusText->setText(DialogTexts::bold(tr("Downloading update")));
    m_pushButton->setText(tr("Cancel"));
    connect(m_pushButton, &QPushButton::clicked, this, &DownloadStatus::buttonPressed);
    m_progressBar->setRange(0, 0);
    m_progressBar->setValue(0);
    // The speed is averaged from this moment, so any delay between making the dialog and starting
    // the transfer lowers it.
    downloadTime.start();
}

void DownloadStatus::setApplicationIcon(const QPixmap* icon)
{
    DialogTexts::showIcon(m_iconLabel, icon);
}

void DownloadStatus::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (installing || m_failed)
        return;
    // At least 1 ms, so a report within the first millisecond does not divide by zero. The rate is
    // the average since the start: 3145728 bytes in 2000 ms are 1572864 bytes a second, shown as
    // 1.5 MB/s.
    const qint64 elapsed = qMax<qint64>(1, downloadTime.elapsed());
    double speed = double(bytesReceived) * 1000.0 / double(elapsed);
    QString unit;
    if (speed < 1024) {
        unit = tr("bytes/sec");
    } else if (speed < 1048576) {
        unit = tr("KB/s");
        speed /= 1024;
    } else {
        unit = tr("MB/s");
        speed /= 1048576;
    }
    const QString speedText = QStringLiteral("%1 %2").arg(speed, 3, 'f', 1).arg(unit);
    if (bytesTotal <= 0) {
        // Size not known (yet): a busy bar and no percent.
        m_progressBar->setRange(0, 0);
        m_progressText->setText(tr("Downloaded %1 (%2)").arg(formatByteSize(bytesReceived), speedText));
        m_statusText->setText(tr("Downloading update..."));
        return;
    }
    // Counts beyond an int are shown in KiB (or coarser) steps.
    int shift = 0;
    // A total of 3221225472 bytes is above INT_MAX, so shift becomes 10 and the range 3145728; the
    // value is shifted alike to keep the ratio.
    while ((bytesTotal >> shift) > INT_MAX)
        shift += 10;
    m_progressBar->setRange(0, int(bytesTotal >> shift));
    m_progressBar->setValue(int(qBound<qint64>(0, bytesReceived, bytesTotal) >> shift));
    m_progressText->setText(tr("Downloaded %1 of %2 (%3)")
                                .arg(formatByteSize(bytesReceived), formatByteSize(bytesTotal), speedText));
    const int percent = int(double(bytesReceived) / double(bytesTotal) * 100.0);
    m_statusText->setText(tr("Downloading update... %1 %").arg(percent));
}

void DownloadStatus::downloadFinished(int errorCode, QString pathToFile)
{
    if (installing || m_failed)
        return;
    if (errorCode != 0) {
        showFailure(errorCode);
        return;
    }
    // Set before the pause, so that neither the button nor closing the window can end the dialog
    // between the verified download and its unpacking.
    installing = 1;
    // Unpacking starts after a short pause, with the dialog still answering.
    QTimer::singleShot(installPauseMs, this, [this, pathToFile] { installUpdate(pathToFile); });
}

// Clearing installing lets OK and the window's close button work again, while m_failed turns away
// later progress and results that would overwrite the message. The range 0 to 1 with value 1
// replaces a busy bar with a full, still one.
void DownloadStatus::showFailure(int errorCode)
{
    m_failed = true;
    installing = 0;
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(1);
    m_progressText->hide();
    QString text;
    if (errorCode == 2)
        text = tr("Could Not Read Downloaded Update");
    else if (errorCode == 1)
        text = tr("Could Not Verify Update Signature");
    else
        text = tr("Error Downloading Update");
    m_statusText->setText(DialogTexts::bold(text));
    m_pushButton->setText(tr("OK"));
}

bool DownloadStatus::installUpdate(const QString& path)
{
    installing = 1;
    const QString folder = QFileInfo(path).absolutePath();
    m_unpacked = folder + QLatin1Char('/') + InstallLayout::baseName(path);
    // A package holds the new program's folder and nothing beside it.
    if (!InstallLayout::packageHoldsOnly(path, InstallLayout::baseName(path)) ||
        (QFileInfo(m_unpacked).exists() && !QDir(m_unpacked).removeRecursively())) {
        showFailure(2);
        return true;
    }
    m_watcher = new QFutureWatcher<bool>(this);
    connect(m_watcher, &QFutureWatcher<bool>::finished, this, &DownloadStatus::unpackFinished);
    // The task captures copies of the two strings and not the dialog, so the pool thread touches
    // no widget.
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, folder] {
        return Zip::unCompress(path, folder);
    }));
    return true;
}

// Runs once the watched task has finished, so result() does not block. A successful unpacking is
// not enough: the program must also be in place as an executable file, or the copy is deleted and
// code 2 shown.
void DownloadStatus::unpackFinished()
{
    const bool unpacked = m_watcher && m_watcher->result();
    const QString program = InstallLayout::programIn(m_unpacked, InstallLayout::executableName());
    if (unpacked && QFileInfo(program).isFile() && QFileInfo(program).isExecutable()) {
        accept();
        return;
    }
    // A half-unpacked copy must never be started.
    QDir(m_unpacked).removeRecursively();
    showFailure(2);
}

void DownloadStatus::buttonPressed()
{
    if (installing)
        return;
    reject();
}

// Escape and the window's close button arrive here too, so the guard in buttonPressed alone would
// not keep the dialog open. accept() has no such guard, which lets a finished unpacking close the
// dialog while installing is still 1.
void DownloadStatus::reject()
{
    if (installing)
        return;
    QDialog::reject();
}
