/*
 * Carries the dialog from the start-up choice to a loaded project. The constructor settles which
 * file opens by itself and fills the format combos and the template list; showEvent() then either
 * reads that file and sets a timer for accept(), or rebuilds the recent list. Buttons, double
 * clicks, Enter, import and that timer meet in accept(), which takes the document from the current
 * item of m_currentList and the format from the combos, so these must agree before it is called.
 * hideEvent() drops the manager connections and the pending flag, ready for the next showing.
 */
#include "app/shell/ProjectDialog.h"

#include "app/control/ModelData.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectFile.h"
#include "app/project/ProjectManager.h"
#include "app/common/Identity.h"
#include "app/shell/PaintNow.h"
#include "app/studio/library/MovieItem.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGLFormat>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QUrl>

#ifndef TQ_MAKER_SITE
// Used by manual(), which joins it with "/support" at compile time. A build that defines it must
// therefore give a string literal, with no slash at the end.
#define TQ_MAKER_SITE "https://www.brellin.example"
#endif

ProjectDialog::ProjectDialog(QWidget* parent, const QString& path)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    qRegisterMetaType<SizeDefinition>("SizeDefinition");
    QSettings settings;
    const QString suffix = Identity::projectSuffix();
    // The setting takes precedence over the path argument. A last project that is gone or has
    // another suffix is passed over here without a message.
    if (settings.value(QStringLiteral("openProjectAtStartup"), false).toBool() || path == QLatin1String("last")) {
        const QString last = settings.value(QStringLiteral("lastProject")).toString();
        const QFileInfo info(last);
        if (!last.isEmpty() && info.exists() && info.suffix() == suffix)
            m_projectFile = last;
    } else {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.exists() && info.isFile() && info.suffix() == suffix) {
            m_projectFile = path;
        } else if (!path.isEmpty() && info.suffix() == suffix) {
            // Named on the command line but missing (or a folder): the operator hears of it.
            QJsonObject none;
            // The call is made for the reason text alone; the document is dropped. showEvent()
            // later passes path and reason to the operator.
            ProjectFile::read(path, none, &m_startFailure);
            m_startFailurePath = path;
        }
    }

    m_ui.setupUi(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    m_ui.progressContainer->hide();

    // Names are compared without spaces, so "United States" is looked up as "UnitedStates". This
    // must be settled before initialize(), which derives the default rate from it.
    m_ntscRegion = SizeDefinition::ntscCountries().contains(QLocale::countryToString(QLocale::system().country()).remove(QLatin1Char(' ')));

    const QFontMetrics metrics(font());
    // Tabs get the width of the widest title, at least 90, plus 10: a widest title of 120 pixels
    // gives 130, one of 70 gives 100.
    int tabWidth = 90;
    for (int i = 0; i < m_ui.tabWidget->count(); ++i)
        tabWidth = qMax(tabWidth, metrics.horizontalAdvance(m_ui.tabWidget->tabText(i)));
    m_ui.tabWidget->setTabBarWidth(tabWidth + 10);

    // initTemplate() reads the canvas and rate combos that initialize() fills, so the order is
    // fixed. Both run before the connections below, so that filling lists and spin boxes does not
    // set off the slots that rewrite a working document.
    initialize();
    initTemplate();

    connect(m_ui.tabWidget, &QTabWidget::currentChanged, this, &ProjectDialog::tabChange);
    connect(m_ui.projectList, &QListWidget::currentRowChanged, this, &ProjectDialog::projectSelecton);
    connect(m_ui.projectList, &QListWidget::itemDoubleClicked, this, qOverload<QListWidgetItem*>(&ProjectDialog::openProject));
    connect(m_ui.projectList, &QListWidget::customContextMenuRequested, this, &ProjectDialog::showContextMenu);
    // The template list shares its slots with the project list. They ignore the row or item passed
    // and go by m_currentList, which tabChange() keeps in step with the visible tab.
    connect(m_ui.templatetList, &QListWidget::currentRowChanged, this, &ProjectDialog::projectSelecton);
    connect(m_ui.templatetList, &QListWidget::itemDoubleClicked, this, qOverload<QListWidgetItem*>(&ProjectDialog::openProject));
    connect(m_ui.canvasSizeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { canvasChange(m_ui.canvasSizeCombo->itemText(index)); });
    connect(m_ui.fpsCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { frameRateChange(m_ui.fpsCombo->itemText(index)); });
    connect(m_ui.customWidth, qOverload<int>(&QSpinBox::valueChanged), this, &ProjectDialog::customChange);
    connect(m_ui.customHeight, qOverload<int>(&QSpinBox::valueChanged), this, &ProjectDialog::customChange);
    connect(m_ui.openBtn, &QPushButton::clicked, this, qOverload<>(&ProjectDialog::openProject));
    connect(m_ui.createBtn, &QPushButton::clicked, this, qOverload<>(&ProjectDialog::openProject));
    connect(m_ui.importBtn, &QPushButton::clicked, this, &ProjectDialog::importProject);

    QTimer::singleShot(1000, this, &ProjectDialog::openGLVersionCheck);
}

ProjectDialog::~ProjectDialog()
{
    qDebug() << "destroy ProjectDialog";
}

// Drawn at the size of m_iconSize, so an item without a snapshot takes the same room in the list
// as one with a picture.
QPixmap ProjectDialog::fallbackThumbnail() const
{
    return MovieItem::makeIcon(QImage(), 140, 78, 4);
}

void ProjectDialog::initialize()
{
    for (QListWidget* list : {m_ui.projectList, m_ui.templatetList}) {
        list->setIconSize(m_iconSize);
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
        // Must follow setViewMode(): icon mode turns dragging on by itself, and NoDragDrop
        // switches dragging and dropping off again.
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->setWordWrap(true);
        list->setResizeMode(QListView::Adjust);
        list->setAttribute(Qt::WA_Hover);
        list->setItemDelegate(new ItemDelegate(list));
    }
    m_currentList = m_ui.projectList;
    const QFontMetrics metrics(font());
    // The label is fixed at the widest of these texts, at least 90 pixels, so that its width stays
    // the same as the loading stage changes.
    int labelWidth = 90;
    for (const char* text : {"GPU Initialize...", "Loading Device...", "Loading Clip...", "Loading Still...", "Loading Audio...",
                             "Loading M/E...", "Loading Transition..."})
        labelWidth = qMax(labelWidth, metrics.horizontalAdvance(tr(text)));
    m_ui.progressLabel->setFixedWidth(labelWidth);

    // Formats: custom fields, region default, canvas table.
    for (QSpinBox* box : {m_ui.customWidth, m_ui.customHeight}) {
        // The step of 2 applies to the arrows and the wheel; a typed number is kept as it is
        // within the range. setValue() clamps too, so a stored width of 200 shows as 240.
        box->setRange(240, 7680);
        box->setSingleStep(2);
    }
    m_ui.customWidth->setValue(1920);
    m_ui.customHeight->setValue(1080);
    m_ui.customContainer->hide();
    // The preset starts with the same format that the combos are set to at the end of this method.
    // canvasChange() takes its preferred rate from here, so the values count even before a project
    // is accepted.
    ProjectModel::VideoOutput* video = m_preset.videoOutput();
    video->width = 1920;
    video->height = 1080;
    video->frameRate = m_ntscRegion ? 59.94 : 50;
    video->interlaced = true;
    m_preset.audioOutput()->sampleRate = 48000;

    // Holds until the method ends. reloadSize() puts its own blocker on the same combo, and that
    // one restores the blocked state it found.
    const QSignalBlocker block(m_ui.canvasSizeCombo);
    for (const SizeDefinition& definition : SizeDefinition::canvasSizes()) {
        // A definition without a name stands for a separator line, which carries no size.
        if (definition.name.isEmpty()) {
            m_ui.canvasSizeCombo->insertSeparator(m_ui.canvasSizeCombo->count());
            continue;
        }
        // "CUSTOM" is shown without a size because its size changes and reloadSize() finds the
        // entry by exactly this text. Another definition, say "HD" at 1920 by 1080, reads "HD
        // (1920x1080)".
        const QString text = definition.name == QLatin1String("CUSTOM")
                                 ? QStringLiteral("%1").arg(definition.name)
                                 : QStringLiteral("%1 (%2x%3)").arg(definition.name).arg(definition.size.width()).arg(definition.size.height());
        // addItem() stores its data under Qt::UserRole, which is 256 and so equals SizeRole, the
        // role currentSize() reads.
        m_ui.canvasSizeCombo->addItem(text, QVariant::fromValue(definition));
    }
    reloadSize(QStringLiteral("HD"), QSize(1920, 1080));
    reloadFps(currentSize(), video->frameRate, video->interlaced);
}

// Gives the "Blank" item the APPLICATION block that a project file carries, so that selecting and
// accepting it need no special case. DEFINE is left out; reloadSize() then finds the canvas by its
// size.
void ProjectDialog::initTemplate()
{
    ModelData data(nullptr);
    QJsonObject document = data.defaultJson();
    const SizeDefinition size = currentSize();
    QJsonObject application{{"APPNAME", QCoreApplication::applicationName()},
                            {"VERSION", Identity::version()},
                            {"RESOLUTION", QStringLiteral("%1x%2").arg(size.size.width()).arg(size.size.height())},
                            {"FRAMERATE", SizeDefinition::rateValue(m_ui.fpsCombo->currentData(RateRole).toDouble())},
                            {"INTERLACED", m_ui.fpsCombo->currentData(InterlacedRole).toBool()}};
    document.insert(QStringLiteral("APPLICATION"), application);
    auto* item = new QListWidgetItem(QIcon(fallbackThumbnail()), tr("Blank"));
    // The document is stored twice. DocumentRole stays as it was made, while WorkingDocumentRole
    // takes the user's format changes and is the one accept() loads.
    item->setData(DocumentRole, document);
    item->setData(WorkingDocumentRole, document);
    // Not a file path: accept() hands this text to projectLoad() where a real item gives its path.
    item->setData(PathRole, tr("Untitled"));
    m_ui.templatetList->addItem(item);
    m_ui.templatetList->setCurrentItem(item);
}

QListWidgetItem* ProjectDialog::loadProject(const QString& path, bool atTop, QString* reason)
{
    const QString last = QSettings().value(QStringLiteral("lastProject")).toString();
    QJsonObject top;
    if (!ProjectFile::read(path, top, reason))
        return nullptr;
    const QJsonObject application = top.value(QStringLiteral("APPLICATION")).toObject();
    QPixmap pixmap = MediaManager::pixmapFrom(application.value(QStringLiteral("SNAPSHOT")).toString());
    if (pixmap.isNull())
        pixmap = fallbackThumbnail();
    // baseName() stops at the first dot, so a file named "show.v2.abc" is listed as "show".
    auto* item = new QListWidgetItem(QIcon(pixmap), QFileInfo(path).baseName());
    item->setData(DocumentRole, top);
    item->setData(WorkingDocumentRole, top);
    item->setData(PathRole, path);
    if (atTop)
        m_ui.projectList->insertItem(0, item);
    else
        m_ui.projectList->addItem(item);
    // Unless the caller blocks the list's signals, a new selection runs projectSelecton(), which
    // fills the combos and enables the buttons.
    if (path == last)
        m_ui.projectList->setCurrentItem(item);
    return item;
}

bool ProjectDialog::loadProject(QString* reason)
{
    QListWidgetItem* item = nullptr;
    {
        // With signals blocked, the selection does not reach projectSelecton(), which would enable
        // the Open button. The format is taken from the document below instead, as accept() reads
        // it from the combos.
        const QSignalBlocker block(m_ui.projectList);
        item = loadProject(m_projectFile, false, reason);
        if (item)
            m_ui.projectList->setCurrentItem(item);
    }
    if (!item)
        return false;
    const QJsonObject application = item->data(DocumentRole).toJsonObject().value(QStringLiteral("APPLICATION")).toObject();
    const QString rate = application.value(QStringLiteral("FRAMERATE")).toString();
    const bool interlaced = application.value(QStringLiteral("INTERLACED")).toBool(false);
    const QSize size = SizeDefinition::parseResolution(application.value(QStringLiteral("RESOLUTION")).toString());
    const QString define = application.value(QStringLiteral("DEFINE")).toString();
    m_ui.openBtn->setEnabled(false);
    {
        const QSignalBlocker block(m_ui.canvasSizeCombo);
        reloadSize(define, size);
        reloadFps(currentSize(), rate.toDouble(), interlaced);
    }
    // The delay lets the event loop show the dialog before the synchronous load begins. accept()
    // then finds the item through m_currentList, which showEvent() has already pointed at the
    // project list.
    QTimer::singleShot(300, this, &ProjectDialog::accept);
    return true;
}

void ProjectDialog::showOpenFailure(const QString& path, const QString& reason)
{
    qWarning().noquote() << QStringLiteral("Cannot open project %1: %2").arg(path, reason);
    // Only one message shows at a time. Closing the old box also deletes it, and the QPointer
    // turns null by itself when that happens.
    if (m_openFailureBox)
        m_openFailureBox->close();
    auto* box = new QMessageBox(QMessageBox::Warning, Identity::product(), ProjectFile::openFailureText(path, reason),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("projectOpenFailedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_openFailureBox = box;
    // open() returns at once, so the caller goes on while the message is still showing.
    box->open();
}

void ProjectDialog::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.importBtn, m_ui.openBtn, m_ui.createBtn, m_ui.tabWidget,
                                                      m_ui.projectList, m_ui.projectContainer})
        w->setEnabled(enabled);
}

void ProjectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ProjectManager* manager = ProjectManager::instance()) {
        // UniqueConnection keeps a second show event without a hide between them from connecting
        // twice, which would count each progress step double.
        connect(manager, &ProjectManager::progressRangeChanged, this, &ProjectDialog::progressRange, Qt::UniqueConnection);
        connect(manager, &ProjectManager::progressStepChanged, this, &ProjectDialog::progressStep, Qt::UniqueConnection);
    }
    {
        // Clearing changes the current row; blocked, it does not run projectSelecton() on a list
        // that is about to be refilled.
        const QSignalBlocker block(m_ui.projectList);
        m_ui.projectList->clear();
    }
    m_progressValue = 0;
    m_ui.progressContainer->hide();
    m_ui.progressBar->setValue(0);
    m_ui.progressLabel->hide();
    m_ui.tabWidget->setCurrentIndex(0);
    // Set by hand because the tab widget sends no change signal when tab 0 is already current.
    m_currentList = m_ui.projectList;

    if (!m_projectFile.isEmpty()) {
        setControlsEnabled(false);
        QString reason;
        if (loadProject(&reason))
            return;
        // A start file that cannot be read: said once, then the dialog works as on a first start.
        m_startFailurePath = m_projectFile;
        m_startFailure = reason;
        m_projectFile.clear();
    }
    if (!m_startFailurePath.isEmpty()) {
        // Copied and cleared before the message is queued, so that the next showing does not
        // repeat it.
        const QString path = m_startFailurePath;
        const QString reason = m_startFailure;
        m_startFailurePath.clear();
        m_startFailure.clear();
        // After the show, so that the message sits over the dialog.
        QTimer::singleShot(0, this, [this, path, reason] { showOpenFailure(path, reason); });
    }
    m_ui.progressBar->hide();
    setControlsEnabled(true);
    // Must come before the loop: if the last project is among the files, loadProject() selects it
    // and projectSelecton() enables Open again.
    m_ui.openBtn->setEnabled(false);
    QStringList files = QSettings().value(QStringLiteral("recentProjectFiles")).toStringList();
    for (auto it = files.begin(); it != files.end();) {
        const QFileInfo info(*it);
        if (info.exists() && info.isFile()) {
            loadProject(*it, false);
            ++it;
        } else {
            // Only the local list shrinks. The stored setting keeps the entry, so a file that is
            // away for now is listed again once it is back.
            it = files.erase(it);
        }
    }
    if (files.isEmpty()) {
        m_ui.tabWidget->setCurrentIndex(1);
        m_currentList = m_ui.templatetList;
        projectSelecton(m_ui.templatetList->currentRow());
    }
}

void ProjectDialog::hideEvent(QHideEvent* event)
{
    // startAcceptance() sets this flag and nothing else clears it, so without this line the next
    // showing would ignore the Open button.
    m_acceptPending = false;
    if (ProjectManager* manager = ProjectManager::instance()) {
        disconnect(manager, &ProjectManager::progressRangeChanged, this, &ProjectDialog::progressRange);
        disconnect(manager, &ProjectManager::progressStepChanged, this, &ProjectDialog::progressStep);
    }
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QDialog::hideEvent(event);
}

void ProjectDialog::tabChange(int index)
{
    // The list must be switched first, since projectSelecton() reads the current item from it.
    m_currentList = index == 1 ? m_ui.templatetList : m_ui.projectList;
    projectSelecton(m_currentList->currentRow());
}

// Lets one request through per showing, so a double click followed by Enter starts a single
// acceptance. The start timer and the import call accept() directly and rely on m_accepting
// instead.
void ProjectDialog::startAcceptance()
{
    if (m_acceptPending)
        return;
    m_acceptPending = true;
    accept();
}

void ProjectDialog::openProject()
{
    startAcceptance();
}

void ProjectDialog::openProject(QListWidgetItem*)
{
    startAcceptance();
}

void ProjectDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_ui.projectList->currentItem())
        startAcceptance();
    // Escape cancels File > New (a project is open and stays); the start dialog, with no
    // project behind it, swallows it as every other key.
    ProjectManager* manager = ProjectManager::instance();
    if (event->key() == Qt::Key_Escape && !m_accepting && manager && manager->engine())
        reject();
    // The base class is not called, so QDialog's own handling of Escape and Enter does not take
    // place.
    event->accept();
}

void ProjectDialog::accept()
{
    QListWidgetItem* item = m_currentList ? m_currentList->currentItem() : nullptr;
    if (!item)
        return;
    // Stops a second call that arrives while the engine start or the load below is still running.
    if (m_accepting)
        return;
    // Clears the flag on each way out, the failed engine start included. On success it is still
    // set while QDialog::accept() sends its signals.
    struct Accepting {
        bool& flag;
        explicit Accepting(bool& f) : flag(f) { flag = true; }
        ~Accepting() { flag = false; }
    } accepting(m_accepting);
    m_ui.progressContainer->show();
    m_ui.progressLabel->setText(tr("GPU initialization..."));
    m_ui.progressLabel->show();
    m_ui.progressBar->show();
    setControlsEnabled(false);

    // The preset is filled from the combos, not from the document, so they must already show the
    // selected item's format.
    const SizeDefinition size = currentSize();
    ProjectModel::VideoOutput* video = m_preset.videoOutput();
    video->definition = size.name;
    video->width = size.size.width();
    video->height = size.size.height();
    video->frameRate = m_ui.fpsCombo->currentData(RateRole).toDouble();
    video->interlaced = m_ui.fpsCombo->currentData(InterlacedRole).toBool();
    // Shown before the engine starts, without running the event loop: the start runs nothing
    // that is queued (timers, sockets, a service's answer) until it has ended.
    paintNow(this);

    const QJsonObject document = item->data(WorkingDocumentRole).toJsonObject();
    const QString path = item->data(PathRole).toString();
    ProjectManager* manager = ProjectManager::instance();
    manager->setJsonObject(document);
    bool fresh = false;
    // A later acceptance finds the engine running and only loads. fresh tells projectLoad()
    // whether the engine was started just now.
    if (!manager->engine()) {
        if (!manager->initializeEngine(m_preset)) {
            QDialog::reject();
            return;
        }
        fresh = true;
    }
    manager->projectLoad(path, m_preset, fresh);
    // Cleared only after the load, so the next showing offers the recent list instead of opening
    // the same file again. After a failed engine start the path is kept.
    m_projectFile.clear();
    QDialog::accept();
}

void ProjectDialog::reject()
{
    QDialog::reject();
}

void ProjectDialog::importProject()
{
    QSettings settings;
    ProjectManager* manager = ProjectManager::instance();
    const QString start = settings.value(QStringLiteral("lastProjectDir"), manager ? manager->contentsSettings()->homePath : QString()).toString();
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), start, QStringLiteral("project (*.%1)").arg(Identity::projectSuffix()));
    if (path.isEmpty())
        return;
    // Stored before the file is read, so the folder is remembered even if the project turns out to
    // be unreadable.
    settings.setValue(QStringLiteral("lastProjectDir"), QFileInfo(path).absolutePath());
    QJsonObject document;
    QString reason;
    if (!ProjectFile::read(path, document, &reason)) {
        showOpenFailure(path, reason);
        return;
    }
    // A project already in the list is reused rather than added twice. Paths are compared as plain
    // text, so two spellings of one file count as different.
    for (int i = 0; i < m_ui.projectList->count(); ++i) {
        QListWidgetItem* item = m_ui.projectList->item(i);
        if (item->data(PathRole).toString() == path) {
            // Switching the tab makes tabChange() point m_currentList at the project list.
            // accept() would otherwise take the current template.
            m_ui.tabWidget->setCurrentIndex(0);
            m_ui.projectList->setCurrentItem(item);
            accept();
            return;
        }
    }
    if (QListWidgetItem* item = loadProject(path, true, &reason)) {
        m_ui.tabWidget->setCurrentIndex(0);
        m_ui.projectList->setCurrentItem(item);
        accept();
    } else {
        showOpenFailure(path, reason);
    }
}

void ProjectDialog::showContextMenu(const QPoint& pos)
{
    auto* list = qobject_cast<QListWidget*>(sender());
    if (!list || list->count() == 0)
        return;
    QListWidgetItem* item = list->itemAt(pos);
    if (!item)
        return;
    Menu menu;
    QAction* remove = menu.addAction(tr("Remove"));
    if (menu.exec(QCursor::pos()) != remove)
        return;
    QSettings settings;
    QStringList files = settings.value(QStringLiteral("recentProjectFiles")).toStringList();
    // Takes out each entry with this path. The project file itself stays on disk.
    files.removeAll(item->data(PathRole).toString());
    settings.setValue(QStringLiteral("recentProjectFiles"), files);
    settings.sync();
    // The destructor of a list item also takes it out of its list widget.
    delete item;
}

void ProjectDialog::progressRange(int minimum, int maximum)
{
    m_ui.progressBar->setRange(minimum, maximum);
}

void ProjectDialog::progressStep(int type, int step)
{
    switch (type) {
    case 1: m_ui.progressLabel->setText(tr("Loading Device...")); break;
    case 2: m_ui.progressLabel->setText(tr("Loading Clip...")); break;
    case 3: m_ui.progressLabel->setText(tr("Loading Still...")); break;
    case 4: m_ui.progressLabel->setText(tr("Loading M/E...")); break;
    case 5: m_ui.progressLabel->setText(tr("Loading Audio...")); break;
    case 100: m_ui.progressLabel->setText(tr("Loading Transition...")); break;
    default: break;
    }
    // step is an increment, not a position. With a maximum of 100, a value of 95 and a step of 10
    // give 100; a negative maximum counts as 0. An unknown type still moves the bar but keeps the
    // earlier text.
    m_progressValue = qBound(0, m_progressValue + step, qMax(0, m_ui.progressBar->maximum()));
    m_ui.progressBar->setValue(m_progressValue);
    // Mid-load: painted, the event loop left alone.
    paintNow(m_ui.progressContainer);
}

void ProjectDialog::openGLVersionCheck()
{
    // The flags add up: a display with a higher desktop version also has the 2.1 bit set, so one
    // test is enough.
    if (QGLFormat::openGLVersionFlags() & QGLFormat::OpenGL_Version_2_1)
        return;
    QMessageBox::critical(nullptr, tr("OpenGL features missing"),
                          tr("OpenGL version 2.1 or higher is required to run this program.\nThe program will now exit."),
                          QMessageBox::Ok);
    reject();
}

void ProjectDialog::manual()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(TQ_MAKER_SITE "/support")));
}
