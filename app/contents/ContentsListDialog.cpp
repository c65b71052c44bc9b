#include "app/contents/ContentsListDialog.h"

#include "app/common/SharedTables.h"
#include "app/contents/ContentsListSetting.h"
#include "app/project/ProjectManager.h"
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
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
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
    return kind >= 0 && kind < 3 ? StudioKindNames[kind] : QString();
}

// The preview movie of a scene file: "preview/<name up to the last dot>.mov" beside it.
QString previewMovie(const QString& scene)
{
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
    mediaList->setSelectionMode(QAbstractItemView::MultiSelection);
    mediaList->setItemDelegate(new ItemDelegate(mediaList));
    for (int kind = 0; kind < 3; ++kind)
        initializeContentsList(kind);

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
    stopLoad();
}

void ContentsListDialog::initializeContentsList(int kind)
{
    auto* row = new QListWidgetItem(tr(KindTexts[kind]), contentsType);
    row->setData(Qt::UserRole, kind);
}

int ContentsListDialog::kindOfCurrentRow() const
{
    QListWidgetItem* row = contentsType->currentItem();
    return row ? row->data(Qt::UserRole).toInt() : currentKind;
}

QStringList ContentsListDialog::contentsFiles()
{
    currentKind = kindOfCurrentRow();
    QStringList folderList;
    const QDir folder(builtInFolder(currentKind));
    if (!folder.path().isEmpty() && folder.exists())
        for (const QFileInfo& entry : folder.entryInfoList(QDir::NoFilter, QDir::Name | QDir::IgnoreCase))
            if (entry.suffix() == ProjectFileExtension && entry.exists())
                folderList << entry.absoluteFilePath();
    QStringList saved = ContentsListSetting::files(kindKey(currentKind));
    const QStringList walk = saved;
    for (const QString& path : walk) {
        const bool inFolder = folderList.contains(path, Qt::CaseInsensitive);
        if (!QFile::exists(path) || inFolder)
            saved.removeAll(path);
    }
    ContentsListSetting::store(kindKey(currentKind), saved);
    return folderList + saved;
}

bool ContentsListDialog::isLoading() const
{
    return loadWatcher && loadWatcher->isRunning();
}

void ContentsListDialog::waitForLoad()
{
    if (loadWatcher)
        loadWatcher->waitForFinished();
    QCoreApplication::sendPostedEvents(this);
}

void ContentsListDialog::stopLoad()
{
    if (!loadWatcher)
        return;
    if (loadWatcher->isRunning())
        stopLoading = 1;
    loadWatcher->waitForFinished();
}

void ContentsListDialog::startLoad(const QStringList& paths, int kind, FileAttempt attempt)
{
    stopLoad();
    delete loadWatcher;
    loadWatcher = new QFutureWatcher<void>(this);
    stopLoading = 0;
    // An import is one pick of the operator's; read by the worker, which starts after this.
    loadPick = attempt == FileAttempt::Import ? ProgramWindow::newFilePick() : ProgramWindow::NoPick;
    loadWatcher->setFuture(QtConcurrent::run(&ContentsListDialog::loadItems, this, paths, kind, attempt));
}

void ContentsListDialog::reloadContents()
{
    stopLoad();
    // Entries of the stopped load that are still on their way belong to the old list.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mediaList->clear();
    const QStringList files = contentsFiles(); // of the current row's kind, which it takes
    startLoad(files, currentKind, FileAttempt::Reading);
}

void ContentsListDialog::loadItems(ContentsListDialog* dialog, const QStringList& paths, int kind, FileAttempt attempt)
{
    emit dialog->itemCount(paths.size());
    int done = 0;
    for (const QString& path : paths) {
        if (dialog->stopLoading)
            break;
        dialog->loadItem(path, kind, attempt);
        emit dialog->itemLoaded(++done);
    }
    dialog->stopLoading = 0;
}

void ContentsListDialog::loadItem(const QString& path, int kind, FileAttempt attempt)
{
    // On the worker: the file is read here, the entry is made on the user-interface thread
    // (a reload drops what is still on its way there).
    MovieItem::Thumbnail thumbnail;
    if (MovieItem::readThumbnail(path, iconSize, &thumbnail))
        QMetaObject::invokeMethod(
            this, [this, path, thumbnail, kind, attempt] { appendLoaded(path, thumbnail, kind, attempt); },
            Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            this,
            [path, why = thumbnail.error, kind, attempt, pick = loadPick] {
                ContentsListSetting::refuse(kindKey(kind), path, why, attempt, pick);
            },
            Qt::QueuedConnection);
}

void ContentsListDialog::appendLoaded(const QString& path, const MovieItem::Thumbnail& thumbnail, int kind,
                                      FileAttempt attempt)
{
    auto* item = new MovieItem;
    item->setThumbnail(path, thumbnail, iconSize, mediaList->font());
    mediaList->addItem(item);
    if (attempt == FileAttempt::Import)
        ContentsListSetting::keep(kindKey(kind), path);
}

void ContentsListDialog::open()
{
    {
        const QSignalBlocker block(lineEdit);
        lineEdit->setText(QString());
    }
    {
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
    deleteFiles = false;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    mediaList->setCurrentRow(-1, QItemSelectionModel::Clear);
    QDialog::showEvent(event);
}

void ContentsListDialog::hideEvent(QHideEvent* event)
{
    if (isLoading())
        stopLoading = 1;
    QDialog::hideEvent(event);
}

void ContentsListDialog::textFilterChanged(const QString& text)
{
    const bool blank = text.trimmed().isEmpty();
    for (int i = 0; i < mediaList->count(); ++i) {
        QListWidgetItem* item = mediaList->item(i);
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
    startLoad(added, kind, FileAttempt::Import);
}

void ContentsListDialog::progressRange(int count)
{
    progressBar->setRange(0, count);
    progressBar->setValue(0);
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
    if (mediaList->count() == 0 || !mediaList->itemAt(pos) || mediaList->selectedItems().isEmpty())
        return;
    Menu menu(tr("Context menu"), this);
    QAction* removeAction = menu.addAction(tr("Remove"));
    menu.addSeparator();
    QAction* deleteAction = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(mediaList->mapToGlobal(pos));
    if (chosen == removeAction || chosen == deleteAction)
        takeSelected(chosen == deleteAction);
}

void ContentsListDialog::takeSelected(bool deleting)
{
    const QList<QListWidgetItem*> selected = mediaList->selectedItems();
    QString text = deleting ? tr("Are you sure you want to delete this item?") : tr("Are you sure you want to remove this item?");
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
    for (QListWidgetItem* item : selected) {
        const QString scene = static_cast<MovieItem*>(item)->mediaPath();
        if (deleting) {
            QFile::remove(scene);
            const QString preview = previewMovie(scene);
            if (QFile::exists(preview))
                QFile::remove(preview);
        }
        saved.removeAll(scene);
        delete item;
    }
    ContentsListSetting::store(key, saved);
    mediaList->setCurrentRow(-1, QItemSelectionModel::Clear);
    if (deleting)
        deleteFiles = true;
}
