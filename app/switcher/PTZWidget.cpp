/*
 * Shows the camera slots and the presets of the selected one, and sends preset recalls to the
 * cameras. Rows stand for numbers throughout: a camera row is its slot index and a preset row its
 * zero-based preset, with one added only for display and for Pelco D. cameraChange rebuilds the
 * preset list from the slot's PTZ settings and then applies the search filter again. presetGo
 * stores the chosen preset in the slot and sends it through the serving link or the slot's own
 * source. After a load, initialize selects the first camera and starts the timer that leads to
 * cameraInit.
 */
#include "app/switcher/PTZWidget.h"

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/common/ProgramWindow.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/ptz/PtzCommand.h"
#include "libcamctl/registry/PtzManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Item role for a preset's plain name, without the number that the item's text puts in front of
// it.
constexpr int kNameRole = Qt::UserRole;

MediaGroup* cameraSlot(int slot)
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(LayoutType::Cam, slot) : nullptr;
}

// Counts slots upward from 0 until itemOfType returns null, so the camera slots must be
// contiguous. Without a media manager the fixed slot count is used, and cameraSlot then returns
// null for each of them.
int cameraCount()
{
    MediaManager* inputs = MediaManager::instance();
    if (!inputs)
        return SlotCount::Cam;
    int count = 0;
    while (inputs->itemOfType(LayoutType::Cam, count))
        ++count;
    return count;
}

// The link is looked up by port name on every use and not kept; the result is null when there is
// no PTZ manager.
PtzControl* linkOf(const PtzSettings& settings)
{
    return PtzManager::m_instance ? PtzManager::m_instance->findPtzControl(settings.portName) : nullptr;
}

PtzCommand recall(int address, int preset)
{
    PtzCommand command;
    command.type = PtzCommand::PRESET_RECALL;
    command.address = address;
    command.preset = preset;
    return command;
}

// Both lists emit customContextMenuRequested instead of opening a menu themselves, because of the
// custom policy set here.
ListWidget* list(QWidget* parent, const char* name)
{
    auto* l = new ListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(180);
    l->setFocusPolicy(Qt::NoFocus);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    l->setFrameShape(QFrame::NoFrame);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}
} // namespace

void Ui_PTZWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("PTZWidget"));
    panel->resize(771, 271);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // Only the bottom margin of the layout's default is kept; the lists reach the panel's left and
    // right edges.
    const QMargins m = verticalLayout->contentsMargins();
    verticalLayout->setContentsMargins(0, 4, 0, m.bottom());
    widget = new QWidget(panel);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedHeight(24);
    widget->setFocusPolicy(Qt::ClickFocus);
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(10, 0, 10, 4);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png"))
                         .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    horizontalLayout->addWidget(label);
    lineEdit = new SearchLineEdit(widget);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedWidth(120);
    lineEdit->setFocusPolicy(Qt::ClickFocus);
    horizontalLayout->addWidget(lineEdit);
    verticalLayout->addWidget(widget);
    frame = new Frame(panel);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setMaximumHeight(2);
    verticalLayout->addWidget(frame);
    splitter = new Splitter(panel);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    cameraList = list(splitter, "cameraList");
    presetList = list(splitter, "presetList");
    // With the horizontal stretch on the preset list, it takes the extra width when the panel
    // grows.
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(1);
    presetList->setSizePolicy(expanding);
    splitter->addWidget(cameraList);
    splitter->addWidget(presetList);
    verticalLayout->addWidget(splitter);
}

PTZWidget::PTZWidget(QWidget* parent) : QWidget(parent), ui(new Ui_PTZWidget)
{
    ui->setupUi(this);
    ui->splitter->setSizes({140, 400});
    const int cameras = cameraCount();
    for (int i = 0; i < cameras; ++i)
        ui->cameraList->addItem(tr("Camera %1").arg(i + 1));

    ListWidget* presets = ui->presetList;
    presets->setIconSize(m_pictureSize);
    presets->setViewMode(QListView::IconMode);
    presets->setFlow(QListView::LeftToRight);
    presets->setResizeMode(QListView::Adjust);
    presets->setWordWrap(true);
    presets->setDragEnabled(true);
    presets->setAcceptDrops(true);
    presets->setDragDropMode(QAbstractItemView::NoDragDrop);
    presets->setAttribute(Qt::WA_Hover, true);
    presets->setItemDelegate(new ItemDelegate(presets));
    defaultPreset();

    // The signals are connected after both lists are filled, so filling them cannot call the
    // slots.
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &PTZWidget::textFilterChanged);
    // The lambda drops the clicked item, so presetGo runs with both defaults and reads the current
    // rows of the two lists.
    connect(presets, &QListWidget::itemDoubleClicked, this, [this] { presetGo(); });
    connect(ui->cameraList, &QListWidget::currentRowChanged, this, &PTZWidget::cameraChange);
    connect(presets, &QWidget::customContextMenuRequested, this, &PTZWidget::showContextMenu);
    m_firstRecall.setSingleShot(true);
    m_firstRecall.setInterval(1000);
    connect(&m_firstRecall, &QTimer::timeout, this, &PTZWidget::cameraInit);
}

PTZWidget::~PTZWidget()
{
    // This frees only the struct of pointers; the widgets are children of the panel and go with
    // it.
    delete ui;
}

void PTZWidget::initialize()
{
    ++m_initializations;
    {
        // Blocked so that the row change does not call cameraChange as well. The direct call below
        // also covers the case where row 0 was already current and no signal would come.
        const QSignalBlocker block(ui->cameraList);
        ui->cameraList->setCurrentRow(0);
    }
    cameraChange(0);
    // Starting a running timer restarts it, so loads in quick succession end in a single recall.
    m_firstRecall.start();
}

bool PTZWidget::firstRecallDue() const
{
    return m_firstRecall.isActive();
}

int PTZWidget::camera() const
{
    return ui->cameraList->currentRow();
}

QPixmap PTZWidget::createIcon(int preset) const
{
    QPixmap pixmap(m_pictureSize);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(1, 1, m_pictureSize.width() - 2, m_pictureSize.height() - 2), 5, 5);
    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(Qt::NoBrush);
    const int radius = m_pictureSize.height() / 2 - 6;
    painter.drawEllipse(QPointF(m_pictureSize.width() / 2.0, m_pictureSize.height() / 2.0), radius, radius);
    painter.drawText(QRect(QPoint(0, 0), m_pictureSize), Qt::AlignCenter, QString::number(preset + 1));
    return pixmap;
}

// Replaces all items, so old names, snapshots, the hidden state and the selection are gone
// afterwards. A caller has to restore what it still needs, as cameraChange does.
void PTZWidget::defaultPreset()
{
    const QSignalBlocker block(ui->presetList);
    ui->presetList->clear();
    for (int k = 0; k < PresetCount; ++k) {
        auto* item = new QListWidgetItem(QString::number(k + 1));
        item->setIcon(QIcon(createIcon(k)));
        ui->presetList->addItem(item);
    }
}

void PTZWidget::setIcon(int preset, const QString& text, const QPixmap& picture)
{
    // item() returns null for a row outside the list, so an unknown preset number is ignored.
    QListWidgetItem* item = ui->presetList->item(preset);
    if (!item)
        return;
    item->setText(text);
    item->setIcon(QIcon(picture.isNull() ? createIcon(preset) : picture));
}

void PTZWidget::cameraChange(int slot)
{
    MediaGroup* group = cameraSlot(slot);
    // The list is reset before the slot is checked, so a slot without a media group shows plain
    // numbered presets and not those of the camera before it.
    defaultPreset();
    if (group) {
        const PtzSettings& settings = group->ptzSetting();
        // Keys that match no row are skipped, here and for the names below. Snapshots are
        // stretched to the icon size without keeping their proportions.
        for (auto it = settings.snapshots.begin(); it != settings.snapshots.end(); ++it)
            if (QListWidgetItem* item = ui->presetList->item(it.key()); item && it.key() >= 0)
                item->setIcon(QIcon(it.value().scaled(m_pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        for (auto it = settings.presets.begin(); it != settings.presets.end(); ++it) {
            QListWidgetItem* item = it.key() >= 0 ? ui->presetList->item(it.key()) : nullptr;
            if (!item || it.value().isEmpty())
                continue;
            // Key 2 with the name Stage becomes "3 - Stage".
            item->setText(QStringLiteral("%1 - %2").arg(it.key() + 1).arg(it.value()));
            item->setData(kNameRole, it.value());
        }
        const QSignalBlocker block(ui->presetList);
        ui->presetList->setCurrentRow(settings.currentPreset);
    }
    {
        // A direct call has to move the camera row too; blocking keeps that from entering
        // cameraChange a second time.
        const QSignalBlocker block(ui->cameraList);
        ui->cameraList->setCurrentRow(slot);
    }
    // The new items are all visible, so the text still in the search field has to be applied
    // again.
    textFilterChanged(ui->lineEdit->text());
}

void PTZWidget::presetGo(int preset, int slot)
{
    if (slot == -1)
        slot = ui->cameraList->currentRow();
    if (preset == -1)
        preset = ui->presetList->currentRow();
    MediaGroup* group = cameraSlot(slot);
    // A preset of -1 at this point means that the list has no current row, so there is nothing to
    // recall.
    if (!group || preset < 0)
        return;
    // A copy, since the current preset is changed in it and then handed back through
    // setPtzSetting.
    PtzSettings settings = group->ptzSetting();
    PtzControl* link = linkOf(settings);
    // Without a link, only a source that supports PTZ and is set to the NDI link type can take the
    // command. Leaving here keeps the stored current preset unchanged.
    if (!link && !(group->isSupportPtz() && settings.type == PtzSettings::LINK_NDI))
        return;
    if (preset != settings.currentPreset) {
        settings.currentPreset = preset;
        group->setPtzSetting(settings, false);
    }
    if (link) {
        // Pelco D gets one-based preset numbers: row 0 is sent as 1, row 15 as 16. Other protocols
        // get the row itself.
        const int value = settings.protocol == PELCO_D ? preset + 1 : preset;
        link->command(CameraProtocol(settings.protocol), recall(settings.address, value));
    } else {
        group->ptzCommand(recall(0, preset));
    }
}

// Recalls the first preset on the first camera slot that has a link, then stops; later cameras get
// no command. That slot need not be the one shown, and its stored current preset is neither read
// nor changed.
void PTZWidget::cameraInit()
{
    const int cameras = cameraCount();
    for (int slot = 0; slot < cameras; ++slot) {
        MediaGroup* group = cameraSlot(slot);
        if (!group)
            continue;
        const PtzSettings& settings = group->ptzSetting();
        if (PtzControl* link = linkOf(settings)) {
            link->command(CameraProtocol(settings.protocol), recall(settings.address, settings.protocol == PELCO_D ? 1 : 0));
            return;
        }
    }
}

// Matches the item's whole text regardless of case, so numbers count as well as names: "1" keeps
// presets 1 and 10 to 16. Text of spaces alone shows everything. Rows are hidden, not removed, so
// a row number still equals its preset.
void PTZWidget::textFilterChanged(QString text)
{
    const bool blank = text.trimmed().isEmpty();
    for (int row = 0; row < ui->presetList->count(); ++row) {
        QListWidgetItem* item = ui->presetList->item(row);
        item->setHidden(!text.isEmpty() && !blank && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void PTZWidget::showContextMenu(const QPoint& position)
{
    if (ui->presetList->count() == 0 || !ui->presetList->itemAt(position))
        return;
    QMenu menu(tr("Context menu"), this);
    QAction* setting = menu.addAction(tr("Setting"));
    // exec blocks until the menu closes and returns null when it is dismissed, which matches no
    // action.
    if (menu.exec(ui->presetList->mapToGlobal(position)) == setting)
        if (ProgramWindow* window = ProgramWindow::instance())
            window->showConfig(LayoutType::Cam, ui->cameraList->currentRow(), 1);
}
