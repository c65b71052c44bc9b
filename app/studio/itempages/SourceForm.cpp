/*
 * Ties the closing rows of a source page to the sourcerows helpers, which build, fill and read
 * them. A page sets the rows up first, since the other calls use the widgets made there, and then
 * connects them. The rows need to be blocked around showSourceRows, which otherwise sends their
 * change signals, and editSourceRows is told which control changed.
 */
#include "app/studio/itempages/SourceForm.h"

#include "app/studio/itempages/SourceRows.h"
#include "libcommon/presets/MediaPreset.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QToolButton>

void Ui_SourceRows::setupSourceRows(QWidget* group, QGridLayout* grid, const Place& place, const char* context)
{
    frame_2 = sourcerows::separator(group, grid, place.row, place.lineColumn, place.lineSpan, "frame_2");
    const sourcerows::ListRow modes = sourcerows::listRow(group, grid, place.row + 1, 0, place.labelSpan,
                                                          place.listSpan, context, "label_18", "deinterlace",
                                                          "Deinterlace:");
    label_18 = modes.label;
    deinterlace = modes.list;
    const sourcerows::DelayRow delay =
        sourcerows::delayRow(group, grid, place.row + 2, 0, place.labelSpan, place.sliderSpan, context,
                             "audioDelaySlider", "audioDelaySpin", "label_29", "label_23", "audioDelayReset");
    delay.assignTo(label_29, audioDelaySlider, audioDelaySpin, label_23, audioDelayReset);
}

void Ui_SourceRows::connectSourceRows(QObject* page, const std::function<void()>& changed)
{
    QObject::connect(deinterlace, QOverload<int>::of(&QComboBox::currentIndexChanged), page, changed);
    // Only the slider is connected: a number typed in the box moves the slider, so connecting the
    // box too would run `changed` twice for one edit.
    QObject::connect(audioDelaySlider, &QSlider::valueChanged, page, changed);
    QObject::connect(audioDelayReset, &QToolButton::clicked, page, changed);
}

void Ui_SourceRows::blockSourceRows(bool block)
{
    // The reset button is left out, as showing a preset does not click it. Blocking the slider and
    // the box also cuts the link between them, which is why showDelay sets both.
    for (QObject* control : std::initializer_list<QObject*>{deinterlace, audioDelaySlider, audioDelaySpin})
        control->blockSignals(block);
}

void Ui_SourceRows::showSourceRows(const MediaPreset& preset)
{
    sourcerows::fillDeinterlace(deinterlace, preset.mediaInfo()->deinterlace);
    sourcerows::showDelay(audioDelaySlider, audioDelaySpin, preset.mediaInfo()->audioDelay);
}

void Ui_SourceRows::editSourceRows(const QObject* from, MediaPreset& edited) const
{
    sourcerows::editDelayRows(from, deinterlace, audioDelaySlider, audioDelayReset, edited);
}
