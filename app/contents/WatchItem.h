#pragma once
// One row of the watch-folder page: a folder on disk, the clip, still or audio browser of one
// input slot that its new files go to, and an on/off toggle. The row keeps a listing of the
// folder; on each change notification it lists the folder again and hands the regular files
// of a known kind that appeared to the browser in one call. Files present when watching starts
// are never handed on. Symbolic links are skipped, sub-folders are never watched, and other new
// files are watched (at most MaxWatchedFiles per row) so that a later change hands them on.
//
// Thread: the user-interface thread (the watcher's notifications arrive there).

#include <QMap>
#include <QStringList>
#include <QWidget>

class ComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QToolButton;

class WatchItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxWatchedFiles = 64;

    WatchItem(QListWidgetItem* item, QWidget* parent = nullptr);
    ~WatchItem() override;

    // The target of an actionList entry (layout type, slot index); (0, 0) without one.
    static QPair<int, int> target(const QVariant& data);
    // The ms waited before each file handed to a browser of the layout type.
    static int waitFor(int layoutType);
    QFileSystemWatcher* fileWatcher() const { return watcher; }

    QToolButton* enable;
    QLabel* label_2;
    QLineEdit* location;
    QToolButton* open;
    QToolButton* remove;
    QLabel* label;
    ComboBox* actionList;

signals:
    void removeItem(QListWidgetItem* item);

public slots:
    void openFolder();
    void removeItem();
    void localtionChange(const QString& path);
    void directoryUpdated(const QString& path);
    void fileUpdated(const QString& path);

private:
    static QStringList listing(const QString& folder);
    void handOn(const QStringList& files, int waitMs);

    QListWidgetItem* listItem;
    QFileSystemWatcher* watcher;
    QMap<QString, QStringList> snapshots;
};
