/*
 * Watches one folder and passes files that newly appear in it to the chosen browser. Setting the
 * location text drives everything: it stores a first listing and starts the watcher, and each
 * later notification is compared with the stored listing and then replaces it. Loadable files go
 * out as one batch, while other regular files are watched one by one and go out when they change.
 * The toggle is asked only at the moment of handing on, so the listing stays current while it is
 * off.
 */
#include "app/contents/WatchItem.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/common/ProgramWindow.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStandardPaths>
#include <QToolButton>

namespace {
// "(a, b)"
QString names(const QSet<QString>& set)
{
    return "(" + QStringList(set.values()).join(", ") + ")";
}
} // namespace

WatchItem::WatchItem(QListWidgetItem* item, QWidget* parent)
    : QWidget(parent), listItem(item), watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("WatchItem"));
    resize(472, 80);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    enable = new QToolButton(this);
    enable->setObjectName(QStringLiteral("enable"));
    enable->setCheckable(true);
    enable->setAutoRaise(true);
    enable->setIcon(QIcon(QStringLiteral(":/resources/appicons/eye.png")));
    label_2 = new QLabel(tr("Location:"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    location = new QLineEdit(this);
    location->setObjectName(QStringLiteral("location"));
    location->setReadOnly(true);
    location->setFocusPolicy(Qt::NoFocus);
    location->setMouseTracking(false);
    open = new QToolButton(this);
    open->setObjectName(QStringLiteral("open"));
    open->setAutoRaise(true);
    open->setIcon(QIcon(QStringLiteral(":/resources/appicons/addfiles.png")));
    remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(QStringLiteral(":/resources/appicons/deleffect.png")));
    label = new QLabel(tr("Action:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    actionList = new ComboBox(this);
    actionList->setObjectName(QStringLiteral("actionList"));
    grid->addWidget(enable, 0, 0);
    grid->addWidget(label_2, 0, 1);
    grid->addWidget(location, 0, 2);
    grid->addWidget(open, 0, 3);
    grid->addWidget(remove, 0, 4);
    grid->addWidget(label, 1, 1);
    grid->addWidget(actionList, 1, 2, 1, 2);

    // The order here is the order of the rows in the list. Each row carries a map with one pair,
    // the layout type as text and the slot index as value, which target() reads back: the third
    // still row holds the Still type's number as key and 2 as value.
    const struct {
        int layout;
        int count;
    } kinds[] = {{LayoutType::Clip, SlotCount::Clip}, {LayoutType::Still, SlotCount::Still}, {LayoutType::Audio, SlotCount::Audio}};
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.count; ++i) {
            QVariantMap pair;
            pair.insert(QString::number(kind.layout), i);
            actionList->addItem(tr("Add to %1 browser").arg(ModelManager::DisplayLayoutNameTr(kind.layout, i, true, true)),
                                pair);
        }
    // Stays disabled until localtionChange() receives a path that is not empty.
    enable->setEnabled(false);

    connect(open, &QToolButton::clicked, this, &WatchItem::openFolder);
    // The signal and the slot share one name, so qOverload<> picks the slot without arguments,
    // which emits the signal with this row's list item.
    connect(remove, &QToolButton::clicked, this, qOverload<>(&WatchItem::removeItem));
    connect(location, &QLineEdit::textChanged, this, &WatchItem::localtionChange);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &WatchItem::directoryUpdated);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &WatchItem::fileUpdated);
}

WatchItem::~WatchItem() = default;

QPair<int, int> WatchItem::target(const QVariant& data)
{
    const QVariantMap pair = data.toMap();
    if (pair.isEmpty())
        return {0, 0};
    return {pair.firstKey().toInt(), pair.first().toInt()};
}

int WatchItem::waitFor(int layoutType)
{
    return layoutType == LayoutType::Still ? 100 : 500;
}

// Returns bare names, folders first and then by name. Hidden entries are left out because
// QDir::Hidden is not asked for, so a file renamed from a hidden name to a visible one counts as
// added.
QStringList WatchItem::listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::DirsFirst);
}

void WatchItem::openFolder()
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" +
                          QCoreApplication::applicationName();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open Directory"), start,
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns an empty string, and the row keeps its folder and toggle as they
    // were.
    if (folder.isEmpty())
        return;
    // The text change runs localtionChange() before the next line, so the listing is taken before
    // the toggle goes on. Choosing the same folder again changes no text and keeps the present
    // listing.
    location->setText(folder);
    enable->setChecked(true);
}

void WatchItem::removeItem()
{
    emit removeItem(listItem);
}

void WatchItem::localtionChange(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        // Files watched singly belong to the former folder, so they go together with it, which
        // also frees their share of MaxWatchedFiles. Qt warns about an empty list, hence the
        // check.
        const QStringList watched = watcher->directories() + watcher->files();
        if (!watched.isEmpty())
            watcher->removePaths(watched);
        snapshots.clear();
        // Listed before the watch begins: a file that arrives in between is missing from the
        // listing and so shows up as added at the next notification.
        snapshots.insert(path, listing(path));
        if (!path.isEmpty())
            watcher->addPath(path);
    }
    enable->setEnabled(!path.isEmpty());
}

// The watcher tells only that the folder changed, so the two listings are subtracted from each
// other. With a.mp4 before and a.mp4, b.mp4, c.txt now, added holds b.mp4 and c.txt and deleted is
// empty.
void WatchItem::directoryUpdated(const QString& path)
{
    qDebug().noquote() << "Directory updated: " + path;
    const QStringList before = snapshots.value(path);
    const QStringList now = listing(path);
    QSet<QString> added(now.begin(), now.end());
    QSet<QString> deleted(before.begin(), before.end());
    for (const QString& name : before)
        added.remove(name);
    for (const QString& name : now)
        deleted.remove(name);
    // Stored whatever the toggle says, so a name counts as new once. Files that arrive while the
    // toggle is off are not handed on when it is switched on later.
    snapshots.insert(path, now);

    if (!added.isEmpty() && deleted.isEmpty()) {
        qDebug().noquote() << "New Files/Dirs added: " + names(added);
        QStringList load;
        for (const QString& name : now) { // in listing order, so one batch keeps a stable order
            if (!added.contains(name))
                continue;
            const QString full = path + QDir::separator() + name;
            const QFileInfo info(full);
            // The link test is needed besides isFile(), which follows a link and is true for one
            // that points to a file.
            if (info.isSymLink() || !info.isFile())
                continue; // links and folders are never followed or watched
            MovieItem probe;
            if (probe.isLoadable(full))
                load << full;
            else if (watcher->files().size() < MaxWatchedFiles)
                watcher->addPath(full);
        }
        // The wait depends on the layout type of the current action: three new stills are handed
        // on with 100 ms each, three clips with 500 ms each.
        if (!load.isEmpty() && enable->isChecked())
            handOn(load, waitFor(target(actionList->currentData()).first));
    } else if (added.isEmpty() && !deleted.isEmpty()) {
        qDebug().noquote() << "Files/Dirs deleted: " + names(deleted);
    } else if (added.size() == 1 && deleted.size() == 1) {
        qDebug().noquote() << "File Renamed from " + *deleted.begin() + " to " + *added.begin();
    }
}

void WatchItem::fileUpdated(const QString& path)
{
    if (enable->isChecked())
        handOn({path}, 0);
    const QFileInfo info(path);
    qDebug().noquote() << "The file " + info.fileName() + " at path " + info.absolutePath() + " is updated";
}

// The action is read at the time of the call, so a new choice applies from the next batch on.
// Without a program window the files are dropped.
void WatchItem::handOn(const QStringList& files, int waitMs)
{
    const QPair<int, int> pair = target(actionList->currentData());
    ProgramWindow* window = ProgramWindow::instance();
    if (window)
        window->loadMedia(pair.first, pair.second, files, waitMs);
}
