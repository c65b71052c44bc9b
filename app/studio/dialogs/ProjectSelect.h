#pragma once
// The standalone studio's start dialog: the scene files of the four content folders (titles,
// transitions, picture-in-picture layouts, virtual studios) as thumbnail lists, one per kind.
// "+" makes a new scene of the chosen kind, "-" and the lists' menu delete a file, Open or a
// double-click opens the chosen file in the studio, and the size box changes the canvas.
// Transition entries play their preview while the pointer is over them.
//
// Thread: the user-interface thread. Owned by the studio window; the lists live as long as it.

#include "app/project/ContentsSettings.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QUrl>

class ComboBox;
class ISystemManager;
class ListWidget;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace Ui {
struct ProjectSelect {
    ListWidget* projectType = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ListWidget* titleList = nullptr;
    ListWidget* transitionList = nullptr;
    ListWidget* pipList = nullptr;
    ListWidget* virtualStudioList = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* deleteBtn = nullptr;
    ComboBox* canvasSizeCombo = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};
} // namespace Ui

class ProjectSelect : public QDialog {
    Q_OBJECT
public:
    ProjectSelect(QWidget* parent, ISystemManager* host, const ContentsSettings& folders);
    ~ProjectSelect() override;

    // Makes missing content folders and loads every list.
    void initilaize();
    void loadItems(int kind, const QString& folder);
    // Loads or refreshes one scene file's entry: at the end of its kind's list, current.
    void loadItem(int kind, const QString& path);
    bool isDrawPosition() const { return false; }
    bool eventFilter(QObject* object, QEvent* event) override;

    // The list of a kind (0 title, 1 transition, 2 picture-in-picture, 3 virtual studio).
    QListWidget* list(int kind) const;
    QListWidget* kindList() const;
    QPushButton* addButton() const;
    QPushButton* removeButton() const;
    Ui::ProjectSelect* form() const { return m_ui; }
    // The file Open or a double-click chose in the last run; empty otherwise.
    QString chosenPath() const { return m_chosen; }

public slots:
    void updateProject();
    void canvasChange(QString size);
    void slotItemEntered(QListWidgetItem* item);
    void showContextMenu(const QPoint& point);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void deleteEntry(QListWidget* list, QListWidgetItem* item);

    Ui::ProjectSelect* m_ui;
    ISystemManager* m_host;
    ContentsSettings m_folders;
    QSize m_iconSize{96, 54};
    QString m_chosen;
};
