#pragma once
// The update checker: fetches the feed address and offers a newer version. Until the updater
// library is built, updateCheck() only refuses to run without a feed address (and nothing
// else). isUpdateMode() tells whether this run is the second stage of an update; no update
// stage exists yet, so it is always false.
//
// Owned by the main window (Qt parent). Thread: the user-interface thread.

#include <QObject>
#include <QPixmap>
#include <QString>

class Updater : public QObject {
    Q_OBJECT
public:
    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    static bool isUpdateMode(int argc, char** argv);

    // Fetches the feed; nothing while a check runs or while no feed address is set.
    void updateCheck(bool quiet);
    // True while a check is running.
    bool isChecking() const { return m_checking; }

    // Set by the main window: the application icon (owned; a held one is deleted when replaced
    // through setAppIcon) and the feed address.
    QPixmap* appIcon = nullptr;
    QString feedAddress;
    void setAppIcon(QPixmap* icon);

private:
    bool m_checking = false;
};
