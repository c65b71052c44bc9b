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
// one load at a time, and every start of a load first stops and waits for the running one.

#include "app/common/ProgramWindow.h"
#include "app/studio/library/MovieItem.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QSize>

#include <atomic>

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
    // True while a load runs.
    bool isLoading() const;
    // Waits for a running load to end (it is not asked to stop).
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

private:
    using FileAttempt = ProgramWindow::FileAttempt;
    void initializeContentsList(int kind);
    QStringList contentsFiles();
    void reloadContents();
    void stopLoad();
    // Lists the files of kind on the worker: an import stores each file that opens in the
    // kind's list, and no file that cannot be opened stays there (its refusal told as attempt says).
    void startLoad(const QStringList& paths, int kind, FileAttempt attempt);
    static void loadItems(ContentsListDialog* dialog, const QStringList& paths, int kind, FileAttempt attempt);
    void loadItem(const QString& path, int kind, FileAttempt attempt);
    // On the user-interface thread: the entry of a file read (a refused one is told and leaves
    // the kind's list through ContentsListSetting::refuse).
    void appendLoaded(const QString& path, const MovieItem::Thumbnail& thumbnail, int kind, FileAttempt attempt);
    int kindOfCurrentRow() const;
    // Removes (and with remove files, deletes) the selected entries after the confirmation.
    void takeSelected(bool deleting);

    QFutureWatcher<void>* loadWatcher = nullptr;
    const QSize iconSize{140, 78};
    std::atomic<int> stopLoading{0};
    // The pick of the running load's files (an import's), or none; set before its worker starts.
    ProgramWindow::FilePick loadPick = ProgramWindow::NoPick;
    bool deleteFiles = false;
    int currentKind = 0;
};
