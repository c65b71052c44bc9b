/*
 * Shows and edits the camera link and presets of one slot, which is looked up again by type and
 * index whenever it is needed. Widgets are filled from the slot's PTZ settings under signal
 * blockers, so that filling them neither writes settings nor moves the camera. Operator changes
 * take the other way: a handler copies the settings, alters its part and hands the copy back to
 * the slot. Camera commands all leave through one send step, which picks a registered link first
 * and the NDI source second. List rows count from 0 and double as the keys of the stored names and
 * snapshots.
 */
#include "app/config/pages/PtzConfig.h"

#include "app/config/ptz/SerialConfig.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/common/ProgramWindow.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/ptz/PtzCommand.h"
#include "libcamctl/registry/PtzManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ui_PtzConfig and the helpers here are not QObjects and have no tr of their own. This one looks
// texts up in the same "PtzConfig" context as the page's member tr, so both share one set of
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("PtzConfig", text);
}

QLabel* rightLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(tr(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Null while no manager exists; the callers test for that before they use it.
PtzManager* links()
{
    return PtzManager::m_instance;
}

// Row 4 named "Door" reads "5 - Door", and without a name just "5". The name is filled in last, so
// a percent sign followed by a digit in it is not taken for a placeholder.
QString presetText(int row, const QString& name)
{
    return name.isEmpty() ? QString::number(row + 1) : QStringLiteral("%1 - %2").arg(row + 1).arg(name);
}

} // namespace

void Ui_PtzConfig::setupUi(QWidget* page)
{
    page->resize(632, 357);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    portConfig = new QToolButton(page);
    portConfig->setObjectName(QStringLiteral("portConfig"));
    portConfig->setMinimumSize(28, 28);
    portConfig->setText(tr("Config"));
    portConfig->setIcon(QIcon(QStringLiteral(":/resources/appicons/gear.png")));
    portConfig->setIconSize(QSize(14, 14));
    grid->addWidget(portConfig, 0, 0);
    grid->addWidget(rightLabel("Device:", page), 0, 1);
    portList = new ComboBox(page);
    portList->setObjectName(QStringLiteral("portList"));
    grid->addWidget(portList, 0, 2);
    grid->addWidget(rightLabel("Protocol:", page), 1, 1);
    protocolList = new ComboBox(page);
    protocolList->setObjectName(QStringLiteral("protocolList"));
    grid->addWidget(protocolList, 1, 2);
    grid->addWidget(rightLabel("Address:", page), 2, 1);
    addressList = new ComboBox(page);
    addressList->setObjectName(QStringLiteral("addressList"));
    grid->addWidget(addressList, 2, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(tr("Preset"), page));
    presetList = new ListWidget(page);
    presetList->setObjectName(QStringLiteral("presetList"));
    layout->addWidget(presetList);
    auto* row = new QHBoxLayout;
    presetName = new QLineEdit(page);
    presetName->setObjectName(QStringLiteral("presetName"));
    row->addWidget(presetName);
    presetSet = new QPushButton(tr("Set"), page);
    presetSet->setObjectName(QStringLiteral("presetSet"));
    row->addWidget(presetSet);
    presetHome = new QPushButton(tr("Home"), page);
    presetHome->setObjectName(QStringLiteral("presetHome"));
    row->addWidget(presetHome);
    layout->addLayout(row);
}

PtzConfig::PtzConfig(QWidget* parent) : QWidget(parent), ui(new Ui_PtzConfig)
{
    setObjectName(QStringLiteral("PtzConfig"));
    ui->setupUi(this);
    initializePtz();
}

PtzConfig::~PtzConfig()
{
    delete ui;
}

void PtzConfig::initializePtz()
{
    // setLayoutType uses the stored protocol value directly as a row, so these entries have to
    // stay in the order of the enum values.
    ui->protocolList->addItem(tr("Visca"), int(VISCA));
    ui->protocolList->addItem(tr("Visca Over IP"), int(VISCA_OVER_IP));
    ui->protocolList->addItem(tr("PelcoD"), int(PELCO_D));
    // Address n sits in row n - 1. setLayoutType and portConfig count on this when they select an
    // address.
    for (int address = 1; address <= kAddresses; ++address)
        ui->addressList->addItem(QString::number(address), address);
    connect(ui->portConfig, &QToolButton::clicked, this, &PtzConfig::portConfig);
    // Connected after the protocol and address lists are filled; otherwise the first entry added
    // to each would already run serialChanged.
    for (ComboBox* box : {ui->portList, ui->protocolList, ui->addressList})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PtzConfig::serialChanged);
    connect(ui->presetList, &QWidget::customContextMenuRequested, this, &PtzConfig::showContextMenu);
    // A double click on the preset that is already current changes no row, so this connection is
    // what lets the operator recall it again.
    connect(ui->presetList, &QListWidget::itemDoubleClicked, this, &PtzConfig::presetGo);
    connect(ui->presetList, &QListWidget::currentRowChanged, this, &PtzConfig::presetGo);
    connect(ui->presetSet, &QPushButton::clicked, this, &PtzConfig::presetSet);
    connect(ui->presetHome, &QPushButton::clicked, this, &PtzConfig::presetHome);
    // Has to be set before defaultPreset() below, because createIcon takes the size of its pixmap
    // from it.
    m_iconSize = QSize(128, 72);
    QListWidget* list = ui->presetList;
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this policy the list would not emit customContextMenuRequested, and Clear could not
    // be reached.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setMouseTracking(true);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setIconSize(m_iconSize);
    list->setItemDelegate(new ItemDelegate(list));
    ui->portConfig->setToolTip(tr("IP & Serial Port Configuration"));
    defaultPreset();
}

// Null when there is no input manager. Handlers ask again on each event instead of keeping the
// pointer, so a changed slot is picked up.
MediaGroup* PtzConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

void PtzConfig::defaultPreset()
{
    // clear() can change the current row, which would run presetGo and could send a recall to the
    // camera.
    const QSignalBlocker block(ui->presetList);
    ui->presetList->clear();
    for (int row = 0; row < kPresets; ++row) {
        // A new item has no user data, so its preset name reads as empty until setLayoutType or
        // presetSet stores one.
        auto* item = new QListWidgetItem(QString::number(row + 1), ui->presetList);
        item->setIcon(createIcon(row));
    }
}

QPixmap PtzConfig::createIcon(int row) const
{
    const int w = m_iconSize.width();
    const int h = m_iconSize.height();
    QPixmap pixmap(w, h);
    // A new pixmap has undefined content; the fill makes the corners outside the rounded rectangle
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::NoBrush);
    // With the 128 by 72 icon the radius is 72 / 2 - 6 = 30, so the circle starts at (34, 6) and
    // is 60 pixels wide, leaving 6 pixels above and below.
    const int r = h / 2 - 6;
    painter.drawEllipse(QRect(w / 2 - r, h / 2 - r, 2 * r, 2 * r));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::number(row + 1));
    return pixmap;
}

// Rebuilds the link list: None, then NDI where the slot supports it, then the registered links.
// Each entry carries a whole PtzSettings record, from which serialChanged takes the link's part.
// The caller must block the list's signals, since clearing and adding change the current entry.
void PtzConfig::fillPorts(MediaGroup* slot)
{
    ui->portList->clear();
    ui->portList->addItem(tr("None"), QVariant::fromValue(PtzManager::defaultSetting()));
    if (slot && slot->isSupportPtz()) {
        ui->portList->addItem(QStringLiteral("NDI"), QVariant::fromValue(PtzManager::ndiSetting()));
        // NDI is a preselection for slots that support it. Both callers afterwards look for the
        // stored port name, which replaces this choice when the list has it.
        ui->portList->setCurrentText(QStringLiteral("NDI"));
    }
    if (PtzManager* registry = links())
        for (PtzControl* control : registry->ptzControls())
            ui->portList->addItem(control->portName(), QVariant::fromValue(control->settings()));
}

// Protocol and address go into a command only when it travels over a registered link, so they are
// greyed out for None and for NDI.
void PtzConfig::enableChoices(MediaGroup* slot)
{
    const bool linked = slot && links() && links()->findPtzControl(slot->ptzSetting().portName);
    ui->protocolList->setEnabled(linked);
    ui->addressList->setEnabled(linked);
}

// Points the page at another slot and refills it from that slot's settings. The numbered default
// icons are drawn first and the stored snapshots and names laid over them, so nothing of the
// previous slot remains.
void PtzConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    {
        // Without the blockers serialChanged would run in the middle of the refill and write
        // half-set choices into the new slot.
        const QSignalBlocker a(ui->portList);
        const QSignalBlocker b(ui->protocolList);
        const QSignalBlocker c(ui->addressList);
        fillPorts(slot);
        if (slot) {
            const PtzSettings& settings = slot->ptzSetting();
            if (!settings.portName.isEmpty()) {
                const int found = ui->portList->findText(settings.portName);
                // A stored port that is no longer registered is not found, and the choice made by
                // fillPorts stays.
                if (found >= 0)
                    ui->portList->setCurrentIndex(found);
            }
            ui->protocolList->setCurrentIndex(settings.protocol);
            ui->addressList->setCurrentIndex(settings.address - 1);
        }
        enableChoices(slot);
    }
    defaultPreset();
    if (!slot)
        return;
    const PtzSettings settings = slot->ptzSetting();
    // The keys come from stored settings. One outside 0 to 15 has no list item, and item() would
    // return null for it, so it is skipped.
    for (auto it = settings.snapshots.cbegin(); it != settings.snapshots.cend(); ++it)
        if (!it.value().isNull() && it.key() >= 0 && it.key() < kPresets)
            ui->presetList->item(it.key())
                ->setIcon(it.value().scaled(m_iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    for (auto it = settings.presets.cbegin(); it != settings.presets.cend(); ++it)
        if (!it.value().isEmpty() && it.key() >= 0 && it.key() < kPresets) {
            QListWidgetItem* item = ui->presetList->item(it.key());
            item->setText(presetText(it.key(), it.value()));
            // The bare name is kept beside the numbered text, because presetSet compares against
            // it and the name field shows it without the number.
            item->setData(Qt::UserRole, it.value());
        }
    {
        // Showing the page marks the camera's current preset; only the operator's choice of a
        // row recalls one (the camera does not move when the page opens).
        const QSignalBlocker block(ui->presetList);
        ui->presetList->setCurrentRow(settings.currentPreset);
    }
    // The blocker above also kept presetGo from running, so the name field is filled here.
    QListWidgetItem* current = ui->presetList->currentItem();
    ui->presetName->setText(current ? current->data(Qt::UserRole).toString() : QString());
    if (ProgramWindow* window = ProgramWindow::instance())
        window->cameraToPtz(layoutIndex);
}

// Takes over the link, protocol and address the operator chose. It starts from a copy of the
// slot's settings, so that preset names, snapshots and the current preset survive a change of
// link.
void PtzConfig::serialChanged(int)
{
    MediaGroup* slot = group();
    // The index is negative while nothing is selected, and such an entry would yield no usable
    // settings.
    if (!slot || ui->portList->currentIndex() < 0)
        return;
    const PtzSettings chosen = ui->portList->currentData().value<PtzSettings>();
    PtzSettings copy = slot->ptzSetting();
    copy.type = chosen.type;
    copy.port = chosen.port;
    copy.portName = chosen.portName;
    copy.baudRate = chosen.baudRate;
    copy.protocol = ui->protocolList->currentData().toInt();
    copy.address = ui->addressList->currentData().toInt();
    slot->setPtzSetting(copy, true);
    enableChoices(slot);
}

// Runs the port manager and then rebuilds the link list from the registry. The slot's stored link
// is selected first; a link chosen in the dialog then replaces it and is written to the slot.
void PtzConfig::portConfig()
{
    SerialConfig dialog;
    dialog.exec();
    const PtzSettings chosen = dialog.settings();
    MediaGroup* slot = group();
    // The blockers cover the whole refill, so the several index changes below do not each write
    // settings; the explicit serialChanged call does it once.
    const QSignalBlocker a(ui->portList);
    const QSignalBlocker b(ui->protocolList);
    const QSignalBlocker c(ui->addressList);
    fillPorts(slot);
    if (slot && !slot->ptzSetting().portName.isEmpty()) {
        const int found = ui->portList->findText(slot->ptzSetting().portName);
        if (found >= 0)
            ui->portList->setCurrentIndex(found);
    }
    // A negative type stands for no choice in the dialog: the slot's settings are left alone and
    // just the selection and the enabled state are brought up to date.
    if (chosen.type < 0) {
        if (ui->portList->currentText() == tr("None")) {
            ui->protocolList->setEnabled(false);
            ui->addressList->setEnabled(false);
        }
        return;
    }
    const int found = ui->portList->findText(chosen.portName);
    if (found >= 0)
        ui->portList->setCurrentIndex(found);
    ui->addressList->setCurrentIndex(chosen.address - 1);
    serialChanged(0);
    ui->protocolList->setCurrentIndex(chosen.type == PtzSettings::LINK_UDP ? int(VISCA_OVER_IP) : int(VISCA));
}

// The command comes by value, so the camera address can be filled in without changing the caller's
// copy.
bool PtzConfig::send(MediaGroup* slot, PtzCommand command)
{
    const PtzSettings& settings = slot->ptzSetting();
    // A registered link of the stored name goes before NDI. The NDI branch also needs the slot to
    // support PTZ at this moment, not just the stored type.
    if (PtzControl* link = links() ? links()->findPtzControl(settings.portName) : nullptr) {
        command.address = settings.address;
        link->command(CameraProtocol(settings.protocol), command);
        return true;
    }
    if (slot->isSupportPtz() && settings.type == PtzSettings::LINK_NDI) {
        slot->ptzCommand(command);
        return true;
    }
    return false;
}

void PtzConfig::presetSet()
{
    MediaGroup* slot = group();
    if (!slot)
        return;
    const PtzSettings& settings = slot->ptzSetting();
    PtzControl* link = links() ? links()->findPtzControl(settings.portName) : nullptr;
    // The same condition that send() applies, tested up front so that no snapshot or name is
    // stored for a preset the camera could not be told about.
    if (!link && !(slot->isSupportPtz() && settings.type == PtzSettings::LINK_NDI))
        return;
    const int row = ui->presetList->currentRow();
    QListWidgetItem* item = ui->presetList->currentItem();
    if (row < 0 || !item)
        return;
    const QPixmap snapshot = slot->snapshot(QSize(140, 78));
    QPixmap picture = snapshot;
    // Without a live picture the item gets the plain numbered icon, and a snapshot stored earlier
    // stays in the settings.
    if (snapshot.isNull()) {
        picture = createIcon(row);
    } else {
        PtzSettings copy = slot->ptzSetting();
        copy.snapshots.insert(row, snapshot);
        slot->setPtzSetting(copy, true);
    }
    item->setIcon(picture.scaled(m_iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const QString name = ui->presetName->text();
    // The name is written only when it differs from the one the item holds.
    if (item->data(Qt::UserRole).toString() != name) {
        item->setText(presetText(row, name));
        item->setData(Qt::UserRole, name);
        // A fresh copy is taken here; one made before the snapshot was stored would overwrite that
        // snapshot.
        PtzSettings copy = slot->ptzSetting();
        copy.presets.insert(row, name);
        slot->setPtzSetting(copy, true);
    }
    // Row 4 goes out as preset 5 over a Pelco-D link and as 4 over VISCA. Over NDI there is no
    // link object, so the row is sent unchanged whatever protocol is stored.
    PtzCommand command;
    command.type = PtzCommand::PRESET_SET;
    // Pelco-D numbers presets from 1, VISCA from 0.
    command.preset = link && slot->ptzSetting().protocol >= PELCO_D ? row + 1 : row;
    send(slot, command);
}

// Needs no link test of its own: send() returns false without a link, and nothing happens.
void PtzConfig::presetHome()
{
    MediaGroup* slot = group();
    if (!slot)
        return;
    PtzCommand command;
    command.type = PtzCommand::PAN_TILT_HOME;
    command.preset = 0;
    send(slot, command);
}

// Runs on a row change and on a double click: shows the preset's name, remembers the row as the
// current preset and asks the camera to go there.
void PtzConfig::presetGo()
{
    QListWidgetItem* item = ui->presetList->currentItem();
    if (!item)
        return;
    ui->presetName->setText(item->data(Qt::UserRole).toString());
    MediaGroup* slot = group();
    // A row change on a hidden page updates the name field but must not move the camera.
    if (!slot || !isVisible())
        return;
    const int row = ui->presetList->currentRow();
    PtzSettings copy = slot->ptzSetting();
    copy.currentPreset = row;
    slot->setPtzSetting(copy, false);
    PtzCommand command;
    command.type = PtzCommand::PRESET_RECALL;
    // The numbering has to agree with presetSet, or a recall would reach the neighbour of the
    // preset that was stored.
    const bool pelco = links() && links()->findPtzControl(copy.portName) && copy.protocol >= PELCO_D;
    command.preset = pelco ? row + 1 : row;
    send(slot, command);
}

// Clear works on the page and the slot's settings; no command is sent to the camera.
void PtzConfig::showContextMenu(const QPoint& point)
{
    if (ui->presetList->count() == 0 || !ui->presetList->itemAt(point))
        return;
    Menu menu(tr("Context menu"));
    QAction* clear = menu.addAction(tr("Clear"));
    // The list reports the point in viewport coordinates. exec returns null when the menu is
    // dismissed, which also differs from the Clear action and ends here.
    if (menu.exec(ui->presetList->viewport()->mapToGlobal(point)) != clear)
        return;
    const int row = ui->presetList->currentRow();
    QListWidgetItem* item = ui->presetList->currentItem();
    MediaGroup* slot = group();
    if (row < 0 || !item || !slot)
        return;
    item->setIcon(createIcon(row));
    item->setText(QString::number(row + 1));
    PtzSettings copy = slot->ptzSetting();
    copy.presets.remove(row);
    copy.snapshots.remove(row);
    slot->setPtzSetting(copy, true);
}
