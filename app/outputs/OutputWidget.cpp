/*
 * Lets the operator choose device, format, source and alpha keying for one external output and
 * keeps the choice in m_info. Loading goes from the project document into m_info, then uiSetting
 * rebuilds the lists to suit the device and writes back what the lists really offer, and
 * ndiSetting adds what only NDI needs. A choice by the operator goes the other way, from a list
 * through its slot into m_info, and reaches the document only with saveSetting. The names of the
 * layouts serve as both labels and saved text, so writing and parsing them must stay in step.
 */
#include "app/outputs/OutputWidget.h"

#include "app/control/Model.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/ProjectFormat.h"
#include "app/project/ProjectManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>

#include <cmath>

namespace {

// Translation context shared by the form's labels and the layout names, which are translated
// outside tr().
const char* const Context = "OutputWidget";

QLabel* heading(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

ComboBox* rowList(QWidget* parent, const char* name, int minimumWidth)
{
    auto* list = new ComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setMinimumWidth(minimumWidth);
    return list;
}

// Cuts a fractional rate to two decimals, so that 60000/1001 (59.94005...) and a plain 59.94 show
// and compare alike. Whole rates pass unchanged.
double roundedRate(double rate)
{
    return std::floor(rate) != rate ? std::round(rate * 100.0) / 100.0 : rate;
}

// True for the layouts that exist once and have no slot number. They are named without a number
// and found in the source list by type alone.
bool isMix(int type)
{
    return type == LayoutType::Program || type == LayoutType::ProgramClean || type == LayoutType::ProgramDelay ||
           type == LayoutType::Preview;
}

// A type without slots gives 0, so addInputSources adds no entry for it.
int slotCount(int type)
{
    switch (type) {
    case LayoutType::Cam: return SlotCount::Cam;
    case LayoutType::Clip: return SlotCount::Clip;
    case LayoutType::Still: return SlotCount::Still;
    case LayoutType::Me: return SlotCount::Me;
    case LayoutType::Audio: return SlotCount::Audio;
    default: return 0;
    }
}

// Finds a board by the name shown in the device list; of two boards with the same name the first
// is returned. The pointer leads into the manager's own list, so use it at once and do not keep
// it.
const MediaModel::VideoDevice* boardDevice(int type, const QString& name)
{
    const QList<MediaModel::VideoDevice>* devices = nullptr;
    if (type == OutputWidget::DeckLink && DecklinkManager::instance())
        devices = &DecklinkManager::instance()->outputDevices();
    else if (type == OutputWidget::Aja && AjaManager::instance())
        devices = &AjaManager::instance()->outputDevices();
    if (!devices)
        return nullptr;
    for (const MediaModel::VideoDevice& device : *devices)
        if (device.name == name)
            return &device;
    return nullptr;
}

QStringList boardNames(const QList<MediaModel::VideoDevice>& devices)
{
    QStringList names;
    for (const MediaModel::VideoDevice& device : devices)
        names << device.name;
    return names;
}

} // namespace

// Indexed by layout type, so the order must follow the LayoutType values. The texts are also
// written to project files and compared when these are read: changing one makes rows saved with
// the old text unreadable. The bound of 18 is repeated in the functions that read this table.
const char* const OutputWidget::LayoutTypeName[18] = {
    "NONE", "CAM", "CLIP", "STILL", "M/E", "AUDIO", "BLACK", "PROGRAM", "PROGRAM(CLEAN)", "PROGRAM(DELAY)",
    "PREVIEW", "MULTIVIEW", "DSK", "SWITCHER", "SYSTEM", "PTZ", "AUDIO MIXER", "VIDEO HUB"};

void Ui_OutputWidget::setupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("OutputWidget"));
    widget->resize(704, 40);
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(6);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    deviceLabel = heading(widget, "deviceLabel");
    formatLabel = heading(widget, "formatLabel");
    sourceLabel = heading(widget, "sourceLabel");
    alphaLabel = heading(widget, "alphaLabel");
    gridLayout->addWidget(deviceLabel, 0, 1);
    gridLayout->addWidget(formatLabel, 0, 2);
    gridLayout->addWidget(sourceLabel, 0, 3);
    gridLayout->addWidget(alphaLabel, 0, 4);
    outputLabel = heading(widget, "outputLabel");
    outputLabel->setFixedWidth(60);
    outputLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(outputLabel, 1, 0);
    deviceList = rowList(widget, "deviceList", 200);
    formatList = rowList(widget, "formatList", 140);
    sourceList = rowList(widget, "sourceList", 140);
    alphaList = rowList(widget, "alphaList", 140);
    gridLayout->addWidget(deviceList, 1, 1);
    gridLayout->addWidget(formatList, 1, 2);
    gridLayout->addWidget(sourceList, 1, 3);
    gridLayout->addWidget(alphaList, 1, 4);
    retranslateUi(widget);
}

void Ui_OutputWidget::retranslateUi(QWidget*)
{
    deviceLabel->setText(QCoreApplication::translate(Context, "Device"));
    formatLabel->setText(QCoreApplication::translate(Context, "Format"));
    sourceLabel->setText(QCoreApplication::translate(Context, "Source"));
    alphaLabel->setText(QCoreApplication::translate(Context, "Alpha Keyer"));
    outputLabel->setText(QCoreApplication::translate(Context, "Output:"));
}

OutputWidget::OutputWidget(QWidget* parent, OutputInterface* document, int row, bool showLabels)
    : QWidget(parent), m_row(row), m_document(document)
{
    qRegisterMetaType<LayoutSelection>("LayoutSelection");
    qRegisterMetaType<MediaModel::VideoDeviceFormat>("MediaModel::VideoDeviceFormat");
    m_ui.setupUi(this);
    m_info = OutputInfo();
    // Hidden labels take no room in the grid, so the rows without headings are lower than the
    // first.
    if (!showLabels) {
        for (QLabel* label : {m_ui.deviceLabel, m_ui.formatLabel, m_ui.sourceLabel, m_ui.alphaLabel})
            label->hide();
    }
    m_ui.outputLabel->setText(tr("Output %1:").arg(row));

    // The text of an entry is the device name that is saved and searched for; its data is the
    // device type, which uiSetting reads back to decide what the other lists hold. This list is
    // filled only here, so a reload does not pick up devices that appear later.
    ComboBox* devices = m_ui.deviceList;
    devices->addItem(QStringLiteral("None"), int(NoDevice));
    devices->insertSeparator(devices->count());
    for (QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->size();
        // The size is part of the saved name: a row saved for a screen of 1920x1080 no longer
        // finds it once the screen reports another size, and uiSetting then falls back to "None".
        devices->addItem(screen->name() + QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height()), int(Screen));
    }
    devices->insertSeparator(devices->count());
    devices->addItem(QStringLiteral("NDI"), int(Ndi));
    devices->insertSeparator(devices->count());
    int boards = 0;
    if (DecklinkManager* decklink = DecklinkManager::instance()) {
        for (const QString& name : boardNames(decklink->outputDevices())) {
            devices->addItem(name, int(DeckLink));
            ++boards;
        }
    }
    if (AjaManager* aja = AjaManager::instance()) {
        for (const QString& name : boardNames(aja->outputDevices())) {
            devices->addItem(name, int(Aja));
            ++boards;
        }
    }
    // Added only after at least one board, else two separators would follow each other.
    if (boards > 0)
        devices->insertSeparator(devices->count());
    ProjectManager* manager = ProjectManager::instance();
    // Without a manager or an engine the list simply has no audio devices.
    if (manager && manager->engine())
        for (const QString& name : manager->engine()->audioDevices())
            devices->addItem(name, int(SystemAudio));

    // The first load comes before the connections, once the device list is complete, because a
    // saved device can only be found among entries already there.
    reloadPresets();

    connect(m_ui.deviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputWidget::videoDeviceChange);
    connect(m_ui.formatList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputWidget::videoFormatChange);
    connect(m_ui.sourceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputWidget::sourceChange);
    connect(m_ui.alphaList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputWidget::alphaChange);
}

OutputWidget::~OutputWidget() = default;

// The key of this row inside the "PLAYOUT" object, "EXTERNAL 1" for row 1. Saved projects are
// found by it.
QString OutputWidget::id() const
{
    return QStringLiteral("EXTERNAL %1").arg(m_row);
}

// The order matters: uiSetting needs the loaded record, and ndiSetting needs the device and the
// source that uiSetting has settled.
void OutputWidget::reloadPresets()
{
    loadSetting();
    uiSetting();
    ndiSetting();
}

void OutputWidget::loadSetting()
{
    if (!m_document)
        return;
    // A missing object or key reads as an empty one, so a project without this row gives the
    // device "None", an empty format, index 0 and keyer 0.
    const QJsonObject row =
        m_document->jsonObject().value(QStringLiteral("PLAYOUT")).toObject().value(id()).toObject();
    m_info.deviceName = row.value(QStringLiteral("DeviceName")).toString();
    if (m_info.deviceName.isEmpty())
        m_info.deviceName = QStringLiteral("None");
    m_info.text2 = row.value(QStringLiteral("DisplayModeName")).toString();
    m_info.deviceIndex = row.value(QStringLiteral("DeviceIdx")).toInt();
    const QString source = row.value(QStringLiteral("TextureSource")).toString();
    // Without a saved source the record keeps the usage and index it has. An unknown source gives
    // usage -1, which matches no list entry, so uiSetting ends up with the first one, Program.
    if (!source.isEmpty()) {
        m_info.usage = layoutTypeFromString(source);
        m_info.index = layoutIndexFromString(source);
    }
    const QString color = row.value(QStringLiteral("ColorFormat")).toString();
    for (int i = 0; i <= 26; ++i) {
        if (PixelFormatNames[i] == color) {
            m_info.format = i;
            break;
        }
    }
    m_info.keyer = row.value(QStringLiteral("Keyer")).toInt();
}

void OutputWidget::saveSetting()
{
    if (!m_document)
        return;
    // A row without a device keeps no format, so none is carried over to a device chosen later.
    if (m_info.deviceName.isEmpty() || m_info.deviceName == QLatin1String("None"))
        m_info.text2.clear();
    // Reads the present objects and changes only this row's keys, so the other rows and keys not
    // known here are written back unchanged.
    QJsonObject playout = m_document->jsonObject().value(QStringLiteral("PLAYOUT")).toObject();
    QJsonObject row = playout.value(id()).toObject();
    row.insert(QStringLiteral("DeviceName"), m_info.deviceName.isEmpty() ? QStringLiteral("None") : m_info.deviceName);
    row.insert(QStringLiteral("DisplayModeName"), m_info.text2);
    row.insert(QStringLiteral("DeviceIdx"), m_info.deviceIndex);
    // The untranslated name is saved, so a project reads the same in every interface language.
    // Index 2 of a camera is written as "CAM 3" and read back as 2.
    row.insert(QStringLiteral("TextureSource"), DisplayLayoutName(m_info.usage, m_info.index, true, true));
    row.insert(QStringLiteral("ColorFormat"),
               m_info.format >= 0 && m_info.format < 28 ? PixelFormatNames[m_info.format] : QString());
    row.insert(QStringLiteral("Keyer"), m_info.keyer);
    playout.insert(id(), row);
    m_document->write(QStringLiteral("PLAYOUT"), playout);
}

// Gives for example "1080p59.94" for a progressive project of height 1080 at 60000/1001. The 'g'
// format drops trailing zeros, so a rate of 50 reads "50".
QString OutputWidget::projectFormatText() const
{
    const ProjectPreset project = ProjectFormat::currentProject();
    const ProjectModel::VideoOutput& video = *project.videoOutput();
    return QStringLiteral("%1%2%3")
        .arg(video.height)
        .arg(video.interlaced ? QStringLiteral("i") : QStringLiteral("p"))
        .arg(QString::number(roundedRate(video.frameRate), 'g', 6));
}

// The entry's data is a map with one pair, type to index. sourceChange and the search in uiSetting
// read it back as firstKey and first.
void OutputWidget::addSource(const QString& text, int type, int index)
{
    m_ui.sourceList->addItem(text, QVariant::fromValue(LayoutSelection{{type, index}}));
}

// These come first for every device, so Program is the entry that stays current when no other
// matches. Index -1 stands for no slot.
void OutputWidget::addMixSources()
{
    addSource(tr("Program"), LayoutType::Program, -1);
    addSource(tr("Program(Clean)"), LayoutType::ProgramClean, -1);
    addSource(tr("Preview"), LayoutType::Preview, -1);
}

// Adds one entry for each slot, type by type in the order given. Slots count from 0 in the data
// and from 1 in the label.
void OutputWidget::addInputSources(std::initializer_list<int> types)
{
    for (int type : types)
        for (int slot = 0; slot < slotCount(type); ++slot)
            addSource(DisplayLayoutNameTr(type, slot, true, true), type, slot);
}

// Rebuilds the format, source and alpha lists for the device in m_info and brings record and lists
// into agreement. The device has to be settled first, since its type decides what the other lists
// offer; the saved choices are then looked up in the new lists.
void OutputWidget::uiSetting()
{
    // Without the blockers, selecting the device below would run videoDeviceChange, which clears
    // the format and calls this method again.
    const QSignalBlocker b1(m_ui.deviceList), b2(m_ui.formatList), b3(m_ui.sourceList), b4(m_ui.alphaList);
    m_ui.formatList->clear();
    m_ui.sourceList->clear();
    m_ui.alphaList->clear();
    addMixSources();

    int device = m_ui.deviceList->findText(m_info.deviceName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The device is not in the list, for instance because a board or screen is gone. The whole
    // record goes back to plain defaults, so that nothing chosen for that device is applied to
    // "None".
    if (device < 0) {
        m_info.deviceName = QStringLiteral("None");
        m_info.text2.clear();
        m_info.format = Uyvy;
        m_info.usage = LayoutType::Program;
        m_info.index = -1;
        m_info.createDevice = nullptr;
        m_info.channels = 2;
        m_info.sampleRate = 48000;
        m_info.samplesPerBlock = 1024;
        device = m_ui.deviceList->findText(m_info.deviceName);
    }
    m_ui.deviceList->setCurrentIndex(device);
    // The type is not saved: it comes from the list entry found by name.
    m_info.deviceType = m_ui.deviceList->currentData(Qt::UserRole).toInt();
    m_ui.alphaList->setEnabled(m_info.deviceType == Ndi || m_info.deviceType == DeckLink || m_info.deviceType == Aja);

    const ProjectPreset project = ProjectFormat::currentProject();
    const ProjectModel::VideoOutput& video = *project.videoOutput();
    switch (m_info.deviceType) {
    case Screen:
        m_ui.formatList->addItem(projectFormatText());
        m_ui.sourceList->insertSeparator(m_ui.sourceList->count());
        // For a multiview the index is the number of tiles, not a slot. Saving adds one and
        // reading takes it off again: 4 tiles are written as "MULTIVIEW 5" and come back as 4.
        for (int tiles : {4, 9, 10, 13, 16})
            addSource(tr("Multiview %1").arg(tiles), LayoutType::Multiview, tiles);
        m_ui.sourceList->insertSeparator(m_ui.sourceList->count());
        addInputSources({LayoutType::Cam, LayoutType::Clip, LayoutType::Still, LayoutType::Me});
        m_ui.alphaList->addItem(QStringLiteral("Disable"), int(Uyvy));
        break;
    case Ndi: {
        // NDI sends the project's frame size: it lists no formats of its own.
        m_ui.formatList->addItem(projectFormatText());
        m_ui.alphaList->addItem(QStringLiteral("Disable"), int(Uyvy));
        m_ui.alphaList->addItem(QStringLiteral("Enable"), int(Uyva));
        m_ui.alphaList->setCurrentIndex(0);
        // For NDI the data of the alpha entries is the pixel format itself, while for boards it is
        // the keyer number.
        const int alpha = m_ui.alphaList->findData(m_info.format);
        if (alpha >= 0) {
            m_ui.alphaList->setCurrentIndex(alpha);
            m_info.format = m_ui.alphaList->currentData(Qt::UserRole).toInt();
        }
        break;
    }
    case DeckLink:
    case Aja:
        // Only the keyers the board has are offered. The data is the saved number: 0 for none, 1
        // for internal, 2 for external.
        if (const MediaModel::VideoDevice* board = boardDevice(m_info.deviceType, m_ui.deviceList->currentText())) {
            for (const MediaModel::VideoDeviceFormat& format : board->formats)
                m_ui.formatList->addItem(format.name, QVariant::fromValue(format));
            m_ui.alphaList->addItem(QStringLiteral("Disable"), 0);
            if (board->internalKeying)
                m_ui.alphaList->addItem(QStringLiteral("InternalKeyer"), 1);
            if (board->externalKeying)
                m_ui.alphaList->addItem(QStringLiteral("ExternalKeyer"), 2);
            m_ui.alphaList->setCurrentIndex(0);
            const int alpha = m_ui.alphaList->findData(m_info.keyer);
            if (alpha >= 0) {
                m_ui.alphaList->setCurrentIndex(alpha);
                m_info.keyer = m_ui.alphaList->currentData(Qt::UserRole).toInt();
                // The pixel format follows from the keyer: a saved keyer of 2 on a board with
                // external keying gives Bgra, and 0 gives Uyvy.
                m_info.format = m_info.keyer != 0 ? Bgra : Uyvy;
            }
        }
        break;
    // The only device type that lists the audio slots as sources. It fills no alpha list, which is
    // disabled for it.
    case SystemAudio:
        m_ui.formatList->addItem(
            QStringLiteral("%1 kHz Stereo").arg(CodecManager::sampleRateTokHz(project.audioOutput()->sampleRate)));
        m_ui.sourceList->insertSeparator(m_ui.sourceList->count());
        addInputSources({LayoutType::Cam, LayoutType::Clip, LayoutType::Audio, LayoutType::Me});
        break;
    default:
        break;
    }

    // A format already chosen is looked up by its name. Otherwise the first one that fits the
    // project's height, rate and scanning is taken.
    if (!m_info.text2.isEmpty()) {
        const int format = m_ui.formatList->findText(m_info.text2, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (format >= 0)
            m_ui.formatList->setCurrentIndex(format);
    } else {
        // An interlaced project's rate is halved before it is compared with a board's: at 59.94
        // the search is for 29.97 with a field order other than 0. A progressive project at 59.94
        // looks for 59.94 and field order 0.
        const double target = video.interlaced ? video.frameRate / 2.0 : video.frameRate;
        for (int i = 0; i < m_ui.formatList->count(); ++i) {
            const QVariant data = m_ui.formatList->itemData(i, Qt::UserRole);
            // Entries that carry only text, such as the project's own format for a screen or NDI,
            // cannot be compared and are passed over.
            if (!data.canConvert<MediaModel::VideoDeviceFormat>())
                continue;
            const auto format = data.value<MediaModel::VideoDeviceFormat>();
            // Both rates are rounded to two decimals first, so the small tolerance only has to
            // absorb floating-point error.
            if (format.height == video.height && std::abs(roundedRate(format.frameRate) - roundedRate(target)) < 1e-6 &&
                (format.fieldOrder != 0) == video.interlaced) {
                m_ui.formatList->setCurrentIndex(i);
                break;
            }
        }
        // Without a match this is the list's first format. An empty list gives an empty text, and
        // validCheck then refuses the row.
        m_info.text2 = m_ui.formatList->currentText();
    }

    for (int i = 0; i < m_ui.sourceList->count(); ++i) {
        const QVariant data = m_ui.sourceList->itemData(i, Qt::UserRole);
        // Separators carry no selection and are skipped.
        if (!data.canConvert<LayoutSelection>())
            continue;
        const LayoutSelection selection = data.value<LayoutSelection>();
        if (selection.isEmpty())
            continue;
        const int type = selection.firstKey();
        // The mixes match by type alone, whatever index was loaded. Other types need the slot too:
        // type Cam with index 2 selects the third camera.
        if (type == m_info.usage && (isMix(type) || selection.first() == m_info.index)) {
            m_ui.sourceList->setCurrentIndex(i);
            break;
        }
    }
    // Called by hand because the signals are blocked. It copies the selected entry into the
    // record, so a source the new device does not offer is replaced: a multiview kept from a
    // screen becomes Program with index -1 on NDI.
    sourceChange(m_ui.sourceList->currentIndex());
}

// Fills in what the NDI output takes from the project and the source rather than from a list: the
// sender's name and the frame size. It does nothing for other devices, so callers need not test
// the type.
void OutputWidget::ndiSetting()
{
    if (m_ui.deviceList->currentText() != QLatin1String("NDI"))
        return;
    QString usage;
    switch (m_info.usage) {
    case LayoutType::Program: usage = tr("Program"); break;
    case LayoutType::ProgramClean: usage = tr("Program Clean"); break;
    case LayoutType::ProgramDelay: usage = tr("Program Delay"); break;
    case LayoutType::Preview: usage = tr("Preview"); break;
    default: break;
    }
    const ProjectPreset project = ProjectFormat::currentProject();
    m_info.deviceType = Ndi;
    // The name joins the application's name and the source, ending for example in " - Program".
    m_info.ndiName = QCoreApplication::applicationName() + QStringLiteral(" - %1").arg(usage);
    m_info.width = project.videoOutput()->width;
    m_info.height = project.videoOutput()->height;
}

// Judges the record as it stands and does not try to open the device. A row counts once it has a
// named device of a real type and a format.
bool OutputWidget::validCheck() const
{
    return !m_info.deviceName.isEmpty() && m_info.deviceType != NoDevice && !m_info.text2.isEmpty();
}

void OutputWidget::videoDeviceChange(int)
{
    m_info.deviceName = m_ui.deviceList->currentText();
    // The old device's format may not exist on the new one. Clearing it makes uiSetting pick one
    // that fits the project, while source and keyer are kept where the new device offers them.
    m_info.text2.clear();
    uiSetting();
    ndiSetting();
}

void OutputWidget::videoFormatChange(int)
{
    m_info.text2 = m_ui.formatList->currentText();
    ndiSetting();
}

void OutputWidget::sourceChange(int)
{
    // With no current entry, or one without a selection, the value is an empty map and the record
    // stays as it was.
    const LayoutSelection selection = m_ui.sourceList->currentData(Qt::UserRole).value<LayoutSelection>();
    if (selection.isEmpty())
        return;
    m_info.usage = selection.firstKey();
    m_info.index = selection.first();
}

// The same list means different things: a pixel format for NDI, a keyer number for boards, whose
// pixel format is then derived as in uiSetting. Other device types leave the record alone.
void OutputWidget::alphaChange(int)
{
    const QVariant data = m_ui.alphaList->currentData(Qt::UserRole);
    if (m_info.deviceType == Ndi) {
        m_info.format = data.toInt();
    } else if (m_info.deviceType == DeckLink || m_info.deviceType == Aja) {
        m_info.keyer = data.toInt();
        m_info.format = m_info.keyer != 0 ? Bgra : Uyvy;
    }
}

// Builds the untranslated name used in project files. Type Cam with index 2 gives "CAM 3", or just
// "3" without the name; Program gives "PROGRAM" whatever the index. A type outside the table gives
// an empty string. layoutTypeFromString and layoutIndexFromString take the text apart again, so
// change them together.
QString OutputWidget::DisplayLayoutName(int type, int index, bool withName, bool withIndex)
{
    if (type < 0 || type >= 18)
        return QString();
    QString text = withName ? QString::fromLatin1(LayoutTypeName[type]) : QString();
    const bool unnumbered = isMix(type) || type == LayoutType::Switcher || type == LayoutType::System;
    if (!unnumbered && index >= 0 && withIndex)
        text += withName ? QStringLiteral(" %1").arg(index + 1) : QString::number(index + 1);
    return text;
}

// The same rules with the translated name, for labels only: the parsing functions compare with the
// untranslated table.
QString OutputWidget::DisplayLayoutNameTr(int type, int index, bool withName, bool withIndex)
{
    if (type < 0 || type >= 18)
        return QString();
    QString text = withName ? QCoreApplication::translate(Context, LayoutTypeName[type]) : QString();
    const bool unnumbered = isMix(type) || type == LayoutType::Switcher || type == LayoutType::System;
    if (!unnumbered && index >= 0 && withIndex)
        text += withName ? QStringLiteral(" %1").arg(index + 1) : QString::number(index + 1);
    return text;
}

// Turns a saved name back into its type, or -1 when it is unknown. Without a number the whole text
// must equal a table entry, so "PROGRAM" gives 7.
int OutputWidget::layoutTypeFromString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // Two words are split only when the second starts with a digit, so "AUDIO MIXER" goes to the
    // exact comparison below. The limit of 128 is there because isDigit also accepts the digits of
    // other scripts.
    if (parts.size() == 2 && !parts[1].isEmpty() && parts[1].at(0).isDigit() && parts[1].at(0).unicode() < 128) {
        for (int i = 0; i < 18; ++i)
            if (QString::fromLatin1(LayoutTypeName[i]).contains(parts[0]))
                return i;
        return -1;
    }
    for (int i = 0; i < 18; ++i)
        if (QLatin1String(LayoutTypeName[i]) == text)
            return i;
    return -1;
}

// Reads the number after the last space and makes it count from 0: "CAM 3" gives 2. Text without a
// number, such as "PROGRAM", gives -1.
int OutputWidget::layoutIndexFromString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() >= 2 && !parts.last().isEmpty() && parts.last().at(0).isDigit() &&
        parts.last().at(0).unicode() < 128) {
        bool ok = false;
        const int value = parts.last().toInt(&ok);
        // A part that only starts with a digit, such as "3x", fails the conversion and counts as
        // no index.
        return ok ? value - 1 : -1;
    }
    return -1;
}
