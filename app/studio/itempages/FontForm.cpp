/*
 * Builds the text page's widgets on one grid and sets their captions and tool tips. setupUi
 * creates the group first, because the other controls are its children, then fills the rows from
 * top to bottom and ends with retranslateUi. The grid has eight columns: keyframe button in 0,
 * labels in 1, boxes across 2 to 6 and the reset button in 7. The rotation row divides the box
 * columns between its three boxes and two of their labels.
 */
#include "app/studio/itempages/FontForm.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace itemform;

namespace {
constexpr int kSpacingLimit = 999;
constexpr int kRotationLimit = 9999;
constexpr int kRotationBoxWidth = 44;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

void Ui_FontProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("FontProperty"));
    page->resize(432, 192);
    fontGroup = groupWithGrid(page, "fontGroup", "gridLayout", &gridLayout);
    textKey = keyButton(fontGroup, "textKey");
    gridLayout->addWidget(textKey, 0, 0);
    // The qualified name is needed: inside this struct, plain label means the member and hides the
    // function of the same name.
    label = itemform::label(fontGroup, "label");
    gridLayout->addWidget(label, 0, 1, kRight);
    fontFamily = new FontComboBox(fontGroup);
    fontFamily->setObjectName(QStringLiteral("fontFamily"));
    fontFamily->setEditable(false);
    gridLayout->addWidget(fontFamily, 0, 2, 1, 5);
    textReset = resetButton(fontGroup, "textReset");
    gridLayout->addWidget(textReset, 0, 7);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    buttonBold = styleButton(fontGroup, "buttonBold", "textbold.png", "B");
    buttonItalic = styleButton(fontGroup, "buttonItalic", "textitalic.png", "I");
    buttonUnder = styleButton(fontGroup, "buttonUnder", "textunderline.png", "U");
    line_2 = new QFrame(fontGroup);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::VLine);
    line_2->setFrameShadow(QFrame::Sunken);
    buttonAlignLeft = styleButton(fontGroup, "buttonAlignLeft", "textleft.png", "L");
    buttonAlignCenter = styleButton(fontGroup, "buttonAlignCenter", "textcenter.png", "C");
    buttonAlignRight = styleButton(fontGroup, "buttonAlignRight", "textright.png", "R");
    // Auto-exclusive buttons with the same parent act as one group, so checking one alignment
    // releases the other two. Bold, italic and underline share the parent but are not set
    // auto-exclusive here, so they stay out of that group.
    for (QToolButton* align : {buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        align->setAutoExclusive(true);
    buttonAlignLeft->setChecked(true);
    for (QWidget* control : std::initializer_list<QWidget*>{buttonBold, buttonItalic, buttonUnder, line_2,
                                                            buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        horizontalLayout->addWidget(control);
    horizontalLayout->addStretch();
    gridLayout->addLayout(horizontalLayout, 1, 2, 1, 5);

    // Title and box are references to the member pointers, so the call also fills the members.
    // row(2, ...) puts the size label in columns 0 and 1 of row 2 and its box, from 8 to 500 and
    // starting at 100, in columns 2 to 6.
    auto row = [this](int at, QLabel*& title, const char* titleName, SpinBox*& box, const char* boxName, int minimum,
                      int maximum, int value) {
        title = itemform::label(fontGroup, titleName);
        // Below the keyframe button its column is free: the longer labels take it as well.
        gridLayout->addWidget(title, at, 0, 1, 2, kRight);
        box = spinBox(fontGroup, boxName, minimum, maximum, value);
        gridLayout->addWidget(box, at, 2, 1, 5);
    };
    row(2, label_2, "label_2", fontSize, "fontSize", 8, 500, 100);
    row(3, label_3, "label_3", fontKernning, "fontKernning", -kSpacingLimit, kSpacingLimit, 0);
    row(4, label_4, "label_4", fontLeading, "fontLeading", -kSpacingLimit, kSpacingLimit, 0);
    row(5, label_5, "label_5", fontBaseline, "fontBaseline", -kSpacingLimit, kSpacingLimit, 0);

    // Column is the label's place and the box follows it. X at 1 stretches its label over 0 and 1
    // with the box in 2; Y at 3 has its box in 4, Z at 5 in 6. Together they end at the same
    // column as the wide boxes above.
    auto rotation = [this](int column, QLabel*& title, const char* titleName, SpinBox*& box, const char* boxName) {
        title = itemform::label(fontGroup, titleName);
        if (column == 1)
            gridLayout->addWidget(title, 6, 0, 1, 2, kRight);
        else
            gridLayout->addWidget(title, 6, column, kRight);
        box = spinBox(fontGroup, boxName, -kRotationLimit, kRotationLimit, 0);
        // Three of them in a row beside a label fit the property panel's width.
        box->setMinimumWidth(kRotationBoxWidth);
        box->setMaximumWidth(50);
        gridLayout->addWidget(box, 6, column + 1);
    };
    rotation(1, label_6, "label_6", fontRotationX, "fontRotationX");
    rotation(3, label_7, "label_7", fontRotationY, "fontRotationY");
    rotation(5, label_8, "label_8", fontRotationZ, "fontRotationZ");
    // Comes last because it writes to labels and buttons that have to exist by then.
    retranslateUi(page);
}

void Ui_FontProperty::retranslateUi(QWidget*)
{
    // The struct has no tr() of its own, so the context is named here; translations are looked up
    // under exactly this string.
    auto tr = [](const char* text) { return QCoreApplication::translate("FontProperty", text); };
    label->setText(tr("Font:"));
    label_2->setText(tr("Size:"));
    label_3->setText(tr("Kerning:"));
    label_4->setText(tr("Leading:"));
    label_5->setText(tr("Baseline:"));
    label_6->setText(tr("Rotation X:"));
    label_7->setText(tr("Y:"));
    label_8->setText(tr("Z:"));
    buttonBold->setToolTip(tr("Bold"));
    buttonItalic->setToolTip(tr("Italic"));
    buttonUnder->setToolTip(tr("Underline"));
    buttonAlignLeft->setToolTip(tr("Align Left"));
    buttonAlignCenter->setToolTip(tr("Align Center"));
    buttonAlignRight->setToolTip(tr("Align Right"));
}
