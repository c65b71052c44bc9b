/*
 * Fills four thumbnail lists from the content folders and turns clicks into host calls, file
 * deletions or a chosen path. One number, the kind from 0 to 3, links everything: the row in
 * projectType, the page in the stack, the folder and the host call. Every entry carries its file
 * path under Qt::UserRole, which opening and deleting read back. Buttons and double-clicks all end
 * in updateProject, which tells them apart by sender(). chosenPath is filled only when an entry is
 * opened, so after acceptance an empty path means that a new scene was asked for.
 */
#include "app/studio/dialogs/ProjectSelect.h"

#include "app/studio/MessageDialog.h"
#include "app/studio/library/MovieItem.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// All four kinds are let through, so load() is not narrowed to scene files; the "*.ksprj" filter
// in loadItems does that for folder scans.
constexpr int kSceneMask = MovieItem::Movie | MovieItem::Image | MovieItem::Audio | MovieItem::Scene;

ListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new ListWidget(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

} // namespace

void Ui::ProjectSelect::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ProjectSelect"));
    dialog->resize(750, 374);
    dialog->setWindowTitle(QCoreApplication::translate("ProjectSelect", "Project"));
    auto* grid = new QGridLayout(dialog);
    grid->setSpacing(4);
    grid->setContentsMargins(2, 4, 2, 4);

    auto* left = new QFrame(dialog);
    left->setObjectName(QStringLiteral("frame_3"));
    left->setFixedWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    projectType = makeList(left, "projectType");
    projectType->addItems({QCoreApplication::translate("ProjectSelect", "Title"),
                           QCoreApplication::translate("ProjectSelect", "Transition"),
                           QCoreApplication::translate("ProjectSelect", "Pip"),
                           QCoreApplication::translate("ProjectSelect", "Virtual Studio")});
    projectType->setFocusPolicy(Qt::NoFocus);
    projectType->setFrameShape(QFrame::NoFrame);
    projectType->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftLayout->addWidget(projectType);
    grid->addWidget(left, 0, 0, 2, 1);

    stackedWidget = new QStackedWidget(dialog);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    titleList = makeList(stackedWidget, "titleList");
    transitionList = makeList(stackedWidget, "transitionList");
    pipList = makeList(stackedWidget, "pipList");
    virtualStudioList = makeList(stackedWidget, "virtualStudioList");
    // The pages are added in the order of projectType's rows, since the row number is used
    // directly as the page index.
    for (ListWidget* list : {titleList, transitionList, pipList, virtualStudioList}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        stackedWidget->addWidget(list);
    }
    grid->addWidget(stackedWidget, 0, 1, 1, 1);

    auto* bottom = new QWidget(dialog);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    newBtn = new QPushButton(QStringLiteral("+"), bottom);
    newBtn->setObjectName(QStringLiteral("newBtn"));
    deleteBtn = new QPushButton(QStringLiteral("-"), bottom);
    deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    canvasSizeCombo = new ComboBox(bottom);
    canvasSizeCombo->setObjectName(QStringLiteral("canvasSizeCombo"));
    canvasSizeCombo->addItems({"1920x1080", "1280x720", "960x540", "640x360", "720x480", "640x480", "720x576"});
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, bottom);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(newBtn);
    row->addWidget(deleteBtn);
    row->addWidget(new QLabel(QCoreApplication::translate("ProjectSelect", "Canvas Size:"), bottom));
    row->addWidget(canvasSizeCombo);
    row->addStretch(1);
    row->addWidget(buttonBox);
    grid->addWidget(bottom, 1, 1, 1, 1);

    QObject::connect(projectType, &QListWidget::currentRowChanged, stackedWidget, &QStackedWidget::setCurrentIndex);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    stackedWidget->setCurrentIndex(0);
}

// The host is kept as a plain pointer, is not deleted here and may be null. The lists are
// configured and connected before initilaize fills them, because loading handles events along the
// way.
ProjectSelect::ProjectSelect(QWidget* parent, ISystemManager* host, const ContentsSettings& folders)
    : QDialog(parent), m_ui(new Ui::ProjectSelect), m_host(host), m_folders(folders)
{
    m_ui->setupUi(this);
    setModal(true);
    m_ui->buttonBox->button(QDialogButtonBox::Open)->setText(tr("Open"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    for (QAbstractButton* button : m_ui->buttonBox->buttons())
        button->setMinimumWidth(100);
    m_ui->projectType->setCurrentRow(0);
    // kind runs over 0 to 3 only, the values for which list() returns a list.
    for (int kind = 0; kind < 4; ++kind) {
        QListWidget* l = list(kind);
        l->setIconSize(m_iconSize);
        l->setDragEnabled(false);
        l->setAcceptDrops(false);
        l->setDragDropMode(QAbstractItemView::NoDragDrop);
        l->setViewMode(QListView::IconMode);
        l->setFlow(QListView::LeftToRight);
        l->setWordWrap(false);
        l->setResizeMode(QListView::Adjust);
        l->setAttribute(Qt::WA_Hover);
        // Both the list and its viewport are watched, and eventFilter accepts a hover leave from
        // either one.
        l->installEventFilter(this);
        l->viewport()->installEventFilter(this);
        // A view does not take ownership of its delegate, so the list is passed as its parent to
        // have it deleted along with it.
        l->setItemDelegate(new ItemDelegate(l));
        connect(l, &QListWidget::customContextMenuRequested, this, &ProjectSelect::showContextMenu);
        connect(l, &QListWidget::itemDoubleClicked, this, &ProjectSelect::updateProject);
    }
    // Without mouse tracking itemEntered is emitted only while a mouse button is held, and
    // previews would not start on plain hovering.
    m_ui->transitionList->setMouseTracking(true);
    // These signals are connected to the slot directly because updateProject depends on sender();
    // a lambda in between would hide which control was used.
    connect(m_ui->newBtn, &QPushButton::clicked, this, &ProjectSelect::updateProject);
    connect(m_ui->deleteBtn, &QPushButton::clicked, this, &ProjectSelect::updateProject);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ProjectSelect::updateProject);
    // Connected after setupUi has filled the box, so its initial selection is not reported to the
    // host as a change.
    connect(m_ui->canvasSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { canvasChange(m_ui->canvasSizeCombo->itemText(index)); });
    connect(m_ui->transitionList, &QListWidget::itemEntered, this, &ProjectSelect::slotItemEntered);
    initilaize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        // The available geometry leaves out task bars and docks, so the dialog is centred in the
        // usable area.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

ProjectSelect::~ProjectSelect()
{
    // Only the struct of pointers is freed here; the widgets are children of the dialog and go
    // with it.
    delete m_ui;
}

// Any other number gives null, including the -1 that currentRow() returns without a selection, so
// callers that pass a row must check.
QListWidget* ProjectSelect::list(int kind) const
{
    switch (kind) {
    case 0:
        return m_ui->titleList;
    case 1:
        return m_ui->transitionList;
    case 2:
        return m_ui->pipList;
    case 3:
        return m_ui->virtualStudioList;
    default:
        return nullptr;
    }
}

QListWidget* ProjectSelect::kindList() const
{
    return m_ui->projectType;
}

QPushButton* ProjectSelect::addButton() const
{
    return m_ui->newBtn;
}

QPushButton* ProjectSelect::removeButton() const
{
    return m_ui->deleteBtn;
}

void ProjectSelect::initilaize()
{
    // The order must match the kinds, as the index is passed to loadItems. A folder with an empty
    // path is neither made nor scanned.
    const QString folders[4] = {m_folders.titlesPath, m_folders.transitionsPath, m_folders.pipsPath,
                                m_folders.virtualStudiosPath};
    for (const QString& folder : folders)
        if (!folder.isEmpty() && !QDir(folder).exists())
            QDir().mkpath(folder);
    for (int kind = 0; kind < 4; ++kind)
        loadItems(kind, folders[kind]);
}

void ProjectSelect::loadItems(int kind, const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The folder is read to its end before the first entry loads, because loadItem handles events
    // and a file may be deleted meanwhile. Subfolders are not searched.
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.%1").arg(QStringLiteral("ksprj"))}, QDir::Files | QDir::NoSymLinks);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths)
        loadItem(kind, path);
}

void ProjectSelect::loadItem(int kind, const QString& path)
{
    // Keeps the window responsive between thumbnails. It runs before the list is examined, so
    // entries removed by a handler cannot upset the row loop below.
    QCoreApplication::processEvents();
    QListWidget* l = list(kind);
    if (!l)
        return;
    // An entry for the same path is dropped first, so each file has at most one entry and the
    // search can stop at the first match. The casts here and in the hover code rely on the rows
    // being MovieItem objects.
    for (int row = 0; row < l->count(); ++row) {
        auto* item = static_cast<MovieItem*>(l->item(row));
        if (item->mediaPath() == path) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete l->takeItem(row);
            break;
        }
    }
    auto* item = new MovieItem;
    // The old entry is already gone at this point, so a file that no longer loads disappears from
    // the list.
    if (!item->load(path, nullptr, m_iconSize, l->font(), false, kSceneMask)) {
        delete item;
        return;
    }
    item->setData(Qt::UserRole, path);
    l->addItem(item);
    // Each loaded entry becomes current, so after a scan the last one is selected and Open works
    // without a click.
    l->setCurrentItem(item);
}

void ProjectSelect::canvasChange(QString size)
{
    // "1280x720" gives 1280 and 720. split() returns at least one part even for an empty text, so
    // first() and last() are valid; a part that is no number becomes 0.
    const QStringList parts = size.split(QLatin1Char('x'));
    const int width = parts.first().toInt();
    const int height = parts.last().toInt();
    if (m_host)
        m_host->canvasChange(width, height);
}

// Stopping every other entry first means that at most one transition is left playing.
void ProjectSelect::slotItemEntered(QListWidgetItem* item)
{
    QListWidget* l = m_ui->transitionList;
    for (int row = 0; row < l->count(); ++row)
        if (l->item(row) != item)
            static_cast<MovieItem*>(l->item(row))->stop();
    if (item)
        static_cast<MovieItem*>(item)->play();
}

bool ProjectSelect::eventFilter(QObject* object, QEvent* event)
{
    QListWidget* transitions = m_ui->transitionList;
    // Leaving the list emits no itemEntered, so the last preview has to be stopped here. That
    // event is consumed; all others pass through to the lists.
    if ((object == transitions || object == transitions->viewport()) && event->type() == QEvent::HoverLeave) {
        for (int row = 0; row < transitions->count(); ++row)
            static_cast<MovieItem*>(transitions->item(row))->stop();
        return true;
    }
    return false;
}

void ProjectSelect::showEvent(QShowEvent* event)
{
    // Cleared on every showing, so that a run ended by Cancel or "+" does not report the file
    // chosen in an earlier one.
    m_chosen.clear();
    QDialog::showEvent(event);
}

// Works on the list of the kind selected at the left. A direct call has no sender and so does
// nothing.
void ProjectSelect::updateProject()
{
    const int kind = m_ui->projectType->currentRow();
    QListWidget* l = list(kind);
    QObject* from = sender();
    if (from == m_ui->newBtn) {
        if (m_host) {
            switch (kind) {
            case 0:
                m_host->newKinet();
                break;
            case 1:
                m_host->newTransition();
                break;
            case 2:
                m_host->newPip();
                break;
            case 3:
                m_host->newVirtualStudio();
                break;
            default:
                break;
            }
        }
        // The dialog closes as accepted with m_chosen still empty, which sets a new scene apart
        // from an opened file.
        accept();
        return;
    }
    if (from == m_ui->deleteBtn) {
        QListWidgetItem* item = l ? l->currentItem() : nullptr;
        if (item)
            deleteEntry(l, item);
        // Deleting leaves the dialog open, unlike the other two actions.
        return;
    }
    // Open arrives from the button box and a double-click from a list; either way the current
    // entry of the visible kind is taken, and without one the dialog stays open.
    const bool opens = from == m_ui->buttonBox || (l && from == l) || qobject_cast<QListWidget*>(from);
    if (!opens || !l || !l->currentItem())
        return;
    m_chosen = l->currentItem()->data(Qt::UserRole).toString();
    accept();
}

// Shared by the "-" button and the context menu, so both ask first. The path is read from the item
// before the item is deleted, and item must belong to l.
void ProjectSelect::deleteEntry(QListWidget* l, QListWidgetItem* item)
{
    MessageDialog confirm(this);
    confirm.setMessage(tr("Are you sure you want to delete this item?"));
    if (confirm.exec() != QDialog::Accepted)
        return;
    QFile::remove(item->data(Qt::UserRole).toString());
    delete l->takeItem(l->row(item));
}

void ProjectSelect::showContextMenu(const QPoint& point)
{
    // The slot serves all four lists, so the one clicked is found through sender().
    auto* l = qobject_cast<QListWidget*>(sender());
    // The entry under the pointer is meant, which need not be the current one; a click on empty
    // space shows no menu.
    QListWidgetItem* item = l ? l->itemAt(point) : nullptr;
    if (!item)
        return;
    QMenu menu(tr("Context menu"), this);
    menu.setStyleSheet(QStringLiteral(
        "background:rgba(51,51,51,255); border-radius:5px; selection-color:rgba(237,110,0,255);"));
    QAction* remove = menu.addAction(tr("Delete"));
    // point is in viewport coordinates and has to be mapped to the screen. exec() returns null
    // when the menu is dismissed, which never equals remove.
    if (menu.exec(l->viewport()->mapToGlobal(point)) == remove)
        deleteEntry(l, item);
}
