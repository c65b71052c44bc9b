// Gallery page: line edits, spin boxes, combo boxes, sliders, dials, scroll bars, progress bars.
#include "GalleryPages.h"

#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>

// Lays out one row per kind of input, with a label in column 0 and the sample widgets from column
// 1 on. The add helper shares the row counter by reference and advances it at the end of each
// call, so the order of the calls is the order on the page. The slider and progress helpers return
// a configured widget that goes straight into such a call. Nothing is connected to the widgets,
// which keep their starting values until the user changes them.
QWidget* makeInputsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto add = [&](const char* label, std::initializer_list<QWidget*> widgets) {
        grid->addWidget(new QLabel(label, page), row, 0);
        int column = 1;
        for (QWidget* w : widgets)
            grid->addWidget(w, row, column++);
        ++row;
    };

    auto* text = new QLineEdit("Camera 1", page);
    auto* placeholder = new QLineEdit(page);
    placeholder->setPlaceholderText("Stream key");
    auto* disabledEdit = new QLineEdit("rtmp://127.0.0.1/live", page);
    disabledEdit->setEnabled(false);
    add("Line edits", {text, placeholder, disabledEdit});

    auto* spin = new QSpinBox(page);
    // The range goes first because a spin box clamps a value to its current range: with the
    // default of 0 to 99, setting 100 beforehand would leave 99.
    spin->setRange(0, 100);
    spin->setValue(100);
    auto* plusMinus = new QSpinBox(page);
    plusMinus->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    auto* noButtons = new QSpinBox(page);
    noButtons->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* frameless = new QDoubleSpinBox(page);
    frameless->setFrame(false);
    frameless->setValue(0.5);
    add("Spin boxes", {spin, plusMinus, noButtons, frameless});

    auto* combo = new QComboBox(page);
    combo->addItems({"1080p50", "1080i50", "720p50"});
    auto* editable = new QComboBox(page);
    editable->setEditable(true);
    editable->addItems({"Program", "Preview"});
    auto* icons = new QComboBox(page);
    icons->addItem(page->style()->standardIcon(QStyle::SP_DriveHDIcon), "Disk");
    icons->addItem(page->style()->standardIcon(QStyle::SP_DriveNetIcon), "Network");
    auto* disabledCombo = new QComboBox(page);
    disabledCombo->addItem("Disabled");
    disabledCombo->setEnabled(false);
    add("Combo boxes", {combo, editable, icons, disabledCombo});

    auto slider = [&](Qt::Orientation orientation, QSlider::TickPosition ticks, int value) {
        auto* s = new QSlider(orientation, page);
        s->setRange(0, 100);
        // Over 0 to 100 this gives eleven marks, if the tick position asks for marks at all.
        s->setTickInterval(10);
        s->setTickPosition(ticks);
        s->setValue(value);
        if (orientation == Qt::Vertical)
            s->setMinimumHeight(100);
        return s;
    };
    add("Sliders", {slider(Qt::Horizontal, QSlider::NoTicks, 30), slider(Qt::Horizontal, QSlider::TicksAbove, 50),
                    slider(Qt::Horizontal, QSlider::TicksBothSides, 80)});
    auto* dial = new QDial(page);
    dial->setNotchesVisible(true);
    dial->setValue(30);
    dial->setMinimumSize(60, 60);
    auto* plainDial = new QDial(page);
    plainDial->setValue(70);
    plainDial->setMinimumSize(60, 60);
    // TicksBelow has the same value as TicksRight, so the second vertical slider has its marks on
    // the right.
    add("Vertical sliders, dials", {slider(Qt::Vertical, QSlider::NoTicks, 60), slider(Qt::Vertical, QSlider::TicksBelow, 20),
                                    dial, plainDial});

    auto* horizontal = new QScrollBar(Qt::Horizontal, page);
    horizontal->setRange(0, 100);
    // Styles usually size the handle as page step over range plus page step, here 30 / 130 or
    // about 23 %. The vertical bar keeps the default step of 10, so about 9 %.
    horizontal->setPageStep(30);
    auto* vertical = new QScrollBar(Qt::Vertical, page);
    vertical->setRange(0, 100);
    vertical->setValue(50);
    vertical->setMinimumHeight(100);
    add("Scroll bars", {horizontal, vertical});

    auto progress = [&](int minimum, int maximum, int value, Qt::Orientation orientation = Qt::Horizontal) {
        auto* bar = new QProgressBar(page);
        bar->setRange(minimum, maximum);
        bar->setValue(value);
        bar->setOrientation(orientation);
        return bar;
    };
    // Minimum and maximum both 0 turn the third bar into a busy indicator with no percentage.
    add("Progress bars", {progress(0, 100, 40), progress(0, 100, 100), progress(0, 0, 0), progress(0, 100, 70, Qt::Vertical)});
    grid->setRowStretch(row, 1);
    return page;
}
