/*
 * Shows transition and stinger scenes as thumbnails on two tabs and passes the one picked with OK
 * to a panel in two steps. loadItems fills the lists and rewrites the stored list of the user's
 * files; seCurrentItem ties the browser to a panel and selects the row whose path matches the
 * panel's current item. accepted() queues the chosen file under a pick number and hides the
 * browser at once. chosenRead later finds the panel by that number in m_readsFor, builds an item
 * from the file's copy and lets the panel swap it in.
 */
#include "app/switcher/TransitionListWidget.h"

#include "app/contents/ContentsListSetting.h"
#include "app/project/ProjectManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/StingerEditor.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/common/ProgramWindow.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const char* const kTransitions = ":/resources/contents/transitions";
const char* const kStingers = ":/resources/contents/stinger";

// Full resource paths of a folder's files, sorted by name without regard to case. They are spelled
// like TransitionWidget::defaultFiles (":/resources/contents/transitions/Fade.ksprj"), so the path
// comparison in seCurrentItem can match a panel's default item.
QStringList entries(const char* folder)
{
    const QDir dir{QLatin1String(folder)};
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        files << dir.filePath(name);
    return files;
}

// Builds the row above a list: name label on the left, search icon and field pushed to the right
// by the stretch. The three inner widgets belong to the row and come back through the out
// pointers; the caller still has to put the row into its page's layout.
QWidget* header(QWidget* page, const char* row, const char* nameLabel, const char* iconLabel, const char* search,
                QLabel** nameOut, QLabel** iconOut, SearchLineEdit** searchOut)
{
    auto* widget = new QWidget(page);
    widget->setObjectName(QLatin1String(row));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    *nameOut = new QLabel(widget);
    (*nameOut)->setObjectName(QLatin1String(nameLabel));
    layout->addWidget(*nameOut);
    layout->addStretch();
    *iconOut = new QLabel(widget);
    (*iconOut)->setObjectName(QLatin1String(iconLabel));
    (*iconOut)->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png"))
                              .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(*iconOut);
    *searchOut = new SearchLineEdit(widget);
    (*searchOut)->setObjectName(QLatin1String(search));
    (*searchOut)->setFixedWidth(120);
    (*searchOut)->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(*searchOut);
    return widget;
}
} // namespace

void Ui_TransitionListWidget::setupUi(QWidget* browser)
{
    if (browser->objectName().isEmpty())
        browser->setObjectName(QStringLiteral("TransitionListWidget"));
    browser->resize(515, 545);
    verticalLayout_2 = new QVBoxLayout(browser);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Only the bottom margin of the style is kept; the tabs reach the other three edges.
    const QMargins m = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(0, 0, 0, m.bottom());
    tabWidget = new TabWidget(browser);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // Created without a parent: addTab gives the page one further down.
    Transition = new QWidget();
    Transition->setObjectName(QStringLiteral("Transition"));
    auto* transitionLayout = new QVBoxLayout(Transition);
    widget_2 = header(Transition, "widget_2", "name", "label", "transitionSearch", &name, &label, &transitionSearch);
    transitionLayout->addWidget(widget_2);
    listWidget = new ListWidget(Transition);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setFrameShape(QFrame::NoFrame);
    transitionLayout->addWidget(listWidget);
    tabWidget->addTab(Transition, QString());

    Stinger = new QWidget();
    Stinger->setObjectName(QStringLiteral("Stinger"));
    auto* stingerLayout = new QVBoxLayout(Stinger);
    stingerLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    widget_3 = header(Stinger, "widget_3", "stingerName", "label_2", "stingerSearch", &stingerName, &label_2, &stingerSearch);
    stingerLayout->addWidget(widget_3);
    stingerList = new ListWidget(Stinger);
    stingerList->setObjectName(QStringLiteral("stingerList"));
    stingerList->setFocusPolicy(Qt::NoFocus);
    stingerList->setFrameShape(QFrame::NoFrame);
    stingerLayout->addWidget(stingerList);
    stingerEditor = new StingerEditor(Stinger);
    stingerEditor->setObjectName(QStringLiteral("stingerEditor"));
    stingerLayout->addWidget(stingerEditor);
    tabWidget->addTab(Stinger, QString());
    verticalLayout_2->addWidget(tabWidget);

    frame = new Frame(browser);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Raised);
    verticalLayout_2->addWidget(frame);
    widget = new QWidget(browser);
    widget->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(widget);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, widget);
    okCancel->setObjectName(QStringLiteral("okCancel"));
    okCancel->setCenterButtons(true);
    row->addWidget(okCancel);
    verticalLayout_2->addWidget(widget);
    // Runs after both addTab calls, since it finds each tab by its page; until then the tabs have
    // empty titles.
    retranslateUi(browser);
    tabWidget->setCurrentIndex(0);
}

void Ui_TransitionListWidget::retranslateUi(QWidget*)
{
    tabWidget->setTabText(tabWidget->indexOf(Transition), tr("Transition"));
    tabWidget->setTabText(tabWidget->indexOf(Stinger), tr("Stinger"));
}

TransitionListWidget::TransitionListWidget(QWidget* parent) : QWidget(parent), ui(new Ui_TransitionListWidget)
{
    ui->setupUi(this);
    setUpList(ui->listWidget);
    setUpList(ui->stingerList);
    m_stingerPage = ui->Stinger;
    connect(ui->transitionSearch, &QLineEdit::textChanged, this, &TransitionListWidget::textFilterChanged);
    connect(ui->stingerSearch, &QLineEdit::textChanged, this, &TransitionListWidget::textFilterChanged);
    connect(ui->listWidget, &QListWidget::itemEntered, this, &TransitionListWidget::itemEnter);
    connect(ui->stingerList, &QListWidget::currentItemChanged, this, &TransitionListWidget::stingerChange);
    // Slots run in the order they were connected, so the editor handles OK before our accepted()
    // does. Ours may make the panel read the stinger's clip setting again, and it hides the
    // browser.
    connect(ui->okCancel, &QDialogButtonBox::accepted, ui->stingerEditor, &StingerEditor::accepted);
    connect(ui->okCancel, &QDialogButtonBox::accepted, this, &TransitionListWidget::accepted);
    connect(ui->okCancel, &QDialogButtonBox::rejected, this, &TransitionListWidget::rejected);
    if (ProjectManager* project = ProjectManager::instance())
        connect(this, &TransitionListWidget::loaded, project, &ProjectManager::progressStep);
    // The worker copies each chosen file as it reads it; the scene is built from the copy.
    if (m_copies.isValid())
        m_reads.keepCopies(m_copies.path());
    connect(&m_reads, &ThumbnailQueue::fileRead, this, &TransitionListWidget::chosenRead);
    // The entry of a pick is dropped only here, not in chosenRead, so readsFor counts the panel as
    // waiting until the whole pick is done.
    connect(&m_reads, &ThumbnailQueue::pickRead, this, [this](quint64 pick) { m_readsFor.remove(pick); });
}

// The members go after this body in reverse order of declaration: m_reads before m_copies, so the
// queue is gone before the temporary folder it writes to is removed.
TransitionListWidget::~TransitionListWidget()
{
    // The stinger page is ours also while its tab is removed.
    if (ui->tabWidget->indexOf(m_stingerPage) < 0)
        delete m_stingerPage;
    delete ui;
}

void TransitionListWidget::setUpList(ListWidget* list)
{
    list->setIconSize(m_thumbnailSize);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    // This mode sets the drag and drop flags itself, so coming after the two calls above it leaves
    // both off; placed before them, it would leave them on.
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Hover events and mouse tracking drive the previews: without tracking the list emits no
    // itemEntered while no button is pressed, and the event filter waits for HoverLeave.
    list->setAttribute(Qt::WA_Hover, true);
    list->setMouseTracking(true);
    list->setItemDelegate(new ItemDelegate(list));
    list->installEventFilter(this);
}

bool TransitionListWidget::stingerShown() const
{
    return ui->tabWidget->count() > 1 && ui->tabWidget->currentWidget() == m_stingerPage;
}

// Call it after the lists are filled: it selects by path among the rows present. When no row
// matches, both lists stay without a current row, and OK then only closes the browser. With a null
// panel the tabs and rows stay as they were.
void TransitionListWidget::seCurrentItem(TransitionWidget* panel, bool fromButton)
{
    m_panel = panel;
    m_fromButton = fromButton;
    if (!panel)
        return;
    const int layer = panel->layer();
    if (layer > 0) {
        // Downstream layers have no stinger tab. The count check lets this run repeatedly for such
        // layers: with one tab left nothing is removed. Removing a tab does not destroy its page,
        // which is put back when a panel of layer 0 comes.
        if (ui->tabWidget->count() == 2)
            ui->tabWidget->removeTab(ui->tabWidget->indexOf(m_stingerPage));
        ui->name->setText(tr("DSK %1").arg(layer));
    } else {
        if (ui->tabWidget->count() == 1)
            ui->tabWidget->addTab(m_stingerPage, tr("Stinger"));
        ui->name->setText(tr("BKGD"));
        ui->stingerName->setText(tr("BKGD"));
    }
    ui->listWidget->setCurrentRow(-1);
    ui->stingerList->setCurrentRow(-1);

    const QString path = TransitionItems::mediaPath(panel->currentItem());
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        if (TransitionItems::mediaPath(ui->listWidget->item(row)) == path) {
            ui->listWidget->setCurrentRow(row);
            // The tab has to follow the selected row, because accepted() takes its choice from the
            // list of the tab shown.
            ui->tabWidget->setCurrentWidget(ui->Transition);
            return;
        }
    }
    if (layer > 0)
        return;
    for (int row = 0; row < ui->stingerList->count(); ++row) {
        if (TransitionItems::mediaPath(ui->stingerList->item(row)) == path) {
            ui->stingerList->setCurrentRow(row);
            ui->tabWidget->setCurrentWidget(m_stingerPage);
            return;
        }
    }
}

QStringList TransitionListWidget::contentsFiles() const
{
    return ContentsListSetting::files(TransitionItems::browserKey());
}

// Counts files, not rows, and so equals the number of loaded() steps loadItems emits: with 30
// transitions, 5 stingers and 2 own files it gives 37, even if one of them does not load.
int TransitionListWidget::itemCount() const
{
    return int(entries(kTransitions).size() + entries(kStingers).size() + contentsFiles().size());
}

// Appends to what the lists hold, so a second call without clearItems before it would show every
// scene twice. The user's own files go to the transitions list, also when one is a stinger scene.
void TransitionListWidget::loadItems()
{
    for (const QString& file : entries(kStingers))
        loadItem(ui->stingerList, file, true, true);
    for (const QString& file : entries(kTransitions))
        loadItem(ui->listWidget, file, true, true);
    for (const QString& file : contentsFiles())
        loadItem(ui->listWidget, file, false, true);
    // Only after the own files are in the list: the setting is rebuilt from the rows, and an
    // earlier call would store a list without them.
    updateContentSetting();
}

void TransitionListWidget::loadItem(ListWidget* list, const QString& path, bool isDefault, bool emitLoaded)
{
    QString why;
    if (MovieItem* item = TransitionItems::loadItem(path, m_thumbnailSize, list->font(), &why)) {
        // The mark keeps built-in scenes out of the stored list: updateContentSetting saves just
        // the rows without it.
        if (isDefault)
            item->setData(TransitionRole::Default, QStringLiteral("default"));
        // The clip is kept by shown name, not by path: a stinger shown as "Wipe" reads
        // "tq.wipe.mediapath". Without a stored value the role holds an empty string.
        if (TransitionItems::isStinger(item))
            item->setData(TransitionRole::StingerClip, QSettings().value(TransitionItems::clipKey(item)).toString());
        list->addItem(item);
    } else if (QFileInfo(path).isFile()) {
        // A missing one drops out of the stored files untold (updateContentSetting).
        ContentsListSetting::refuse(TransitionItems::browserKey(), path, why, ProgramWindow::FileAttempt::Reading);
    }
    // Emitted for a file that failed too, so that the progress still reaches the total of
    // itemCount.
    if (emitLoaded)
        emit loaded(100, 1);
}

// Stores the unmarked rows in list order. Rows hidden by the search count as well, since the
// filter hides them without removing them. After clearItems it would store an empty list.
void TransitionListWidget::updateContentSetting()
{
    QStringList files;
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        QListWidgetItem* item = ui->listWidget->item(row);
        if (!item->data(TransitionRole::Default).isValid())
            files << TransitionItems::mediaPath(item);
    }
    ContentsListSetting::store(TransitionItems::browserKey(), files);
}

void TransitionListWidget::clearItems()
{
    // A file chosen for the project that goes is not put into the next one's panel.
    m_reads.letGo();
    // With the map empty, a result that still arrives finds no panel in chosenRead and is dropped.
    m_readsFor.clear();
    for (ListWidget* list : {ui->listWidget, ui->stingerList}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    // The list's signals were blocked while it was cleared, so the editor has to be told here that
    // its item is gone.
    ui->stingerEditor->setCurrentItem(nullptr);
}

// The sender decides which list is filtered; anything but the stinger field filters the
// transitions. Text of spaces alone shows every row, other text is matched as typed: "right" keeps
// "CubeRight" and hides "Fade".
void TransitionListWidget::textFilterChanged(QString text)
{
    ListWidget* list = sender() == ui->stingerSearch ? ui->stingerList : ui->listWidget;
    const bool blank = text.trimmed().isEmpty();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        item->setHidden(!text.isEmpty() && !blank && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void TransitionListWidget::stingerChange(QListWidgetItem* current, QListWidgetItem*)
{
    ui->stingerEditor->setCurrentItem(current);
}

void TransitionListWidget::itemEnter(QListWidgetItem* item)
{
    // Only the transitions preview on hover; the stingers do not.
    MovieItem::playOnly(ui->listWidget, item);
}

bool TransitionListWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving either list ends the transitions' previews.
    if ((watched == ui->listWidget || watched == ui->stingerList) && event->type() == QEvent::HoverLeave) {
        MovieItem::stopAll(ui->listWidget);
        // The leave event ends here and does not reach the list; other events go on to the base
        // class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TransitionListWidget::accepted()
{
    ListWidget* list = stingerShown() ? ui->stingerList : ui->listWidget;
    QListWidgetItem* chosen = list->currentItem();
    TransitionWidget* panel = m_panel;
    if (chosen && panel) {
        const QString path = TransitionItems::mediaPath(chosen);
        QListWidgetItem* current = panel->currentItem();
        // An unchanged path is still queued while a read for this panel is pending. Say the panel
        // holds Fade, and CubeRight and then Fade are confirmed quickly: skipping Fade as already
        // current would let CubeRight arrive last and stay.
        if (path != TransitionItems::mediaPath(current) || readsFor(panel)) {
            // The chosen file is read anew, on a worker: it may have changed since the browser
            // listed it, and it may be slow to read. It goes into the panel once read
            // (chosenRead), after any chosen before it.
            ThumbnailQueue::Pick pick{{{path, 0}}, 0, ProgramWindow::newFilePick()};
            // Entered before the file is queued, so the panel can be found however soon the result
            // comes.
            m_readsFor.insert(pick.pick, panel);
            m_reads.queue(pick);
        } else if (stingerShown()) {
            // Same stinger, nothing pending: the scene stays, but its clip may have been changed
            // in the editor. transitionChange hands the row to the bus again and on the way reads
            // the clip setting anew.
            panel->transitionChange(current, nullptr);
        }
    }
    if (ProgramWindow* window = ProgramWindow::instance())
        window->hideTransitionList();
}

// A panel destroyed meanwhile leaves a null pointer in the map, which matches no living panel.
bool TransitionListWidget::readsFor(const TransitionWidget* panel) const
{
    for (const QPointer<TransitionWidget>& waiting : m_readsFor)
        if (waiting == panel)
            return true;
    return false;
}

void TransitionListWidget::chosenRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail,
                                      quint64 pick)
{
    // The panel comes from the pick, not from m_panel: the browser may be attached to another one
    // by now. Null when the reads were let go or the panel was destroyed.
    TransitionWidget* panel = m_readsFor.value(pick);
    if (!panel)
        return;
    const QString key = TransitionItems::panelKey(panel->layer());
    if (!ok) {
        ContentsListSetting::refuse(key, file.path, thumbnail.error, ProgramWindow::FileAttempt::Import, pick);
        return;
    }
    // Asked for now, not at OK, since a pick read earlier may have replaced the item. If CubeRight
    // failed before a queued Fade, the panel still holds Fade and there is nothing to swap.
    QListWidgetItem* current = panel->currentItem();
    if (file.path == TransitionItems::mediaPath(current))
        return;
    // The scene is built here from the copy the worker read: a file slow at every open (a share)
    // is not opened on this thread. One that does not load is told each time it is chosen and
    // stays out of the panel's files.
    if (file.copy.isEmpty()) {
        ContentsListSetting::refuse(key, file.path, tr("no copy of it could be written to read it from"),
                                    ProgramWindow::FileAttempt::Import, pick);
        return;
    }
    QString why;
    const QSize size = panel->thumbnailSize();
    // replaceItem takes over the new item, makes it current, hands it to the bus, deletes the old
    // one and stores the panel's files; current must not be used after it. On failure the panel is
    // left untouched.
    if (MovieItem* item =
            TransitionItems::loadWithTransition(file.path, size, panel->listWidgetFont(), &why, file.copy))
        panel->replaceItem(item, current);
    else
        ContentsListSetting::refuse(key, file.path, why, ProgramWindow::FileAttempt::Import, pick);
}

// Cancel withdraws nothing confirmed before: files already queued are read on and still go into
// their panels.
void TransitionListWidget::rejected()
{
    if (ProgramWindow* window = ProgramWindow::instance())
        window->hideTransitionList();
}
