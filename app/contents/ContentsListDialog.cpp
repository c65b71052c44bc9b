/*
 * Shows the scene files of one kind as thumbnails and reads them on a worker pool, one current
 * load at a time. A load is a listing (FileAttempt::Reading) or an import: queueLoad starts it or
 * lines it up, startLoad runs loadItems on the pool, and loadFinish takes the next. The worker
 * reaches the dialog through a LoadLink, whose owner is cleared under its mutex when the load is
 * let go. Results are posted to the user-interface thread, where appendLoaded decides whether they
 * show. `listing` is the id of the listing whose entries may appear, 0 for none.
 */
#include "app/contents/ContentsListDialog.h"

#include "app/common/SharedTables.h"
#include "app/contents/ContentsListSetting.h"
#include "app/project/ProjectManager.h"
#include "app/system/FileReaders.h"
#include "app/common/ProgramWindow.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <functional>

namespace {
// The index is the kind number used throughout: as row data, in builtInFolder and for
// StudioKindNames. The orders must agree, or a row would show another kind's files.
const char* const KindTexts[3] = {QT_TRANSLATE_NOOP("ContentsListDialog", "Title"),
                                  QT_TRANSLATE_NOOP("ContentsListDialog", "Pip"),
                                  QT_TRANSLATE_NOOP("ContentsListDialog", "VirtualStudio")};

QString builtInFolder(int kind)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return QString();
    const ContentsSettings* folders = project->contentsSettings();
    switch (kind) {
    case 0:
        return folders->titlesPath;
    case 1:
        return folders->pipsPath;
    case 2:
        return folders->virtualStudiosPath;
    default:
        return QString();
    }
}

QString kindKey(int kind)
{
    // The range test guards the table; an unknown kind gives an empty key.
    return kind >= 0 && kind < 3 ? StudioKindNames[kind] : QString();
}

// The preview movie of a scene file: "preview/<name up to the last dot>.mov" beside it.
QString previewMovie(const QString& scene)
{
    // For "/scenes/a.b.ext" this gives "/scenes/preview/a.b.mov": completeBaseName drops only the
    // last suffix.
    const QFileInfo info(scene);
    return info.absolutePath() + QDir::separator() + "preview" + QDir::separator() + info.completeBaseName() + ".mov";
}
} // namespace

ContentsListDialog::ContentsListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ContentsListDialog"));
    setWindowTitle(tr("Contents Browser"));
    resize(934, 522);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("widget_3"));
    top->setFixedHeight(30);
    top->setFocusPolicy(Qt::ClickFocus);
    auto* topRow = new QHBoxLayout(top);
    // The style's side margins are kept and the vertical ones dropped, so the contents fit the
    // fixed height of 30; the bottom row uses the same values.
    const QMargins margins = topRow->contentsMargins();
    topRow->setContentsMargins(margins.left(), 0, margins.right(), 0);
    progressBar = new ProgressBar(top);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    topRow->addWidget(progressBar, 1);
    topRow->addStretch();
    auto* searchIcon = new QLabel(top);
    searchIcon->setObjectName(QStringLiteral("label"));
    searchIcon->setMaximumSize(14, 14);
    searchIcon->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png")));
    searchIcon->setScaledContents(true);
    topRow->addWidget(searchIcon);
    lineEdit = new SearchLineEdit(top);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedWidth(120);
    lineEdit->setFocusPolicy(Qt::ClickFocus);
    lineEdit->setClearButtonEnabled(true);
    topRow->addWidget(lineEdit);
    column->addWidget(top);

    auto* line = new Frame(this);
    line->setObjectName(QStringLiteral("frame_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMaximumHeight(2);
    column->addWidget(line);

    auto* splitter = new Splitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Horizontal);
    contentsType = new ListWidget(splitter);
    contentsType->setObjectName(QStringLiteral("contentsType"));
    contentsType->setFocusPolicy(Qt::NoFocus);
    contentsType->setFrameShape(QFrame::NoFrame);
    contentsType->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mediaList = new ListWidget(splitter);
    mediaList->setObjectName(QStringLiteral("mediaList"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(10);
    mediaList->setSizePolicy(expanding);
    mediaList->setFocusPolicy(Qt::NoFocus);
    mediaList->setContextMenuPolicy(Qt::CustomContextMenu);
    mediaList->setFrameShape(QFrame::NoFrame);
    mediaList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter->addWidget(contentsType);
    splitter->addWidget(mediaList);
    column->addWidget(splitter);

    auto* bottom = new Frame(this);
    bottom->setObjectName(QStringLiteral("frame"));
    bottom->setFixedHeight(40);
    bottom->setFrameShape(QFrame::NoFrame);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(margins.left(), 0, margins.right(), 0);
    importButton = new QPushButton(QIcon(QStringLiteral(":/resources/appicons/addfiles.png")), tr(" Import"), bottom);
    importButton->setObjectName(QStringLiteral("importFiles"));
    // Leaves room for a longer translation: a text 110 wide gives 140, one of 50 gives 120.
    importButton->setMinimumWidth(qMax(90, fontMetrics().horizontalAdvance(importButton->text())) + 30);
    bottomRow->addWidget(importButton);
    bottomRow->addStretch();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, bottom);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    bottomRow->addWidget(buttonBox);
    column->addWidget(bottom);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    progressBar->hide();
    mediaList->setIconSize(iconSize);
    mediaList->setViewMode(QListView::IconMode);
    mediaList->setFlow(QListView::LeftToRight);
    mediaList->setResizeMode(QListView::Adjust);
    mediaList->setWordWrap(false);
    mediaList->setDragEnabled(false);
    mediaList->setAcceptDrops(false);
    mediaList->setDragDropMode(QAbstractItemView::NoDragDrop);
    mediaList->setAttribute(Qt::WA_Hover);
    // In this mode a click toggles an entry without a modifier key, so several files can be picked
    // or removed together.
    mediaList->setSelectionMode(QAbstractItemView::MultiSelection);
    // A view does not own its delegate; the parent given here frees it.
    mediaList->setItemDelegate(new ItemDelegate(mediaList));
    // The rows are made before currentItemChanged is connected below, so filling them cannot start
    // a listing.
    for (int kind = 0; kind < 3; ++kind)
        initializeContentsList(kind);

    // The worker emits these two signals. As the dialog lives on the user-interface thread, the
    // automatic connection queues them and the progress bar is touched only there.
    connect(this, &ContentsListDialog::itemCount, this, &ContentsListDialog::progressRange);
    connect(this, &ContentsListDialog::itemLoaded, this, &ContentsListDialog::progressValue);
    connect(lineEdit, &QLineEdit::textChanged, this, &ContentsListDialog::textFilterChanged);
    connect(contentsType, &QListWidget::currentItemChanged, this, &ContentsListDialog::currentContentsChange);
    connect(importButton, &QPushButton::clicked, this, &ContentsListDialog::importFiles);
    connect(mediaList, &QListWidget::itemSelectionChanged, this, &ContentsListDialog::itemSelectionChanged);
    connect(mediaList, &QWidget::customContextMenuRequested, this, &ContentsListDialog::showContextMenu);
    importButton->setToolTip(tr("Importing Media"));
}

ContentsListDialog::~ContentsListDialog()
{
    // A worker may still be reading. Clearing the link's owner makes it stop at its next hand-over
    // instead of using a destroyed dialog.
    letLoadGo();
}

void ContentsListDialog::initializeContentsList(int kind)
{
    auto* row = new QListWidgetItem(tr(KindTexts[kind]), contentsType);
    row->setData(Qt::UserRole, kind);
}

int ContentsListDialog::kindOfCurrentRow() const
{
    QListWidgetItem* row = contentsType->currentItem();
    // With no current row the kind last listed stands.
    return row ? row->data(Qt::UserRole).toInt() : currentKind;
}

QStringList ContentsListDialog::contentsFiles()
{
    // Besides returning paths, this moves currentKind to the current row, which startLoad and
    // appendLoaded rely on.
    currentKind = kindOfCurrentRow();
    QStringList folderList;
    const QDir folder(builtInFolder(currentKind));
    if (!folder.path().isEmpty() && folder.exists())
        for (const QFileInfo& entry : folder.entryInfoList(QDir::NoFilter, QDir::Name | QDir::IgnoreCase))
            if (entry.suffix() == ProjectFileExtension && entry.exists())
                folderList << entry.absoluteFilePath();
    QStringList saved = ContentsListSetting::files(kindKey(currentKind));
    // The loop walks a copy because removeAll changes `saved` on the way.
    const QStringList walk = saved;
    for (const QString& path : walk) {
        // Letter case is ignored here so that a stored path differing only in case from a folder
        // entry is not listed twice.
        const bool inFolder = folderList.contains(path, Qt::CaseInsensitive);
        if (!QFile::exists(path) || inFolder)
            saved.removeAll(path);
    }
    // The pruned list is written back, so a stored file that has gone missing is forgotten for
    // good, even if it returns later.
    ContentsListSetting::store(kindKey(currentKind), saved);
    return folderList + saved;
}

bool ContentsListDialog::isLoading() const
{
    // Id 0 marks that nothing runs; loads get their ids from ++lastLoad. Waiting loads count too,
    // so a new one cannot overtake them.
    return running.id != 0 || !pendingLoads.isEmpty();
}

void ContentsListDialog::waitForLoad()
{
    // loadFinish may start the next waiting load and set a new watcher, so the loop goes on until
    // there is none.
    while (loadWatcher) {
        // Blocking here cannot deadlock: the worker only posts its results, and this thread does
        // not hold the link's mutex. The posted entries are then delivered before the end of the
        // load, since the next load may clear the list.
        loadWatcher->waitForFinished();
        // Its end, which starts the load that waited for it.
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::sendPostedEvents(loadWatcher);
    }
    QCoreApplication::sendPostedEvents(this);
}

void ContentsListDialog::letLoadGo()
{
    if (loadLink) {
        // The lock waits at most for a hand-over in progress, not for a file being read. It ends
        // with this block, before the reset below can destroy the mutex.
        QMutexLocker lock(&loadLink->mutex);
        loadLink->owner = nullptr;
    }
    loadLink.reset();
    if (loadWatcher) {
        // A watcher does not wait for its load when it goes.
        disconnect(loadWatcher, nullptr, this, nullptr);
        delete loadWatcher;
        loadWatcher = nullptr;
    }
    // No finished signal will come from a load let go, so `running` is cleared here.
    running = Load();
}

void ContentsListDialog::queueLoad(const Load& load)
{
    if (isLoading())
        pendingLoads.append(load);
    else
        startLoad(load);
}

void ContentsListDialog::startLoad(const Load& load)
{
    // Comes before `running` is set, because it resets that field.
    letLoadGo();
    running = load;
    if (load.attempt == FileAttempt::Reading) {
        // A listing starts the list anew, of the kind shown now, with what was imported before.
        mediaList->clear();
        running.paths = contentsFiles();
        // Read after contentsFiles(), which has just updated currentKind.
        running.kind = currentKind;
        listing = load.id;
    }
    // Each load has its own link, so a worker that was let go stays cut off when the next load
    // sets an owner.
    loadLink = std::make_shared<LoadLink>();
    loadLink->owner = this;
    loadWatcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that a load which ends at once is not missed.
    connect(loadWatcher, &QFutureWatcher<void>::finished, this, &ContentsListDialog::loadFinish);
    // The pool function receives copies of the link pointer, the load and the icon size, so it
    // reads no field of the dialog while this thread changes them.
    loadWatcher->setFuture(QtConcurrent::run(FileReaders::pool(), &ContentsListDialog::loadItems, loadLink, running, iconSize));
}

void ContentsListDialog::loadFinish()
{
    if (loadWatcher) {
        // This runs inside the watcher's own signal, so the watcher must not be deleted directly.
        loadWatcher->deleteLater();
        loadWatcher = nullptr;
    }
    loadLink.reset();
    running = Load();
    if (!pendingLoads.isEmpty())
        startLoad(pendingLoads.takeFirst());
}

void ContentsListDialog::reloadContents()
{
    // A listing still running or waiting is of the old list: it goes (without waiting for a
    // file it is reading). An import goes on, and the listing follows it.
    for (int i = pendingLoads.size() - 1; i >= 0; --i)
        if (pendingLoads[i].attempt == FileAttempt::Reading)
            pendingLoads.removeAt(i);
    if (running.id != 0 && running.attempt == FileAttempt::Reading)
        letLoadGo();
    // Until the new listing starts, appendLoaded shows nothing: late entries of the old listing
    // fail the id test, and finished imports are stored without being added to the emptied list.
    listing = 0;
    mediaList->clear();
    // Its files are those of the current row's kind when it starts.
    queueLoad({QStringList(), kindOfCurrentRow(), FileAttempt::Reading, ProgramWindow::NoPick, ++lastLoad});
}

void ContentsListDialog::loadItems(const std::shared_ptr<LoadLink>& link, const Load& load, const QSize& iconSize)
{
    // On the worker: each file is read here and handed to the dialog, which makes its entry on
    // the user-interface thread, for as long as the dialog keeps this load.
    const auto handOver = [&link](const std::function<void(ContentsListDialog*)>& post) {
        // Held while `post` runs, so letLoadGo, and with it the destructor, cannot get past the
        // link in between.
        QMutexLocker lock(&link->mutex);
        if (link->owner)
            post(link->owner);
        return link->owner != nullptr;
    };
    // The count goes first to set the progress range; a load already let go ends here without
    // reading a file.
    if (!handOver([&](ContentsListDialog* dialog) { emit dialog->itemCount(load.paths.size()); }))
        return;
    int done = 0;
    for (const QString& path : load.paths) {
        MovieItem::Thumbnail thumbnail;
        // Read without the lock: a slow file would otherwise hold up the user-interface thread in
        // letLoadGo.
        const bool read = MovieItem::readThumbnail(path, iconSize, &thumbnail);
        const bool kept = handOver([&](ContentsListDialog* dialog) {
            // Both calls run later on the dialog's thread, so they capture by value; Qt discards
            // them if the dialog is destroyed first.
            if (read)
                QMetaObject::invokeMethod(
                    dialog, [dialog, path, thumbnail, load] { dialog->appendLoaded(path, thumbnail, load); },
                    Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    dialog,
                    [path, why = thumbnail.error, load] {
                        ContentsListSetting::refuse(kindKey(load.kind), path, why, load.attempt, load.pick);
                    },
                    Qt::QueuedConnection);
            // Posted after the entry, so the entry arrives before its progress step. Refused files
            // count as well, or the bar would not reach its maximum and hide.
            emit dialog->itemLoaded(++done);
        });
        if (!kept)
            return;
    }
}

void ContentsListDialog::appendLoaded(const QString& path, const MovieItem::Thumbnail& thumbnail, const Load& load)
{
    // An import is stored whether or not it shows. If files of kind 1 finish loading while kind 0
    // is listed, they go into kind 1's list and appear when that kind is next listed.
    if (load.attempt == FileAttempt::Import)
        ContentsListSetting::keep(kindKey(load.kind), path);
    // The entry shows in the list of its kind: that of its listing, or for an import the one
    // shown now, unless the listing after it lists it.
    const bool shown = load.attempt == FileAttempt::Reading
                           ? load.id == listing
                           : load.kind == currentKind && listing != 0 && !containsItem(path);
    // Drops entries still posted by a listing that was let go: if listing 7 was replaced by 9, an
    // entry of 7 fails the comparison.
    if (!shown)
        return;
    auto* item = new MovieItem;
    item->setThumbnail(path, thumbnail, iconSize, mediaList->font());
    // The list takes ownership of the item. Other methods cast its rows to MovieItem without a
    // check, so no other item type may be added.
    mediaList->addItem(item);
}

bool ContentsListDialog::containsItem(const QString& path) const
{
    for (int row = 0; row < mediaList->count(); ++row)
        if (static_cast<MovieItem*>(mediaList->item(row))->mediaPath() == path)
            return true;
    return false;
}

// Prepares the dialog with an empty filter and the last kind, and starts a listing; it does not
// show the window.
void ContentsListDialog::open()
{
    {
        const QSignalBlocker block(lineEdit);
        lineEdit->setText(QString());
    }
    {
        // Unblocked, a change of row would start a listing through currentContentsChange in
        // addition to the one below.
        const QSignalBlocker block(contentsType);
        contentsType->setCurrentRow(currentKind);
    }
    reloadContents();
}

QList<QListWidgetItem*> ContentsListDialog::selectedItems() const
{
    return mediaList->selectedItems();
}

void ContentsListDialog::showEvent(QShowEvent* event)
{
    // The flag tells of deletions since the dialog was last shown.
    deleteFiles = false;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    mediaList->setCurrentRow(-1, QItemSelectionModel::Clear);
    QDialog::showEvent(event);
}

void ContentsListDialog::hideEvent(QHideEvent* event)
{
    // Nobody sees the list any more; the files the operator imported are still all read (kept
    // in the kind's list, or told).
    for (int i = pendingLoads.size() - 1; i >= 0; --i)
        if (pendingLoads[i].attempt == FileAttempt::Reading)
            pendingLoads.removeAt(i);
    if (running.id != 0 && running.attempt == FileAttempt::Reading) {
        letLoadGo();
        // The listing's watcher was disconnected when it was let go, so loadFinish will not run
        // for it; a waiting import has to be started here.
        if (!pendingLoads.isEmpty())
            startLoad(pendingLoads.takeFirst());
    }
    listing = 0;
    QDialog::hideEvent(event);
}

void ContentsListDialog::textFilterChanged(const QString& text)
{
    const bool blank = text.trimmed().isEmpty();
    for (int i = 0; i < mediaList->count(); ++i) {
        QListWidgetItem* item = mediaList->item(i);
        // The match ignores case and may lie anywhere in the name, so "new" keeps "News Intro".
        // Blanks matter unless the filter is nothing but blanks.
        item->setHidden(!blank && !item->data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive));
    }
}

void ContentsListDialog::currentContentsChange(QListWidgetItem* current, QListWidgetItem*)
{
    if (current)
        reloadContents();
}

void ContentsListDialog::itemSelectionChanged()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!mediaList->selectedItems().isEmpty());
}

void ContentsListDialog::importFiles()
{
    // Taken before the file dialog, so the import belongs to the kind that was current at the
    // click.
    const int kind = kindOfCurrentRow();
    QSettings settings;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QString(), settings.value("lastKinetPath").toString(),
        tr("KinetStudio (*.%1)").arg(ProjectFileExtension), nullptr, QFileDialog::HideNameFilterDetails);
    if (chosen.isEmpty())
        return;
    settings.setValue("lastKinetPath", QFileInfo(chosen.first()).absolutePath());
    // Each file is stored in the kind's list once it has opened (appendLoaded).
    const QStringList saved = ContentsListSetting::files(kindKey(kind));
    QStringList added;
    for (const QString& path : chosen)
        if (!saved.contains(path) && !added.contains(path))
            added << path;
    // An import while another load runs follows it: every file of every pick is read, and
    // this thread never waits for a file that is slow to read.
    queueLoad({added, kind, FileAttempt::Import, ProgramWindow::newFilePick(), ++lastLoad});
}

void ContentsListDialog::progressRange(int count)
{
    progressBar->setRange(0, count);
    progressBar->setValue(0);
    // An empty load sends no itemLoaded, so the bar has to be hidden here.
    progressBar->setVisible(count > 0);
}

void ContentsListDialog::progressValue(int done)
{
    progressBar->setValue(done);
    if (done == progressBar->maximum())
        progressBar->hide();
}

void ContentsListDialog::showContextMenu(const QPoint& pos)
{
    // The menu needs an entry under the pointer and a selection, but its actions apply to the
    // whole selection, which need not include that entry.
    if (mediaList->count() == 0 || !mediaList->itemAt(pos) || mediaList->selectedItems().isEmpty())
        return;
    Menu menu(tr("Context menu"), this);
    QAction* removeAction = menu.addAction(tr("Remove"));
    menu.addSeparator();
    QAction* deleteAction = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(mediaList->mapToGlobal(pos));
    // A dismissed menu returns null, which matches neither action.
    if (chosen == removeAction || chosen == deleteAction)
        takeSelected(chosen == deleteAction);
}

void ContentsListDialog::takeSelected(bool deleting)
{
    const QList<QListWidgetItem*> selected = mediaList->selectedItems();
    QString text = deleting ? tr("Are you sure you want to delete this item?") : tr("Are you sure you want to remove this item?");
    // Deleting removes files from disk, so the question names each one, including an existing
    // preview movie.
    if (deleting) {
        QStringList files;
        for (QListWidgetItem* item : selected) {
            const QString scene = static_cast<MovieItem*>(item)->mediaPath();
            files << QDir::toNativeSeparators(scene);
            if (QFile::exists(previewMovie(scene)))
                files << QDir::toNativeSeparators(previewMovie(scene));
        }
        text += "\n\n" + files.join('\n');
    }
    if (QMessageBoxEx::question(this, tr("Warning"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) !=
        QMessageBox::Yes)
        return;
    const QString key = kindKey(kindOfCurrentRow());
    QStringList saved = ContentsListSetting::files(key);
    // `selected` is a copy of the selection, so deleting items in the loop does not disturb it.
    // The path is read before its item goes.
    for (QListWidgetItem* item : selected) {
        const QString scene = static_cast<MovieItem*>(item)->mediaPath();
        if (deleting) {
            QFile::remove(scene);
            const QString preview = previewMovie(scene);
            if (QFile::exists(preview))
                QFile::remove(preview);
        }
        // Only the stored list is changed here: a scene removed without deletion that lies in the
        // built-in folder comes back with the next listing.
        saved.removeAll(scene);
        delete item;
    }
    ContentsListSetting::store(key, saved);
    mediaList->setCurrentRow(-1, QItemSelectionModel::Clear);
    if (deleting)
        deleteFiles = true;
}
