#pragma once
// The rows the media source pages (clip, NDI, network stream and HLS) end with: a sunken line,
// "Deinterlace:" with its list and the "Audio Delay:" row, on three rows of the page's grid;
// shown from the object's preset and read back into an edited one.
//
// Thread: the user-interface thread.

#include <functional>

class ComboBox;
class Frame;
class MediaPreset;
class QGridLayout;
class QLabel;
class QObject;
class QToolButton;
class QWidget;
class Slider;
class SpinBox;

struct Ui_SourceRows {
    Frame* frame_2 = nullptr;
    QLabel* label_18 = nullptr;
    ComboBox* deinterlace = nullptr;
    QLabel* label_29 = nullptr;
    Slider* audioDelaySlider = nullptr;
    SpinBox* audioDelaySpin = nullptr;
    QLabel* label_23 = nullptr;
    QToolButton* audioDelayReset = nullptr;

    // Where the rows go: the line on `row` from lineColumn over lineSpan columns; on the next
    // row the label from the first column over labelSpan columns and the list over listSpan; on
    // the row after it the delay's label likewise and its slider over sliderSpan.
    struct Place {
        int row = 0;
        int lineColumn = 0;
        int lineSpan = 1;
        int labelSpan = 1;
        int listSpan = 1;
        int sliderSpan = 1;
    };
    void setupSourceRows(QWidget* group, QGridLayout* grid, const Place& place, const char* context);
    // Runs `changed` as the page's slot when the mode is picked, the delay set or reset.
    void connectSourceRows(QObject* page, const std::function<void()>& changed);
    // The rows' signals blocked or let through again.
    void blockSourceRows(bool block);
    // The preset's mode and delay in the rows, without an undo step.
    void showSourceRows(const MediaPreset& preset);
    // What an edit from `from` writes to the preset's mode and delay.
    void editSourceRows(const QObject* from, MediaPreset& edited) const;
};
