#pragma once
// The new-version dialog: the offered version, its release notes and the choices Skip This
// Version, Remind Me Later and Install Update (accepts).
//
// Created by the updater without a parent and run modally. Thread: the user-interface thread.

#include "libupdater/feed/Appcast.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

class UpdateAlert : public QDialog {
    Q_OBJECT
public:
    explicit UpdateAlert(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setDefaultLanguage(const QString& language);
    void setAppcast(const Appcast& appcast);
    void setApplicationIcon(const QPixmap* icon);
    bool skipVersion() const { return m_skipVersion; }
    // Receives the release-notes address of the dialog's language; the notes are not fetched.
    void downloadReleaseNotes(const QString& url);

private slots:
    void toggleSkipVersion();
    // Shows a downloaded release-notes file (UTF-8 rich text) for code 0.
    void downloadFinished(int errorCode, QString pathToFile);

private:
    QLabel* m_iconLabel = nullptr;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QTextBrowser* m_releaseNotes = nullptr;
    QString m_language = QStringLiteral("en");
    Appcast m_appcast;
    bool m_skipVersion = false;
};
