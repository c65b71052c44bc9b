#pragma once
// The contents browser: the studio scene files ("ksprj") of the three kinds (Title, Pip,
// VirtualStudio) as thumbnails, those of the kind's built-in contents folder first, then those
// the operator imported (the "ContentsList" setting, a map from kind name to paths, whose other
// keys belong to the transition panels and are kept as they are). The operator searches,
// imports, removes entries, deletes scene files with their preview movies and selects the
// entries that OK hands to the caller (open(), exec(), selectedItems(), isDeleteFiles()). A file
// that cannot be opened is never stored in the setting; one stored before leaves it when read.
//
// Thread: the user-interface thread; the thumbnails are read on a worker of Qt's global pool,
// one load at a time: an import made while another load runs follows it, and a new listing
// lets a running one go; this thread never waits for a file being read.

#include "app/common/ProgramWindow.h"
#include "app/studio/library/MovieItem.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QSize>

#include <QMutex>

#include <memory>

class QDialogButtonBox;
class QLabel;
class QListWidgetItem;
class QPushButton;
class Frame;
class ListWidget;
class ProgressBar;
class SearchLineEdit;
class Splitter;

class ContentsListDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContentsListDialog(QWidget* parent = nullptr);
    ~ContentsListDialog() override;

    // Prepares a showing and starts building the list of the kind used last; shows nothing.
    void open() override;
    QList<QListWidgetItem*> selectedItems() const;
    bool isDeleteFiles() const { return deleteFiles; }
    // True while a load runs or waits.
    bool isLoading() const;
    // Waits for the running load and those that wait for it to end (none is asked to stop).
    void waitForLoad();

    ListWidget* contentsType;
    ListWidget* mediaList;
    ProgressBar* progressBar;
    SearchLineEdit* lineEdit;
    QPushButton* importButton;
    QDialogButtonBox* buttonBox;

signals:
    void itemCount(int count);
    void itemLoaded(int done);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void textFilterChanged(const QString& text);
    void currentContentsChange(QListWidgetItem* current, QListWidgetItem* previous);
    void itemSelectionChanged();
    void importFiles();
    void progressRange(int count);
    void progressValue(int done);
    void showContextMenu(const QPoint& pos);
    void loadFinish();

private:
    using FileAttempt = ProgramWindow::FileAttempt;
    void initializeContentsList(int kind);
    QStringList contentsFiles();
    void reloadContents();
    // One load: the files of an import (one pick), or a listing of a kind's files (read when it
    // starts). id 0: none.
    struct Load {
        QStringList paths;
        int kind = 0;
        FileAttempt attempt = FileAttempt::Reading;
        ProgramWindow::FilePick pick = ProgramWindow::NoPick;
        quint64 id = 0;
    };
    // The running load's worker hands its files over to owner, under mutex, while it is set.
    struct LoadLink {
        QMutex mutex;
        ContentsListDialog* owner = nullptr;
    };
    // Starts load, or queues it behind the running one.
    void queueLoad(const Load& load);
    void startLoad(const Load& load);
    // The running load is let go: it hands nothing over any more, and nothing waits for it.
    void letLoadGo();
    // On the worker: reads the files of load; an import stores each file that opens in the
    // kind's list, and no file that cannot be opened stays there (its refusal told as the load's
    // attempt says).
    static void loadItems(const std::shared_ptr<LoadLink>& link, const Load& load, const QSize& iconSize);
    // On the user-interface thread: the entry of a file read (a refused one is told and leaves
    // the kind's list through ContentsListSetting::refuse).
    void appendLoaded(const QString& path, const MovieItem::Thumbnail& thumbnail, const Load& load);
    bool containsItem(const QString& path) const;
    int kindOfCurrentRow() const;
    // Removes (and with remove files, deletes) the selected entries after the confirmation.
    void takeSelected(bool deleting);

    QFutureWatcher<void>* loadWatcher = nullptr;
    const QSize iconSize{140, 78};
    Load running;
    QList<Load> pendingLoads;
    std::shared_ptr<LoadLink> loadLink;
    quint64 lastLoad = 0;
    // The listing whose entries the list shows (0 while none does).
    quint64 listing = 0;
    bool deleteFiles = false;
    int currentKind = 0;
};
