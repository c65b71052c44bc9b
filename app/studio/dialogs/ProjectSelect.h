#pragma once
// The standalone studio's start dialog: the four scene kinds (title, transition,
// picture-in-picture, virtual studio) and "+", which makes a new scene of the chosen kind
// through the window's new-scene commands and closes the dialog.
//
// The lists of stored scenes with their previews, opening and deleting them come with the start
// dialog proper; loadItem only remembers what was saved.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QDialog>
#include <QStringList>

class ISystemManager;
class QListWidget;
class QPushButton;

class ProjectSelect : public QDialog {
    Q_OBJECT
public:
    ProjectSelect(QWidget* parent, ISystemManager* host);

    // A scene of that kind was saved at path.
    void loadItem(int sceneType, const QString& path);
    QStringList savedItems() const { return m_saved; }
    QListWidget* kindList() const { return m_kinds; }
    QPushButton* addButton() const { return m_add; }

private:
    void addScene();

    ISystemManager* m_host;
    QListWidget* m_kinds;
    QPushButton* m_add;
    QStringList m_saved;
};
