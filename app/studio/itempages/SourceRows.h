#pragma once
// Rows the source pages (clip, captures, NDI and streams) share: the page's group, the labelled
// list rows, the sunken line, the deinterlace list by the project's frame rate and the audio
// delay row (slider and box that follow each other, "ms", reset button), what an edit of those
// rows writes, and the write of an edited media preset as one undo step.
//
// Thread: the user-interface thread.

#include "libcommon/presets/MediaPreset.h"

#include <QString>

class ComboBox;
class DeviceManager;
class Frame;
class QGridLayout;
class QLabel;
class QObject;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Slider;
class SpinBox;


namespace sourcerows {

constexpr int kDelayMaximum = 2000;

struct DelayRow {
    QLabel* label = nullptr;
    Slider* slider = nullptr;
    SpinBox* spin = nullptr;
    QLabel* unit = nullptr;
    QToolButton* reset = nullptr;

    // Hands the row's widgets to the form's own members.
    void assignTo(QLabel*& toLabel, Slider*& toSlider, SpinBox*& toSpin, QLabel*& toUnit, QToolButton*& toReset) const
    {
        toLabel = label;
        toSlider = slider;
        toSpin = spin;
        toUnit = unit;
        toReset = reset;
    }
};

// The page's header: names the page `pageName` when it has no name yet and puts the group (with
// its grid) in the page's column; the grid and the column come back through `grid` and `column`.
QWidget* pageGroup(QWidget* page, const char* pageName, const char* groupName, const char* gridName,
                   QGridLayout** grid, QVBoxLayout** column);

struct ListRow {
    QLabel* label = nullptr;
    ComboBox* list = nullptr;
};

// A list with its label at the grid's row: the label (at least 100 wide) in column labelColumn
// over labelSpan columns, the list after it over listSpan columns.
ListRow listRow(QWidget* group, QGridLayout* grid, int row, int labelColumn, int labelSpan, int listSpan,
                const char* context, const char* labelName, const char* listName, const char* text);

// The sunken line that sets the source rows apart, at the grid's row from column over span columns.
Frame* separator(QWidget* group, QGridLayout* grid, int row, int column, int span, const char* name);

// The row "Audio Delay:" at the grid's row: label in column labelColumn over labelSpan columns,
// then the slider over sliderSpan columns, the box, "ms" and the reset button. The slider and the
// box drive each other. Names are the form's own.
DelayRow delayRow(QWidget* group, QGridLayout* grid, int row, int labelColumn, int labelSpan, int sliderSpan,
                  const char* context, const char* sliderName, const char* spinName, const char* labelName,
                  const char* unitName, const char* resetName);

// Clears the list and fills it with the three deinterlace modes (data 0, 1, 2) named by the
// project's frame rate; the item of the stored mode is current, else the first.
void fillDeinterlace(ComboBox* list, int stored);

// The slider's value kept in its range, as an audio delay.
int delayOf(const Slider* slider);

// Shows the stored delay on the slider and its box.
void showDelay(Slider* slider, SpinBox* spin, int delay);

// What an edit from `from` writes to the preset's deinterlace mode and audio delay: the list's
// mode, the slider's delay, none after the reset; a null list is a page without one.
void editDelayRows(const QObject* from, const ComboBox* deinterlace, const Slider* slider, const QToolButton* reset,
                   MediaPreset& edited);

// The source records of the two presets differ.
bool differs(const MediaPreset& stored, const MediaPreset& edited);
// The undo collection "<name>'s <word> change" around one write.
void beginStep(const QString& name, const char* word);
void endStep();

// Writes the edited preset as one undo step when it differs from the stored one (or always,
// when forced); whether it wrote.
template <class Object>
bool writeStep(Object* object, const MediaPreset& stored, const MediaPreset& edited, const char* word)
{
    if (!differs(stored, edited))
        return false;
    beginStep(object->name(), word);
    object->setMediaPreset(edited);
    endStep();
    return true;
}

// The devices of the studio's host; null when it has none.
DeviceManager* deviceManager();
// Adds one item per audio input (text its name, data its whole record).
void addAudioInputs(ComboBox* list, const DeviceManager* devices);
// The first item from `from` on whose input has the device's name and driver; an item without a
// record counts as an empty one. -1 when none has.
int audioItemOf(const ComboBox* list, const MediaModel::AudioDevice& device, int from = 0);

} // namespace sourcerows
