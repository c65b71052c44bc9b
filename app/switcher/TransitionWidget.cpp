#include "app/switcher/TransitionWidget.h"

#include "app/contents/ContentsListSetting.h"
#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/project/ProjectManager.h"
#include "app/inputs/KinetTransition.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/TransitionItems.h"
#include "app/common/ProgramWindow.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/mix/ITransition.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const kDurationKey = "tq.transition.duration";

GfxTransition* busOf(int layer)
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->transition(layer) : nullptr;
}
} // namespace

void Ui_TransitionWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("TransitionWidget"));
    panel->resize(203, 110);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setMaximumHeight(2);
    verticalLayout->addWidget(frame);
    listWidget = new ListWidget(panel);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setFrameShape(QFrame::NoFrame);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row of thumbnails is enough: the strips stack in the main window's upper pane.
    listWidget->setMinimumHeight(40);
    verticalLayout->addWidget(listWidget);
    frame_12 = new QFrame(panel);
    frame_12->setObjectName(QStringLiteral("frame_12"));
    frame_12->setMinimumHeight(23);
    horizontalLayout = new QHBoxLayout(frame_12);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(6, 0, 6, 0);
    durationLabel = new QLabel(frame_12);
    durationLabel->setObjectName(QStringLiteral("durationLabel"));
    horizontalLayout->addWidget(durationLabel);
    durationSlider = new Slider(Qt::Horizontal, frame_12);
    durationSlider->setObjectName(QStringLiteral("durationSlider"));
    durationSlider->setFocusPolicy(Qt::NoFocus);
    durationSlider->setRange(1, 20);
    durationSlider->setValue(10);
    horizontalLayout->addWidget(durationSlider);
    transitionSelect = new QToolButton(frame_12);
    transitionSelect->setObjectName(QStringLiteral("transitionSelect"));
    transitionSelect->setIcon(QIcon(QStringLiteral(":/resources/appicons/gear.png")));
    transitionSelect->setIconSize(QSize(14, 14));
    transitionSelect->setAutoRaise(true);
    transitionSelect->setFocusPolicy(Qt::NoFocus);
    horizontalLayout->addWidget(transitionSelect);
    verticalLayout->addWidget(frame_12);
    retranslateUi(panel);
}

void Ui_TransitionWidget::retranslateUi(QWidget*)
{
    transitionSelect->setToolTip(tr("Transition Browser"));
}

const QStringList& TransitionWidget::defaultFiles()
{
    static const QStringList files = {
        QStringLiteral(":/resources/contents/transitions/Fade.ksprj"),
        QStringLiteral(":/resources/contents/transitions/BounceRight.ksprj"),
        QStringLiteral(":/resources/contents/transitions/SlideRight.ksprj"),
        QStringLiteral(":/resources/contents/transitions/CubeRight.ksprj"),
        QStringLiteral(":/resources/contents/transitions/SwingdoorRight.ksprj"),
        QStringLiteral(":/resources/contents/transitions/InsideRight.ksprj"),
    };
    return files;
}

TransitionWidget::TransitionWidget(QWidget* parent) : QWidget(parent), ui(new Ui_TransitionWidget)
{
    ui->setupUi(this);
    m_duration = QSettings().value(QLatin1String(kDurationKey), 8).toInt();

    ListWidget* list = ui->listWidget;
    list->setIconSize(m_thumbnailSize);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setAttribute(Qt::WA_Hover, true);
    list->setMouseTracking(true);
    auto* delegate = new ItemDelegate(list);
    delegate->setTopMargin(2);
    delegate->setEnableText(false);
    list->setItemDelegate(delegate);
    list->installEventFilter(this);

    connect(list, &QListWidget::currentRowChanged, this, &TransitionWidget::valueChanged);
    connect(list, &QListWidget::currentItemChanged, this, &TransitionWidget::transitionChange);
    connect(list, &QListWidget::itemEntered, this, &TransitionWidget::itemEnter);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { showTransitionList(); });
    connect(ui->transitionSelect, &QToolButton::clicked, this, &TransitionWidget::showTransitionList);
    connect(ui->durationSlider, &QSlider::valueChanged, this, &TransitionWidget::localDurationChange);
    connect(ui->durationSlider, &QSlider::valueChanged, this, &TransitionWidget::durationChanged);
    if (ProjectManager* project = ProjectManager::instance())
        connect(this, &TransitionWidget::loaded, project, &ProjectManager::progressStep);
}

TransitionWidget::~TransitionWidget()
{
    clearItems();
    delete ui;
}

void TransitionWidget::setTransitionLayer(int layer)
{
    m_layer = layer;
    m_itemCount = layer == 0 ? 6 : 2;
}

int TransitionWidget::controlLayout() const
{
    return m_layer == 0 ? LayoutType::Switcher : LayoutType::Dsk;
}

int TransitionWidget::controlIndex() const
{
    return m_layer == 0 ? 0 : m_layer - 1;
}

QStringList TransitionWidget::contentsFiles() const
{
    return ContentsListSetting::files(TransitionItems::panelKey(m_layer));
}

void TransitionWidget::loadItems()
{
    QStringList files = contentsFiles();
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString& f) { return !QFileInfo(f).isFile(); }),
                files.end());
    // The defaults after them, so that one that does not load leaves no gap.
    for (const QString& file : defaultFiles())
        if (!files.contains(file))
            files << file;
    for (const QString& file : files) {
        if (ui->listWidget->count() >= m_itemCount)
            break;
        loadMedia(file);
    }
    // The row the control model holds is the bus's transition from the start.
    ModelManager* model = ModelManager::instance();
    if (Variant* row = model ? model->variant(CommandType::DskSelectTransition, controlLayout(), controlIndex()) : nullptr)
        currentRowChange(row->strValue.toInt());
}

void TransitionWidget::loadMedia(const QString& path)
{
    QString why;
    if (MovieItem* item = TransitionItems::loadWithTransition(path, m_thumbnailSize, listWidgetFont(), &why))
        appendItem(item);
    else
        refuse(path, why);
    emit loaded(100, 1);
}

void TransitionWidget::refuse(const QString& path, const QString& why)
{
    ContentsListSetting::refuse(TransitionItems::panelKey(m_layer), path, why, ProgramWindow::FileAttempt::Reading);
}

void TransitionWidget::appendItem(QListWidgetItem* item)
{
    ui->listWidget->addItem(item);
}

void TransitionWidget::releaseAll()
{
    KinetEngine* engine = KinetEngine::instance();
    auto release = [engine](ITransition* transition) {
        if (engine && transition)
            engine->releaseTransition(transition);
    };
    for (int row = 0; row < ui->listWidget->count(); ++row)
        release(TransitionItems::transitionOf(ui->listWidget->item(row)));
    for (const std::unique_ptr<ITransition>& retired : m_retired)
        release(retired.get());
    m_retired.clear();
    m_clipHolder = nullptr;
    m_clipOpening = nullptr;
    m_handOverDue = false;
}

void TransitionWidget::retire(QListWidgetItem* item)
{
    ITransition* transition = TransitionItems::transitionOf(item);
    if (!transition)
        return;
    TransitionItems::setTransition(item, nullptr);
    GfxTransition* bus = busOf(m_layer);
    if (bus && bus->transition() == transition) {
        // Its take plays on: it goes once the bus has let go of it.
        m_retired.emplace_back(transition);
        return;
    }
    if (m_clipHolder == transition)
        m_clipHolder = nullptr;
    if (m_clipOpening == transition)
        m_clipOpening = nullptr;
    delete transition;
}

bool TransitionWidget::handToBus()
{
    m_handOverDue = false;
    GfxTransition* bus = busOf(m_layer);
    QListWidgetItem* current = currentItem();
    if (!bus || !current)
        return false;
    // Followed before it is asked: a take that ends between a refusal and the following would
    // leave the row off the bus for good.
    connect(bus, &GfxTransition::transitionState, this, &TransitionWidget::busStateChanged,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
    ITransition* wanted = TransitionItems::transitionOf(current);
    // A clip still being opened for a stinger no longer chosen is let go of.
    if (m_clipOpening && m_clipOpening != wanted)
        if (auto* scene = dynamic_cast<KinetTransition*>(m_clipOpening))
            scene->stopOpeningClip();
    m_clipOpening = nullptr;
    // A stinger's clip is set while no take plays it; the one playing keeps its clip. Its file
    // is opened on a reader thread: the hand-over follows once it is open (clipOpened).
    if (wanted && wanted->isStinger()) {
        const QString clip = QSettings().value(TransitionItems::clipKey(current)).toString();
        bool taken = true;
        if (!clip.isEmpty()) {
            if (auto* scene = dynamic_cast<KinetTransition*>(wanted)) {
                const KinetTransition::ClipChange change =
                    scene->openStingerClip(clip, [this, wanted](bool ok) { clipOpened(wanted, ok); });
                if (change == KinetTransition::ClipChange::Opening) {
                    m_clipOpening = wanted;
                    return false;
                }
                taken = change == KinetTransition::ClipChange::Taken;
            } else {
                taken = wanted->setStingerPath(clip);
            }
        }
        if (!taken) {
            m_handOverDue = true;
            return false;
        }
    }
    return putOnBus(bus, wanted);
}

bool TransitionWidget::putOnBus(GfxTransition* bus, ITransition* wanted)
{
    // The bus refuses while a take plays its transition: the hand-over follows the take.
    if (bus->transition() != wanted && !bus->setTransition(wanted)) {
        m_handOverDue = true;
        return false;
    }
    // What the bus let go of: a stinger's clip goes, and transitions of rows taken away go.
    if (m_clipHolder && m_clipHolder != wanted)
        m_clipHolder->setStingerPath(QString());
    m_clipHolder = wanted && wanted->isStinger() ? wanted : nullptr;
    m_retired.clear();
    return true;
}

void TransitionWidget::clipOpened(ITransition* stinger, bool taken)
{
    if (m_clipOpening != stinger)
        return;
    m_clipOpening = nullptr;
    GfxTransition* bus = busOf(m_layer);
    if (!bus || stinger != TransitionItems::transitionOf(currentItem()))
        return;
    // Refused: a take plays the stinger, whose clip follows once it has ended.
    if (!taken) {
        m_handOverDue = true;
        return;
    }
    const bool onBus = putOnBus(bus, stinger);
    showDuration();
    if (onBus)
        followLever();
}

void TransitionWidget::busStateChanged(int bus, int state)
{
    // The take has ended: the bus takes the row chosen meanwhile at rest, with the take's result
    // standing (the incoming source on program, the lever where the take left it).
    if (bus == m_layer && state == GfxTransition::Idle && m_handOverDue && handToBus())
        showDuration();
}

void TransitionWidget::clearItems()
{
    const QSignalBlocker block(ui->listWidget);
    releaseAll();
    for (int row = 0; row < ui->listWidget->count(); ++row)
        TransitionItems::destroyTransition(ui->listWidget->item(row));
    ui->listWidget->clear();
}

void TransitionWidget::resetItems()
{
    // Every transition of the panel leaves its bus first (a take of one ends): no frame reaches
    // one that is rebuilt.
    releaseAll();
    QListWidgetItem* current = currentItem();
    const QSignalBlocker block(ui->listWidget);
    for (int row = ui->listWidget->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = ui->listWidget->item(row);
        const QString path = TransitionItems::mediaPath(item);
        TransitionItems::destroyTransition(item);
        QString why;
        if (ITransition* rebuilt = path.isEmpty() ? nullptr : TransitionItems::createTransition(path, &why)) {
            TransitionItems::setTransition(item, rebuilt);
            continue;
        }
        // Without its transition the item would hand a destroyed object to the bus: drop it.
        if (item == current)
            current = nullptr;
        delete ui->listWidget->takeItem(row);
        // One that went away is skipped at the next start, as a missing stored file is.
        if (QFileInfo(path).isFile())
            refuse(path, why);
    }
    if (!current && ui->listWidget->count() > 0)
        current = ui->listWidget->item(0);
    if (current)
        ui->listWidget->setCurrentItem(current);
    transitionChange(current, nullptr);
}

QListWidgetItem* TransitionWidget::currentItem() const
{
    return ui->listWidget->currentItem();
}

QFont TransitionWidget::listWidgetFont() const
{
    return ui->listWidget->font();
}

void TransitionWidget::transitionChange(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current || current != currentItem() || !KinetEngine::instance())
        return;
    const bool onBus = handToBus();
    showDuration();
    if (onBus)
        followLever();
}

void TransitionWidget::followLever()
{
    // A bus the lever holds (part way, or armed at rest) shows the new transition at the lever's
    // position; one at rest stays so. One that waits for a take to end is handed over at rest
    // (moving the one that plays would stop its take).
    GfxTransition* bus = busOf(m_layer);
    if (m_layer == 0 && bus && bus->isSeekingActive())
        if (CommandManager* commands = CommandManager::instance())
            commands->switcherSlider(CommandManager::LeverReach::HeldBuses);
}

void TransitionWidget::showDuration()
{
    ITransition* transition = TransitionItems::transitionOf(currentItem());
    Slider* slider = ui->durationSlider;
    // What it sets on the slider (a stinger's clip length, or the clamp of a new maximum) is
    // shown, not kept as the duration set.
    const QScopedValueRollback<bool> showing(m_showingDuration, true);
    if (transition && transition->isStinger()) {
        const double seconds = transition->stingerDuration();
        const int ticks = qBound(1, seconds > 0 ? int(seconds * 10) : m_duration, 100);
        slider->setMaximum(ticks);
        slider->setValue(ticks);
        slider->setEnabled(false);
    } else {
        slider->setMaximum(20);
        slider->setEnabled(true);
        slider->setValue(m_duration);
    }
}

void TransitionWidget::currentRowChange(int row)
{
    ui->listWidget->setCurrentRow(row == ui->listWidget->count() ? 0 : row);
}

void TransitionWidget::localDurationChange(int ticks)
{
    const double seconds = ticks * 0.1;
    if (GfxTransition* bus = busOf(m_layer))
        bus->setTimeScale(seconds);
    ui->durationLabel->setText(QString::asprintf("%2.1f", seconds) + QStringLiteral(" sec"));
    QListWidgetItem* current = currentItem();
    if (m_showingDuration || (current && TransitionItems::isStinger(current)))
        return;
    // Set by the slider, a remote line, a macro or a project: the duration from now on, which
    // every row that is no stinger shows. One dragged on the slider is the next run's too.
    m_duration = ticks;
    if (ui->durationSlider->isMousePressed()) {
        QSettings settings;
        settings.setValue(QLatin1String(kDurationKey), ticks);
        settings.sync();
    }
}

void TransitionWidget::durationChange(int ticks)
{
    // A stinger's duration is its clip's; any other is held to what the slider can set (a value
    // read from a file may lie beyond it). The control value then holds the slider's.
    QListWidgetItem* current = currentItem();
    if (!current || !TransitionItems::isStinger(current)) {
        ui->durationSlider->setValue(ticks);
        m_duration = ui->durationSlider->value();
    }
    if (ui->durationSlider->value() == ticks)
        return;
    ModelManager* model = ModelManager::instance();
    if (Variant* value = model ? model->variant(CommandType::DskDuration, controlLayout(), controlIndex()) : nullptr) {
        const QSignalBlocker block(value);
        value->setValue(ui->durationSlider->value());
    }
}

void TransitionWidget::replaceItem(QListWidgetItem* newItem, QListWidgetItem* oldItem)
{
    ListWidget* list = ui->listWidget;
    {
        const QSignalBlocker block(list);
        const int row = qMax(0, list->currentRow());
        list->insertItem(row, newItem);
        list->setCurrentItem(newItem);
        transitionChange(newItem, nullptr);
        if (oldItem) {
            // The old one goes once its bus has let go of it (after a take of it that plays).
            retire(oldItem);
            delete oldItem;
        }
    }
    QStringList files;
    for (int row = 0; row < list->count() && row < m_itemCount; ++row)
        files << TransitionItems::mediaPath(list->item(row));
    ContentsListSetting::store(TransitionItems::panelKey(m_layer), files);
}

void TransitionWidget::itemEnter(QListWidgetItem* item)
{
    MovieItem::playOnly(ui->listWidget, item);
}

void TransitionWidget::showTransitionList()
{
    if (!currentItem())
        return;
    if (ProgramWindow* window = ProgramWindow::instance())
        window->showTransitionList(this, sender() == ui->transitionSelect);
}

bool TransitionWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool left = event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave;
    if (watched == ui->listWidget && left) {
        MovieItem::stopAll(ui->listWidget);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
