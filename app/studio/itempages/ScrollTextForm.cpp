/*
 * Lays out the scrolling-text controls in one grid and gives them their starting state. setupUi
 * creates the widgets first and calls retranslateUi last, because that sets the texts through the
 * pointers just filled. No signal is connected here, so the slider and the speed box follow each
 * other only once the page class has linked them.
 */
#include "app/studio/itempages/ScrollTextForm.h"

#include "app/studio/itempages/ItemForm.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace itemform;

namespace {
// Upper end of both the slider and the speed box. The two mirror each other, so a smaller range in
// one would clamp the value of the other.
constexpr int kFastest = 20;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

void Ui_ScrollTextProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ScrollTextProperty"));
    clipGroup = groupWithGrid(page, "clipGroup", "gridLayout", &gridLayout);
    editorOpen = new QPushButton(clipGroup);
    editorOpen->setObjectName(QStringLiteral("editorOpen"));
    gridLayout->addWidget(editorOpen, 0, 1, 1, 6);

    finishActionLabel = label(clipGroup, "finishActionLabel");
    gridLayout->addWidget(finishActionLabel, 1, 0, kRight);
    finishAction = new ComboBox(clipGroup);
    finishAction->setObjectName(QStringLiteral("finishAction"));
    gridLayout->addWidget(finishAction, 1, 1, 1, 6);

    // Heads the direction row in spite of its name; its text is "Direction:".
    durationLabel = label(clipGroup, "durationLabel");
    durationLabel->setMinimumWidth(100);
    gridLayout->addWidget(durationLabel, 2, 0, kRight);
    auto direction = [this](const char* name, const char* icon, int column) {
        QToolButton* button = iconButton(clipGroup, name, icon, true);
        button->setAutoRaise(false);
        // Auto-exclusive buttons with the same parent form one group: pressing one releases the
        // one that was on.
        button->setAutoExclusive(true);
        gridLayout->addWidget(button, 2, column);
        return button;
    };
    leftBtn = direction("leftBtn", "navi_priv.png", 1);
    rightBtn = direction("rightBtn", "navi_next.png", 2);
    upBtn = direction("upBtn", "up.png", 3);
    downBtn = direction("downBtn", "down.png", 4);
    leftBtn->setChecked(true);

    label_29 = label(clipGroup, "label_29");
    label_29->setMinimumWidth(100);
    gridLayout->addWidget(label_29, 4, 0, kRight);
    speedSlider = new Slider(Qt::Horizontal, clipGroup);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    speedSlider->setRange(0, kFastest);
    // With QSlider's default page step of 10, a page key would jump half of this range of 20.
    speedSlider->setPageStep(1);
    speedSlider->setValue(1);
    speedSlider->setMinimumWidth(80);
    gridLayout->addWidget(speedSlider, 4, 1, 1, 5);
    speedSpin = spinBox(clipGroup, "speedSpin", 0, kFastest, 1);
    speedSpin->setMaximumWidth(40);
    gridLayout->addWidget(speedSpin, 4, 6);
    rollTextReset = iconButton(clipGroup, "rollTextReset", "refresh.png", false);
    gridLayout->addWidget(rollTextReset, 4, 7);
    retranslateUi(page);
}

// The entries of finishAction are not set here. ScrollTextProperty::initialize adds them, so
// calling this again after a language change leaves them as they were.
void Ui_ScrollTextProperty::retranslateUi(QWidget*)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ScrollTextProperty", text); };
    editorOpen->setText(tr("Open text property"));
    finishActionLabel->setText(tr("Action on Finish:"));
    durationLabel->setText(tr("Direction:"));
    for (QToolButton* button : {leftBtn, rightBtn, upBtn, downBtn})
        button->setText(tr("..."));
    label_29->setText(tr("Speed:"));
}
