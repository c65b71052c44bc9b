/*
 * Fills a combo box with the codec presets that pass the owner's and the container's video masks,
 * and keeps it in step with the preset store. An entry carries two copies of its preset: the one
 * offered at the project's picture rate, which codecPreset() returns, and the stored one, which
 * editing and deleting pass to the store. Entries are found by display name, so a lookup must use
 * the name of the rate-adjusted preset. initialize() comes first, then the buildCodecs() overload
 * that takes the container masks. Adding, editing and deleting end in a full rebuild from the
 * store.
 */
#include "app/outputs/EncoderListWidget.h"

#include "app/outputs/CodecManager.h"
#include "app/outputs/CodecOptions.h"
#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/ProjectFormat.h"
#include "app/outputs/StreamingManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include <algorithm>

namespace {
// addItem() files its data argument under Qt::UserRole, so this role must keep that value for
// presetOf() to find what addPreset() stores.
const int PresetRole = Qt::UserRole;
// The preset as it is stored, where the one offered follows the project's rate.
const int StoredRole = Qt::UserRole + 1;

QToolButton* smallButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(26, 26);
    return button;
}

// An index of -1 and a separator row hold no preset, and both give a default one; hasPreset()
// tells that case from a real entry.
CodecPreset presetOf(const QComboBox* list, int index)
{
    const QVariant data = list->itemData(index, PresetRole);
    return data.canConvert<CodecPreset>() ? data.value<CodecPreset>() : CodecPreset();
}

bool hasPreset(const QComboBox* list, int index)
{
    return list->itemData(index, PresetRole).canConvert<CodecPreset>();
}

// Falls back to the offered preset while an entry has no stored copy: addItem() makes the first
// entry current, and so signals, before addPreset() sets StoredRole.
CodecPreset storedOf(const QComboBox* list, int index)
{
    const QVariant data = list->itemData(index, StoredRole);
    return data.canConvert<CodecPreset>() ? data.value<CodecPreset>() : presetOf(list, index);
}

// A software encoder's preset at the project's picture rate (an interlaced preset at its field
// rate), so a recording repeats or drops no picture.
CodecPreset atProjectRate(const CodecPreset& preset)
{
    CodecPreset offered = preset;
    CodecModel::VideoCodec& v = *offered.videoCodec();
    const double rate = ProjectFormat::pictureRate();
    // With no project rate, with video off or with a codec that keeps its own rate, the preset
    // stays unchanged. Otherwise a project at 25 gives a progressive preset 25 and an interlaced
    // one (field not 0) 50.
    if (rate > 0 && v.enabled && CodecOptions::followsProjectRate(v.codec))
        v.frameRate = v.field != 0 ? rate * 2.0 : rate;
    return offered;
}

// The H.264 encoders of the codec table: the software ones, x264 and OpenH264, and the one
// hardware encoder the table may name.
bool isH264(const QString& codec)
{
    return codec == QLatin1String("X264") || codec == QLatin1String("H264") || codec == QLatin1String("H264(QuickSync)");
}

// The software encoders' presets offered when no stored H.264 preset applies (the shipped H.264
// presets are for hardware encoders this computer may lack): the shipped sizes and bit rates at
// the project's picture rate, so a recording repeats or drops no picture.
QList<CodecPreset> softwarePresets(const QString& codec)
{
    // Without a project rate the presets get 30, since atProjectRate() would then leave a frame
    // rate of 0 as it is.
    const double projectRate = ProjectFormat::pictureRate();
    const double rate = projectRate > 0 ? projectRate : 30.0;
    const struct {
        int width, height, kbps;
    } sizes[] = {{1920, 1080, 4000}, {1280, 720, 2000}, {960, 540, 1000}};
    QList<CodecPreset> presets;
    for (const auto& size : sizes) {
        CodecPreset preset;
        CodecModel::VideoCodec& v = *preset.videoCodec();
        v.codec = codec;
        v.width = size.width;
        v.height = size.height;
        v.frameRate = rate;
        v.keyFrame = 2;
        v.bitRate = size.kbps;
        if (codec == QLatin1String("X264"))
            v.preset = QStringLiteral("veryfast");
        CodecModel::AudioCodec& a = *preset.audioCodec();
        a.codec = QStringLiteral("AAC");
        a.sampleRate = 48000;
        a.bitRate = 128;
        a.channels = 2;
        presets << preset;
    }
    return presets;
}
} // namespace

void Ui_EncoderListWidget::setupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("EncoderListWidget"));
    widget->resize(470, 52);
    // Every child made here ends up owned by the widget through Qt's parent links; this class only
    // keeps plain pointers to them.
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    presetList = new ComboBox(widget);
    presetList->setObjectName(QStringLiteral("presetList"));
    QSizePolicy stretch(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stretch.setHorizontalStretch(1);
    presetList->setSizePolicy(stretch);
    horizontalLayout->addWidget(presetList);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    customAdd = smallButton(widget, "customAdd");
    customAdd->setText(QStringLiteral("+"));
    customDel = smallButton(widget, "customDel");
    customDel->setText(QStringLiteral("-"));
    customEdit = smallButton(widget, "customEdit");
    customEdit->setIcon(QIcon(QStringLiteral(":/resources/appicons/gear.png")));
    customEdit->setIconSize(QSize(14, 14));
    buttons->addWidget(customAdd);
    buttons->addWidget(customDel);
    buttons->addWidget(customEdit);
    horizontalLayout->addLayout(buttons);
}

EncoderListWidget::EncoderListWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_EncoderListWidget)
{
    qRegisterMetaType<CodecPreset>("CodecPreset");
    m_ui->setupUi(this);
}

EncoderListWidget::~EncoderListWidget()
{
    // Frees only the struct of pointers; the child widgets go with the QWidget base.
    delete m_ui;
}

// Call it once: a second call would connect the buttons again, and one click would then open its
// dialog twice.
void EncoderListWidget::initialize(PresetMode mode, unsigned videoMask, unsigned audioMask)
{
    m_mode = mode;
    m_videoMask = videoMask;
    m_audioMask = audioMask;
    connect(m_ui->customAdd, &QToolButton::clicked, this, &EncoderListWidget::customAdd);
    connect(m_ui->customDel, &QToolButton::clicked, this, &EncoderListWidget::customDel);
    connect(m_ui->customEdit, &QToolButton::clicked, this, &EncoderListWidget::customEdit);
    connect(m_ui->presetList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EncoderListWidget::presetChange);
    m_ui->customAdd->setToolTip(tr("Add Codec"));
    m_ui->customDel->setToolTip(tr("Remove Codec"));
    m_ui->customEdit->setToolTip(tr("Codec Settings"));
}

// Only the video mask filters the list; the audio mask is kept for the preset dialog. Until this
// overload has run, the container masks are 0 and a rebuild lists nothing.
void EncoderListWidget::buildCodecs(unsigned containerVideoMask, unsigned containerAudioMask)
{
    m_containerVideoMask = containerVideoMask;
    m_containerAudioMask = containerAudioMask;
    buildCodecs();
}

bool EncoderListWidget::caseCompare(const CodecPreset& a, const CodecPreset& b)
{
    // Equal presets must compare false both ways, as std::sort needs a strict order, hence > and
    // not >=. A height of 1080 at 2000 comes before 720 at 6000, because the bit rate counts only
    // between equal heights.
    if (a.videoCodec()->height != b.videoCodec()->height)
        return a.videoCodec()->height > b.videoCodec()->height;
    if (a.videoCodec()->bitRate != b.videoCodec()->bitRate)
        return a.videoCodec()->bitRate > b.videoCodec()->bitRate;
    return a.audioCodec()->bitRate > b.audioCodec()->bitRate;
}

void EncoderListWidget::buildCodecs()
{
    ComboBox* list = m_ui->presetList;
    list->clear();
    CodecManager* store = CodecManager::instance();
    if (store) {
        store->reloadPresets();
        const QMap<int, QString>& codecs = StreamingManager::videoCodecTable();
        // A codec's key must share a bit with both masks: key 1 passes an owner mask of 3 but
        // fails a container mask of 2.
        const auto allowed = [this](int key) {
            const unsigned code = static_cast<unsigned>(key);
            return (code & m_videoMask) && (code & m_containerVideoMask);
        };
        // This needs its own pass before any entry is added: a stored preset of a later H.264
        // codec must also hold back the software presets of an earlier one.
        bool storedH264 = false;
        for (auto it = codecs.cbegin(); it != codecs.cend(); ++it)
            storedH264 = storedH264 || (allowed(it.key()) && isH264(it.value()) && !store->codecPresetFromName(it.value()).isEmpty());
        for (auto it = codecs.cbegin(); it != codecs.cend(); ++it) {
            if (!allowed(it.key()))
                continue;
            QList<CodecPreset> presets = store->codecPresetFromName(it.value());
            if (presets.isEmpty() && !storedH264 && it.value() != QLatin1String("H264(QuickSync)") && isH264(it.value()))
                presets = softwarePresets(it.value());
            // Sorting stays within one codec, so the codecs themselves keep the key order of the
            // table and their entries stay together for the separators.
            std::sort(presets.begin(), presets.end(), &EncoderListWidget::caseCompare);
            // Each preset is selected as it is added, so after a rebuild the last one is current;
            // callers that want another entry select it again by name.
            for (const CodecPreset& preset : presets)
                addPreset(preset, true);
        }
    }

    if (list->count() > 0) {
        // Inserting a separator above the current entry shifts its index, which would otherwise
        // signal a change although the preset is the same.
        const QSignalBlocker block(list);
        QString codec = presetOf(list, 0).videoCodec()->codec;
        for (int i = 1; i < list->count(); ++i) {
            if (!hasPreset(list, i))
                continue;
            const QString next = presetOf(list, i).videoCodec()->codec;
            if (next != codec) {
                codec = next;
                // The separator takes row i and pushes the preset down, so the extra step passes
                // over that preset. With codecs A, A, B the separator lands at row 2, B moves to
                // row 3 and the loop goes on at row 4.
                list->insertSeparator(i);
                ++i;
            }
        }
    }
    updateButtons();
    emit presetChanged();
}

void EncoderListWidget::addPreset(const CodecPreset& preset, bool select)
{
    CodecPreset stored = preset;
    stored.streaming()->enabled = false;
    stored.local()->enabled = false;
    // The name comes from the adjusted copy, so it shows the rate that will be used and not the
    // one in the file.
    CodecPreset offered = atProjectRate(stored);
    const QString name = CodecManager::namingFromPreset(&offered);
    // Stored presets that differ only in their rate are one offer at the project's.
    ComboBox* list = m_ui->presetList;
    // On equal names the first preset wins, and its stored copy is the one that customEdit() and
    // customDel() later work on.
    if (list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        list->addItem(QIcon(), name, QVariant::fromValue(offered));
        list->setItemData(list->count() - 1, QVariant::fromValue(stored), StoredRole);
    }
    if (select)
        selectText(name);
}

CodecPreset EncoderListWidget::codecPreset() const
{
    return presetOf(m_ui->presetList, m_ui->presetList->currentIndex());
}

int EncoderListWidget::codecCount() const
{
    return m_ui->presetList->count();
}

void EncoderListWidget::selectText(const QString& text)
{
    const int index = m_ui->presetList->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_ui->presetList->setCurrentIndex(index);
}

void EncoderListWidget::presetToUi(CodecPreset* preset)
{
    // The preset may carry another rate than the list shows: where the codec follows the project,
    // one saved at 30 is looked up by its name at 25 in a project at 25.
    CodecPreset offered = atProjectRate(*preset);
    selectText(CodecManager::namingFromPreset(&offered));
}

// The add button is left alone, so an empty list can still get its first preset.
void EncoderListWidget::updateButtons()
{
    const bool any = m_ui->presetList->count() > 0;
    m_ui->customDel->setEnabled(any);
    m_ui->customEdit->setEnabled(any);
}

// Also runs while buildCodecs() clears and fills the list, so listeners can hear presetChanged()
// several times in one rebuild; the last comes once the separators are in place.
void EncoderListWidget::presetChange()
{
    updateButtons();
    emit presetChanged();
}

void EncoderListWidget::customAdd()
{
    CodecPresetDialog dialog(this, m_mode, nullptr, m_videoMask, m_audioMask, m_containerVideoMask,
                             m_containerAudioMask);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CodecPreset preset = dialog.codecPreset();
    addPreset(preset, true);
    if (CodecManager* store = CodecManager::instance())
        store->write(preset);
    // The name must be read before the rebuild, which clears the list and leaves its last preset
    // current.
    const QString current = m_ui->presetList->currentText();
    buildCodecs();
    selectText(current);
}

void EncoderListWidget::customEdit()
{
    ComboBox* list = m_ui->presetList;
    CodecPreset old = codecPreset();
    // Taken before the dialog runs: the dialog has its own event loop, and the list may have
    // changed by the time it closes. For the same reason the current index is checked again
    // afterwards.
    const CodecPreset stored = storedOf(list, list->currentIndex());
    CodecPresetDialog dialog(this, m_mode, &old, m_videoMask, m_audioMask, m_containerVideoMask, m_containerAudioMask);
    if (dialog.exec() != QDialog::Accepted || list->currentIndex() < 0 || !hasPreset(list, list->currentIndex()))
        return;
    CodecPreset updated = dialog.codecPreset();
    CodecManager* store = CodecManager::instance();
    // The new file first: the old one goes only once the new one is safely written.
    if (store && store->write(updated))
        store->remove(stored, store->filePath(updated));
    // If the write failed, the old file is still there and the rebuild lists it again;
    // selectText() then changes nothing unless an entry has the new name.
    const CodecPreset offered = atProjectRate(updated);
    const QString name = CodecManager::namingFromPreset(&offered);
    list->setItemText(list->currentIndex(), name);
    list->setItemData(list->currentIndex(), QVariant::fromValue(offered), PresetRole);
    list->setItemData(list->currentIndex(), QVariant::fromValue(updated), StoredRole);
    buildCodecs();
    selectText(name);
}

void EncoderListWidget::customDel()
{
    ComboBox* list = m_ui->presetList;
    if (list->currentIndex() < 0)
        return;
    const int answer = QMessageBoxEx::question(this, tr("Preset"), tr("Are you sure you want to remove this item?"),
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // The stored copy is passed because the offered one may differ from the saved preset in its
    // frame rate.
    if (CodecManager* store = CodecManager::instance())
        store->remove(storedOf(list, list->currentIndex()));
    list->removeItem(list->currentIndex());
    buildCodecs();
}
