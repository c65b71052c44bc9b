/*
 * Builds the NDI page and carries values both ways between its controls and the object shown.
 * updateObject loads: it takes the object's media preset, rebuilds the list of found sources and
 * sets the boxes with signals held. valueChange writes: a control's signal leads it to the object
 * the view shows last, where it fills an edited preset from the controls and hands it to writeStep
 * beside the stored one. initialize must run first, since it sets the view and makes the
 * connections.
 */
#include "app/studio/itempages/NdiProperty.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using namespace KStudio;

namespace {

// updateObject compares editorType() with this number, while valueChange asks hasObjectType for
// ObjectNdi. Both cast afterwards as well, so an object of another class is left alone.
constexpr int kKindNdi = 207;

CheckBox* check(QWidget* page, const char* name, const char* text)
{
    auto* made = new CheckBox(page);
    made->setObjectName(QString::fromLatin1(name));
    made->setText(QCoreApplication::translate("NdiProperty", text));
    return made;
}

} // namespace

void Ui_NdiProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("NdiProperty"));
    const char* context = "NdiProperty";
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(6, 6, 0, 0);
    // An empty widget: its minimum width of 50 holds column 0 open, so the controls from column 1
    // on stay indented.
    widget = new QWidget(page);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(50, 20);
    gridLayout->addWidget(widget, 0, 0);
    audioOnly = check(page, "audioOnly", "Audio Only");
    gridLayout->addWidget(audioOnly, 0, 1);
    lowBandwidth = check(page, "lowBandwidth", "Low Bandwidth");
    gridLayout->addWidget(lowBandwidth, 0, 2, 1, 3);
    premultipliedAlpha = check(page, "premultipliedAlpha", "Premultiplied Alpha");
    gridLayout->addWidget(premultipliedAlpha, 1, 1, 1, 4);
    ndiList = new ComboBox(page);
    ndiList->setObjectName(QStringLiteral("ndiList"));
    gridLayout->addWidget(ndiList, 2, 1, 1, 4);
    setupSourceRows(page, gridLayout, {3, 1, 5, 2, 3, 1}, context);
}

NdiProperty::NdiProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

// Until this runs, m_view is null and valueChange returns at once. A second call would double the
// connections and run valueChange twice for one change.
void NdiProperty::initialize(PropertyView* view)
{
    m_view = view;
    connect(ndiList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NdiProperty::valueChange);
    for (CheckBox* box : {lowBandwidth, audioOnly, premultipliedAlpha})
        connect(box, &QAbstractButton::toggled, this, &NdiProperty::valueChange);
    connectSourceRows(this, [this] { valueChange(); });
}

// blockSignals sets a flag and does not count, so a release inside a nested hold would end the
// outer one too.
void NdiProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{ndiList, lowBandwidth, audioOnly, premultipliedAlpha})
        control->blockSignals(block);
    blockSourceRows(block);
}

// For null or an editor of another kind the controls keep what they last showed.
void NdiProperty::updateObject(BaseEditor* editor)
{
    blockSignal(true);
    auto* ndi = editor && editor->editorType() == kKindNdi ? dynamic_cast<EngineSourceEditor*>(editor) : nullptr;
    if (ndi) {
        const MediaPreset preset = ndi->mediaPreset();
        // Adding the first item to an empty combo box makes it current and signals a change.
        // Without the hold above, a reload would write that first source into the object.
        ndiList->clear();
        if (NdiManager* manager = NdiManager::instance()) {
            for (const NdiInfo& info : manager->ndiInfos()) {
                for (const NdiSource& source : info.sources) {
                    if (source.addresses.isEmpty())
                        continue;
                    QVariantMap addresses;
                    for (auto it = source.addresses.cbegin(); it != source.addresses.cend(); ++it)
                        addresses.insert(it.key(), it.value());
                    // The text is the value under the smallest key, and the whole map goes along
                    // as item data. With {"a": "Cam 1", "b": "Cam 2"} the item reads Cam 1, and
                    // valueChange later takes "Cam 1" as source and "a" as ndiUrl.
                    ndiList->addItem(source.addresses.first(), addresses);
                }
            }
        }
        // findText gives -1 when the stored source is not among those found. The list then has no
        // current item, and valueChange writes nothing until one is picked.
        ndiList->setCurrentIndex(ndiList->findText(preset.mediaInfo()->source));
        lowBandwidth->setChecked(preset.mediaInfo()->lowBandwidth);
        audioOnly->setChecked(preset.mediaInfo()->audioOnly);
        premultipliedAlpha->setChecked(preset.mediaInfo()->premultipliedAlpha);
        showSourceRows(preset);
    }
    blockSignal(false);
}

void NdiProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectNdi))
        return;
    auto* ndi = dynamic_cast<EngineSourceEditor*>(shown);
    if (!ndi)
        return;
    // Without a source current there is nothing to receive: nothing is written.
    const QVariantMap addresses = ndiList->currentIndex() >= 0 ? ndiList->currentData().toMap() : QVariantMap();
    if (addresses.isEmpty())
        return;
    const MediaPreset stored = ndi->mediaPreset();
    MediaPreset edited = stored;
    edited.mediaInfo()->display = ndiList->currentText();
    edited.mediaInfo()->source = addresses.first().toString();
    edited.mediaInfo()->ndiUrl = addresses.firstKey();
    edited.mediaInfo()->lowBandwidth = lowBandwidth->isChecked();
    edited.mediaInfo()->audioOnly = audioOnly->isChecked();
    edited.mediaInfo()->premultipliedAlpha = premultipliedAlpha->isChecked();
    // The fields above are read from the controls whichever one signalled; here the sender is
    // passed on with the preset.
    editSourceRows(sender(), edited);
    sourcerows::writeStep(ndi, stored, edited, "ndi");
}
