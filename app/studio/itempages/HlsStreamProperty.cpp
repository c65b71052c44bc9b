/*
 * Edits the stream object that the property panel holds as its last one. updateObject copies the
 * object's preset and its source's lists into the controls; valueChange, the slot behind the
 * editing controls, finds the control that fired through sender() and changes a copy of the
 * preset. Address, entry and variant picks go through writeNow, which sets the preset and reloads
 * the page, while the remaining rows go through writeStep with the preset before and after the
 * edit. Loading runs with signals blocked, so filling a control does not write back. initialize
 * must run first: without a view target() finds no object.
 */
#include "app/studio/itempages/HlsStreamProperty.h"

#include "app/config/pages/NetworkConfig.h"
#include "app/config/pages/RecentAddresses.h"
#include "app/inputs/SourcePath.h"
#include "app/studio/itempages/ConnectRow.h"
#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>

using namespace KStudio;

namespace {

constexpr int kKindHls = 209;
const char* const kHistoryKey = "hlsRecentUrls";
// Read and written through QSettings; under another text the folder stored so far would no longer
// be found.
const char* const kFolderKey = "lastHlsDir";

// Serves both lists, the recent addresses and the play list entries. NoFocus keeps a click in a
// list from taking the keyboard focus from the address field.
QListWidget* historyList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

} // namespace

// Grid rows 0 to 3 take the type line, the address, the two lists and the connect row, each across
// four columns; setupSourceRows then adds the inherited rows to the same grid.
void Ui_HlsStreamProperty::setupUi(QWidget* page)
{
    const char* context = "HlsStreamProperty";
    hlsGroup = sourcerows::pageGroup(page, context, "hlsGroup", "gridLayout", &gridLayout, &verticalLayout);
    page->setWindowTitle(QCoreApplication::translate(context, "Form"));
    label_6 = new QLabel(hlsGroup);
    label_6->setObjectName(QStringLiteral("label_6"));
    label_6->setText(QCoreApplication::translate(context, "type : http, https"));
    gridLayout->addWidget(label_6, 0, 0, 1, 4);
    auto* addressRow = new QHBoxLayout();
    hlsAddress = new QLineEdit(hlsGroup);
    hlsAddress->setObjectName(QStringLiteral("hlsAddress"));
    hlsAddress->setClearButtonEnabled(true);
    addressRow->addWidget(hlsAddress, 1);
    hlsLocalFile = itemform::iconButton(hlsGroup, "hlsLocalFile", "fileopen.png", false);
    hlsLocalFile->setAutoRaise(false);
    hlsLocalFile->setText(QCoreApplication::translate(context, "Local"));
    addressRow->addWidget(hlsLocalFile);
    gridLayout->addLayout(addressRow, 1, 0, 1, 4);
    splitter_2 = new QSplitter(Qt::Vertical, hlsGroup);
    splitter_2->setObjectName(QStringLiteral("splitter_2"));
    // Neither list can be dragged down to nothing.
    splitter_2->setChildrenCollapsible(false);
    hlsRecentUrls = historyList(splitter_2, "hlsRecentUrls");
    hlsRecentUrls->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter_2->addWidget(hlsRecentUrls);
    hlsPlaylist = historyList(splitter_2, "hlsPlaylist");
    splitter_2->addWidget(hlsPlaylist);
    gridLayout->addWidget(splitter_2, 2, 0, 1, 4);
    auto* connectRow = new QHBoxLayout();
    hlsConnect = new QPushButton(hlsGroup);
    hlsConnect->setObjectName(QStringLiteral("hlsConnect"));
    hlsConnect->setCheckable(true);
    hlsConnect->setText(QCoreApplication::translate(context, "Connect"));
    connectRow->addWidget(hlsConnect);
    hlsBandwidth = new QComboBox(hlsGroup);
    hlsBandwidth->setObjectName(QStringLiteral("hlsBandwidth"));
    connectRow->addWidget(hlsBandwidth, 1);
    gridLayout->addLayout(connectRow, 3, 0, 1, 4);
    setupSourceRows(hlsGroup, gridLayout, {4, 0, 5, 1, 3, 1}, context);
}

HlsStreamProperty::HlsStreamProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    // Stays hidden until updateObject meets a source with at least one variant.
    hlsBandwidth->hide();
}

void HlsStreamProperty::initialize(PropertyView* view)
{
    m_view = view;
    hlsAddress->setPlaceholderText(QStringLiteral("http://host/index.m3u8"));
    // Completes the scheme only: typing "HT" offers both entries, "https" just the second.
    auto* schemes = new QCompleter({QStringLiteral("http://"), QStringLiteral("https://")}, this);
    schemes->setCaseSensitivity(Qt::CaseInsensitive);
    hlsAddress->setCompleter(schemes);
    connect(hlsLocalFile, &QToolButton::clicked, this, &HlsStreamProperty::valueChange);
    // clicked follows a user's press but not setChecked, so updateObject can set the button
    // without starting a connection.
    connect(hlsConnect, &QPushButton::clicked, this, &HlsStreamProperty::valueChange);
    connect(hlsBandwidth, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HlsStreamProperty::valueChange);
    connectSourceRows(this, [this] { valueChange(); });
    connect(hlsRecentUrls, &QWidget::customContextMenuRequested, this, &HlsStreamProperty::contextMenu);
    // The index that doubleClicked carries is dropped; valueChange reads the current row of the
    // list that sent it.
    connect(hlsRecentUrls, &QListWidget::doubleClicked, this, &HlsStreamProperty::valueChange);
    connect(hlsPlaylist, &QListWidget::doubleClicked, this, &HlsStreamProperty::valueChange);
}

// Sets a flag and does not count: one call with false ends the block however many calls with true
// came before. updateObject ends with such a call, so signals are live again after it.
void HlsStreamProperty::blockSignal(bool block)
{
    for (QObject* control :
         std::initializer_list<QObject*>{hlsAddress, hlsRecentUrls, hlsPlaylist, hlsConnect, hlsBandwidth})
        control->blockSignals(block);
    blockSourceRows(block);
}

void HlsStreamProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    // The kind is tested before the cast; for null or another kind of object the controls keep
    // what they showed.
    auto* stream = object && object->editorType() == kKindHls ? dynamic_cast<StreamEditor*>(object) : nullptr;
    if (stream) {
        const MediaPreset preset = stream->mediaPreset();
        const QString listed = SourcePath::withoutSecrets(preset.mediaInfo()->url);
        hlsAddress->setText(listed);
        hlsConnect->setChecked(stream->isConnected());
        connectrow::fillHistory(hlsRecentUrls, kHistoryKey, listed);
        hlsPlaylist->clear();
        hlsBandwidth->hide();
        // Without an open source the play list stays empty and the variant box hidden, as set just
        // above.
        if (Media* source = stream->media()) {
            for (const HlsTitleInfo& title : source->playList())
                hlsPlaylist->addItem(title.title);
            // The selected entry and variant are taken from the source's own preset, not from the
            // object's preset read above.
            hlsPlaylist->setCurrentRow(source->mediaPreset()->mediaInfo()->playlist);
            const QList<HlsStreamInfo>& variants = source->hlsStreams();
            if (!variants.isEmpty()) {
                hlsBandwidth->show();
                hlsBandwidth->clear();
                // The box keeps the order of the variants, so its index is the position in the
                // source's list. A variant of 1280 by 720 reads "HLS 1280x720" followed by its
                // bandwidth as text.
                for (const HlsStreamInfo& variant : variants)
                    hlsBandwidth->addItem(QStringLiteral("HLS %1x%2 %3")
                                              .arg(variant.width)
                                              .arg(variant.height)
                                              .arg(NetworkConfig::sizeText(variant.bandwidth)));
                hlsBandwidth->setCurrentIndex(source->mediaPreset()->mediaInfo()->bandwidth);
            }
        }
        showSourceRows(preset);
    }
    blockSignal(false);
}

// Asks the view at the time of the edit instead of keeping the pointer updateObject was given.
// Null when there is no view, no object, or one of another type, and valueChange then does
// nothing.
StreamEditor* HlsStreamProperty::target() const
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectHlsStream))
        return nullptr;
    return dynamic_cast<StreamEditor*>(shown);
}

// The reload comes after the write so that the page shows what the object holds now, including
// whether it connected.
void HlsStreamProperty::writeNow(StreamEditor* stream, const MediaPreset& preset)
{
    stream->setMediaPreset(preset);
    updateObject(stream);
}

void HlsStreamProperty::connectTo(StreamEditor* stream, const QString& address)
{
    MediaPreset edited = stream->mediaPreset();
    // The lists show addresses in shortened form, so the address passes through recall before it
    // goes into the object.
    edited.mediaInfo()->url = recentaddresses::recall(QLatin1String(kHistoryKey), address);
    writeNow(stream, edited);
}

void HlsStreamProperty::showConnected(StreamEditor* stream)
{
    connectrow::showConnected(hlsConnect, stream->isConnected());
}

// Works only as a slot, because sender() tells which control to read. Each branch returns by
// itself; whatever control is left over falls through to the source rows at the end.
void HlsStreamProperty::valueChange()
{
    StreamEditor* stream = target();
    if (!stream)
        return;
    const MediaPreset stored = stream->mediaPreset();
    MediaPreset edited = stored;
    QObject* from = sender();
    if (from == hlsRecentUrls) {
        const std::optional<QString> picked = connectrow::takeCurrent(hlsRecentUrls, hlsAddress);
        if (!picked)
            return;
        connectTo(stream, *picked);
        // The button tells what the object holds: up when the play list could not be opened.
        showConnected(stream);
        hlsPlaylist->clear();
        return;
    }
    if (from == hlsPlaylist) {
        if (hlsPlaylist->currentRow() < 0)
            return;
        // Stores the row number, counted from 0: a double click on the third entry writes 2.
        edited.mediaInfo()->playlist = hlsPlaylist->currentRow();
        writeNow(stream, edited);
        return;
    }
    if (from == hlsLocalFile) {
        QSettings settings;
        const QString folder = settings.value(QLatin1String(kFolderKey)).toString();
        // The joined endings give "Playlist Files (*.m3u *.m3u8)".
        const QString filter = tr("Playlist Files (*.%1)").arg(QStringList{"m3u", "m3u8"}.join(QStringLiteral(" *.")));
        const QString file = QFileDialog::getOpenFileName(nullptr, QString(), folder, filter);
        // A cancelled dialog returns an empty name; leaving here keeps the stored folder and the
        // object as they were.
        if (file.isEmpty())
            return;
        settings.setValue(QLatin1String(kFolderKey), QFileInfo(file).path());
        settings.sync();
        hlsAddress->setText(file);
        // Read before connectTo, whose reload writes the address field anew.
        const QString path = hlsAddress->text().trimmed();
        connectTo(stream, path);
        connectrow::remember(hlsRecentUrls, kHistoryKey, path);
        showConnected(stream);
        hlsPlaylist->clear();
        return;
    }
    if (from == hlsConnect) {
        // The button is checkable and has already toggled when clicked arrives, so unchecked here
        // means the user asked to disconnect.
        if (!hlsConnect->isChecked()) {
            edited.mediaInfo()->url.clear();
            writeNow(stream, edited);
            // Comes after writeNow, since its reload may have shown the box and filled the list
            // again.
            hlsBandwidth->hide();
            hlsPlaylist->clear();
            return;
        }
        const std::optional<QString> address = connectrow::addressToConnect(hlsAddress, hlsRecentUrls, hlsConnect);
        if (!address)
            return;
        const QString typed = *address;
        // The address is put through recall for the history as well, so that remember receives the
        // same form the object gets.
        const QString full = recentaddresses::recall(QLatin1String(kHistoryKey), typed);
        connectTo(stream, typed);
        connectrow::remember(hlsRecentUrls, kHistoryKey, full);
        return;
    }
    if (from == hlsBandwidth) {
        // Holds the index of the variant, not a rate: the second variant is stored as 1.
        edited.mediaInfo()->bandwidth = hlsBandwidth->currentIndex();
        writeNow(stream, edited);
        return;
    }
    editSourceRows(from, edited);
    // stored is the preset before the edit and edited the one after it; the page reloads only when
    // writeStep returns true.
    if (sourcerows::writeStep(stream, stored, edited, "hlsStream"))
        updateObject(stream);
}

void HlsStreamProperty::contextMenu(const QPoint& pos)
{
    // The list comes from sender(), so this too has to be reached through the signal.
    connectrow::historyMenu(qobject_cast<QListWidget*>(sender()), kHistoryKey, pos, "HlsStreamProperty");
}
