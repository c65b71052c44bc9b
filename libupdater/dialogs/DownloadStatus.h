#pragma once
// The progress dialog of an update: the package download (size, speed, percent), then the
// unpacking of the verified package beside it. It accepts itself once the unpacked copy is
// complete (its program file in place) and rejects on any failure, shown with an OK button.
// While the package is unpacked its button does nothing.
//
// Created by the updater without a parent and run modally. Thread: the user-interface thread;
// the unpacking runs on Qt's global thread pool.

#include <QDialog>
#include <QElapsedTimer>
#include <QFutureWatcher>

class ProgressBar;
class QLabel;
class QPushButton;

// "1023.0 bytes", "1.5 KB", ... up to TB.
QString formatByteSize(qint64 size);

class DownloadStatus : public QDialog {
    Q_OBJECT
public:
    explicit DownloadStatus(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setApplicationIcon(const QPixmap* icon);
    // Starts unpacking the package at path beside it; true once started.
    bool installUpdate(const QString& path);
    // Milliseconds between a verified download and the start of its unpacking.
    static constexpr int installPauseMs = 2000;

public slots:
    void downloadFinished(int errorCode, QString pathToFile);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

    // Ignored while the package is unpacked: the dialog ends with the unpacking.
    void reject() override;

private slots:
    void buttonPressed();

private:
    void unpackFinished();
    void showFailure(int errorCode);

    QLabel* m_iconLabel = nullptr;
    QLabel* m_statusText = nullptr;
    ProgressBar* m_progressBar = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_pushButton = nullptr;
    int installing = 0;
    bool m_failed = false;
    QString m_unpacked;
    QFutureWatcher<bool>* m_watcher = nullptr;
    QElapsedTimer downloadTime;
};
