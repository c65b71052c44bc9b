/*
 * Builds, fills and reads the rows that source pages share, and adds helpers for undo steps and
 * for listing audio inputs. The functions keep no state: new widgets go back to the caller, who
 * passes them in again to fill or read them. Filling a list or showing a delay can send change
 * signals, so the caller blocks them first where they would start an edit. beginStep and endStep
 * are called in pairs.
 */
#include "app/studio/itempages/SourceRows.h"

#include "app/config/ConfigDialog.h"
#include "app/config/pages/PageRows.h"
#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame rate of a project when no engine runs.
constexpr double kDefaultRate = 30.0;

} // namespace

namespace sourcerows {

QWidget* pageGroup(QWidget* page, const char* pageName, const char* groupName, const char* gridName,
                   QGridLayout** grid, QVBoxLayout** column)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QString::fromLatin1(pageName));
    // The page's layout is read only after groupWithGrid has run; *column becomes null if that
    // layout is not a QVBoxLayout.
    QWidget* group = itemform::groupWithGrid(page, groupName, gridName, grid);
    *column = qobject_cast<QVBoxLayout*>(page->layout());
    return group;
}

ListRow listRow(QWidget* group, QGridLayout* grid, int row, int labelColumn, int labelSpan, int listSpan,
                const char* context, const char* labelName, const char* listName, const char* text)
{
    ListRow made;
    made.label = itemform::label(group, labelName);
    made.label->setMinimumWidth(100);
    made.label->setText(QCoreApplication::translate(context, text));
    grid->addWidget(made.label, row, labelColumn, 1, labelSpan);
    made.list = new ComboBox(group);
    made.list->setObjectName(QString::fromLatin1(listName));
    grid->addWidget(made.list, row, labelColumn + labelSpan, 1, listSpan);
    return made;
}

Frame* separator(QWidget* group, QGridLayout* grid, int row, int column, int span, const char* name)
{
    auto* line = new Frame(group);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row, column, 1, span);
    return line;
}

DelayRow delayRow(QWidget* group, QGridLayout* grid, int row, int labelColumn, int labelSpan, int sliderSpan,
                  const char* context, const char* sliderName, const char* spinName, const char* labelName,
                  const char* unitName, const char* resetName)
{
    DelayRow made;
    made.label = itemform::label(group, labelName);
    made.label->setMinimumWidth(100);
    made.label->setText(QCoreApplication::translate(context, "Audio Delay:"));
    grid->addWidget(made.label, row, labelColumn, 1, labelSpan);
    made.slider = new Slider(Qt::Horizontal, group);
    made.slider->setObjectName(QString::fromLatin1(sliderName));
    made.slider->setRange(0, kDelayMaximum);
    made.slider->setMinimumWidth(80);
    // The columns follow on from the label: with labelColumn 0, labelSpan 1 and sliderSpan 2 the
    // slider takes 1 and 2, the box 3, the unit 4 and the reset button 5.
    int column = labelColumn + labelSpan;
    grid->addWidget(made.slider, row, column, 1, sliderSpan);
    column += sliderSpan;
    made.spin = itemform::spinBox(group, spinName, 0, kDelayMaximum, 0);
    made.spin->setMaximumWidth(40);
    made.spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(made.spin, row, column++);
    made.unit = new QLabel(group);
    made.unit->setObjectName(QString::fromLatin1(unitName));
    made.unit->setMaximumWidth(20);
    made.unit->setText(QCoreApplication::translate(context, "ms"));
    grid->addWidget(made.unit, row, column++);
    made.reset = itemform::resetButton(group, resetName);
    grid->addWidget(made.reset, row, column);
    // The pages write the delay when the slider's value changes: a drag changes it once, at
    // the release (the box follows the handle meanwhile), and a typed number once, on Return
    // or when the box loses the focus, never digit by digit.
    made.slider->setTracking(false);
    made.spin->setKeyboardTracking(false);
    QSpinBox* spin = made.spin;
    // With tracking off the slider's value stays put during a drag, so the box is fed from
    // sliderMoved. Without the blocker the box's valueChanged would set the slider, and the delay
    // would be written at each movement.
    QObject::connect(made.slider, &QSlider::sliderMoved, spin, [spin](int value) {
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    });
    // The two links do not loop, because valueChanged is sent only for a real change: typing 250
    // sets the slider to 250, which sets the box to the 250 it already has, and there it ends.
    QObject::connect(made.slider, &QSlider::valueChanged, made.spin, &QSpinBox::setValue);
    QObject::connect(made.spin, QOverload<int>::of(&QSpinBox::valueChanged), made.slider, &QSlider::setValue);
    return made;
}

void fillDeinterlace(ComboBox* list, int stored)
{
    KinetEngine* engine = KinetEngine::instance();
    const double rate = engine ? engine->projectPreset()->videoOutput()->frameRate : kDefaultRate;
    // Clearing and refilling moves the current index, which sends currentIndexChanged unless the
    // caller has blocked the list.
    list->clear();
    const QStringList choices = ConfigDialog::deinterlaceChoices(rate);
    for (int mode = 0; mode < choices.size(); ++mode)
        list->addItem(choices.at(mode), mode);
    // findData gives -1 for a stored mode that the choices for this rate do not include; max turns
    // that into 0, the first entry.
    list->setCurrentIndex(std::max(0, list->findData(stored)));
}

int delayOf(const Slider* slider)
{
    return std::clamp(slider->value(), 0, slider->maximum());
}

void showDelay(Slider* slider, SpinBox* spin, int delay)
{
    slider->setValue(delay);
    spin->setValue(delay);
}

void editDelayRows(const QObject* from, const ComboBox* deinterlace, const Slider* slider, const QToolButton* reset,
                   MediaPreset& edited)
{
    // A null `deinterlace` is allowed, and it is tested first so that a null `from` cannot match
    // it. Reset writes 0 to the preset without moving the slider, and a sender that matches none
    // of the three leaves the preset as it is.
    if (deinterlace && from == deinterlace)
        edited.mediaInfo()->deinterlace = deinterlace->currentData().toInt();
    else if (from == slider)
        edited.mediaInfo()->audioDelay = delayOf(slider);
    else if (from == reset)
        edited.mediaInfo()->audioDelay = 0;
}

bool differs(const MediaPreset& stored, const MediaPreset& edited)
{
    return !itempage::sameSourceRecords(stored, edited);
}

void beginStep(const QString& name, const char* word)
{
    // The name "Intro" and the word "source" give "Intro's source change".
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->beginCollection(name + QStringLiteral("'s ") + QLatin1String(word) + QStringLiteral(" change"));
}

void endStep()
{
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->endCollection(true, false);
}

DeviceManager* deviceManager()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    // The library and the host may each be null, and then so is the result, which addAudioInputs
    // accepts.
    ISystemManager* host = library ? library->systemManager() : nullptr;
    return host ? host->deviceManager() : nullptr;
}

void addAudioInputs(ComboBox* list, const DeviceManager* devices)
{
    if (!devices)
        return;
    // The whole device goes into the item's data, where audioItemOf looks for it; the text shows
    // only the name.
    for (const MediaModel::AudioDevice& input : devices->audioInputDevices())
        list->addItem(QStringLiteral("%1").arg(input.name), QVariant::fromValue(input));
}

int audioItemOf(const ComboBox* list, const MediaModel::AudioDevice& device, int from)
{
    // A negative `from` starts at the first item, and one past the end finds nothing. Name and api
    // must both match, so devices that share a name under different apis stay apart.
    for (int i = std::max(0, from); i < list->count(); ++i) {
        const MediaModel::AudioDevice item = pagerows::audioDeviceOf(list->itemData(i));
        if (item.name == device.name && item.api == device.api)
            return i;
    }
    return -1;
}

} // namespace sourcerows
