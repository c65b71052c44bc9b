// Gallery page: push buttons, tool buttons, check boxes and radio buttons in their states.
#include "GalleryPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

// Fills one grid from top to bottom: a heading and a row of samples for push buttons, the same for
// tool buttons, a heading over a row of check boxes and a row of radio buttons, and a dialog
// button box last. A running row index places them, so a new section must advance it past its
// widgets or the next one lands on the same cells. The samples are children of the page and are
// deleted with it. Nothing is connected to them; they only show how the style draws each state.
QWidget* makeButtonsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    int row = 0;

    grid->addWidget(new QLabel("Push buttons", page), row++, 0, 1, 4);
    auto* normal = new QPushButton("Cut", page);
    auto* byDefault = new QPushButton("Take", page);
    // Enter presses the default button in a dialog; in this plain page the mark only changes the
    // drawing.
    byDefault->setDefault(true);
    auto* flat = new QPushButton("Flat", page);
    flat->setFlat(true);
    auto* checked = new QPushButton("Live", page);
    checked->setCheckable(true);
    // setChecked has no effect on a button that is not checkable, so setCheckable has to come
    // first.
    checked->setChecked(true);
    auto* disabled = new QPushButton("Record", page);
    disabled->setEnabled(false);
    auto* icon = new QPushButton(page->style()->standardIcon(QStyle::SP_MediaPlay), "Play", page);
    auto* menu = new QPushButton("Output", page);
    // setMenu does not take ownership, so the menu is made a child of its button and is deleted
    // with it.
    auto* outputMenu = new QMenu(menu);
    outputMenu->addAction("Stream");
    outputMenu->addAction("Record");
    menu->setMenu(outputMenu);
    QWidget* buttons[] = {normal, byDefault, flat, checked, disabled, icon, menu};
    int column = 0;
    for (QWidget* b : buttons)
        grid->addWidget(b, row, column++);
    ++row;

    grid->addWidget(new QLabel("Tool buttons", page), row++, 0, 1, 4);
    auto* tool = new QToolButton(page);
    tool->setText("Fade");
    tool->setIcon(page->style()->standardIcon(QStyle::SP_MediaSeekForward));
    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* under = new QToolButton(page);
    under->setText("Cut");
    under->setIcon(page->style()->standardIcon(QStyle::SP_MediaSkipForward));
    under->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* arrow = new QToolButton(page);
    arrow->setArrowType(Qt::DownArrow);
    auto* raised = new QToolButton(page);
    raised->setAutoRaise(true);
    raised->setText("Auto");
    auto* toggled = new QToolButton(page);
    toggled->setText("On air");
    toggled->setCheckable(true);
    toggled->setChecked(true);
    column = 0;
    for (QWidget* b : {static_cast<QWidget*>(tool), static_cast<QWidget*>(under), static_cast<QWidget*>(arrow),
                       static_cast<QWidget*>(raised), static_cast<QWidget*>(toggled)})
        grid->addWidget(b, row, column++);
    ++row;

    grid->addWidget(new QLabel("Check boxes and radio buttons", page), row++, 0, 1, 4);
    auto* on = new QCheckBox("Loop", page);
    on->setChecked(true);
    auto* off = new QCheckBox("Mute", page);
    auto* partial = new QCheckBox("Some inputs", page);
    partial->setTristate(true);
    partial->setCheckState(Qt::PartiallyChecked);
    auto* off2 = new QCheckBox("Disabled", page);
    off2->setEnabled(false);
    // Disabling blocks the user's clicks, not calls from code, so the box still becomes checked.
    off2->setChecked(true);
    column = 0;
    for (QWidget* b : {static_cast<QWidget*>(on), static_cast<QWidget*>(off), static_cast<QWidget*>(partial),
                       static_cast<QWidget*>(off2)})
        grid->addWidget(b, row, column++);
    ++row;
    auto* group = new QButtonGroup(page);
    column = 0;
    for (const char* text : {"PAL", "NTSC", "1080p50"}) {
        auto* radio = new QRadioButton(text, page);
        group->addButton(radio);
        grid->addWidget(radio, row, column++);
        // column has already moved on here, so 1 means the first button: PAL sees 1 and is
        // checked, NTSC sees 2 and 1080p50 sees 3.
        radio->setChecked(column == 1);
    }
    auto* disabledRadio = new QRadioButton("Disabled", page);
    disabledRadio->setEnabled(false);
    grid->addWidget(disabledRadio, row++, column);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, page);
    grid->addWidget(box, row++, 0, 1, 7);
    // The empty row after the last widget takes the spare height, which keeps the rows above
    // together at the top.
    grid->setRowStretch(row, 1);
    return page;
}
