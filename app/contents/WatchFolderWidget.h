#pragma once
// The "Watch Folder" page of the preferences: the list of watch folders (one WatchItem a row),
// kept in the watch-folder file "default.json" of the Watchfolders settings folder:
// {"WATCHFOLDER": [{"enable", "layoutIndex", "layoutType", "location"}, ...]} in list order.
// Built with the preferences dialog, it loads the file at once, so the stored folders are
// watched from then on. apply() writes the file (whole or not at all: a failed write keeps the
// old file); cancel() rebuilds the rows from it.
//
// Thread: the user-interface thread.

#include "app/project/ContentsSettings.h"

#include <QWidget>

class QListWidgetItem;
class QPushButton;
class SimpleListWidget;
class WatchItem;

class WatchFolderWidget : public QWidget {
    Q_OBJECT
public:
    explicit WatchFolderWidget(QWidget* parent = nullptr);
    ~WatchFolderWidget() override;

    void load();
    // False (logged "Couldn't open save file.") when the file could not be written.
    bool write();
    void apply();
    void cancel();
    QString filePath() const;
    SimpleListWidget* listWidget() const { return m_list; }
    WatchItem* row(int index) const;

public slots:
    void createItem();
    void removeItem(QListWidgetItem* item);

private:
    WatchItem* appendRow();

    SimpleListWidget* m_list;
    QPushButton* m_create;
    ContentsSettings contents;
    QString fileName;
};
