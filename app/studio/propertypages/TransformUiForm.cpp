/*
 * Builds the widgets of the transform page: an outer grid holding one borderless frame, and inside
 * it a grid of eight rows. Widgets are created first and placed afterwards, so the second half
 * reads as a map of the rows. The ranges given here are starting values, some of which the page
 * replaces later. No signal is connected here, and the tab order is set once the boxes exist.
 */
#include "app/studio/propertypages/TransformUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Shared by the labels, the reset buttons and the lock tooltips; it must equal the context under
// which their translations are stored.
constexpr const char* Context = "TransformUi";
constexpr int PositionLimit = 9999;
// Wide enough for about 2.8 million full turns either way, and still within the range of a 32-bit
// int.
constexpr int TurnLimit = 999999999;
// The ring above, not the degree sign.
const QString kTurnSuffix = QString(QChar(0x02DA));

QToolButton* lock(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // Without a focus policy, a click on the lock leaves the keyboard focus in the box being
    // edited, and Tab passes it by.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // Must come before setChecked(), which has no effect on a button that is not checkable. The
    // lock starts on, so proportions are kept from the first edit.
    button->setCheckable(true);
    button->setChecked(true);
    button->setIcon(QIcon(QStringLiteral(":/resources/appicons/chain.png")));
    button->setToolTip(QCoreApplication::translate(Context, "Lock"));
    return button;
}

} // namespace

void Ui_TransformUi::setupUi(QWidget* root)
{
    using namespace FormParts;
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("TransformUi"));
    root->resize(347, 236);
    gridLayout = new QGridLayout(root);
    // The outer grid adds no margin, so the inset at the left and top comes from the frame's own
    // grid alone.
    gridLayout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(root);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    gridLayout->addWidget(frame, 0, 0);
    frameLayout = new QGridLayout(frame);
    // The object name differs from the field's name, so a lookup by name has to use this one.
    frameLayout->setObjectName(QStringLiteral("gridLayout_2"));
    frameLayout->setHorizontalSpacing(2);
    frameLayout->setVerticalSpacing(4);
    frameLayout->setContentsMargins(6, 6, 0, 0);
    QWidget* f = frame;

    sizeKey = keyButton(f, "sizeKey");
    positionKey = keyButton(f, "positionKey");
    rotateKey = keyButton(f, "rotateKey");
    scaleKey = keyButton(f, "scaleKey");
    shearKey = keyButton(f, "shearKey");
    anchorKey = keyButton(f, "anchorKey");

    // The qualified call is needed although the namespace is imported: the form has a field called
    // label, which would hide the function inside this method.
    label_8 = FormParts::label(f, "label_8", Context, "Size W:");
    label_92 = FormParts::label(f, "label_92", Context, "H:");
    label_7 = FormParts::label(f, "label_7", Context, "Position X:");
    label_93 = FormParts::label(f, "label_93", Context, "Y:");
    label_6 = FormParts::label(f, "label_6", Context, "Rotation X:");
    label_5 = FormParts::label(f, "label_5", Context, "Y:");
    label_4 = FormParts::label(f, "label_4", Context, "Z:");
    label_3 = FormParts::label(f, "label_3", Context, "Scale X:");
    label_119 = FormParts::label(f, "label_119", Context, "Y:");
    label_2 = FormParts::label(f, "label_2", Context, "Shear X:");
    label_125 = FormParts::label(f, "label_125", Context, "Y:");
    label = FormParts::label(f, "label", Context, "Anchor X:");
    label_117 = FormParts::label(f, "label_117", Context, "Y:");

    // The two size maxima hold only until TransformUi::initialize() sets them from the canvas.
    transformWidth = box(f, "transformWidth", 0, 3840, 0);
    transformHeight = box(f, "transformHeight", 0, 2560, 0);
    transformX = box(f, "transformX", -PositionLimit, PositionLimit, 0);
    transformY = box(f, "transformY", -PositionLimit, PositionLimit, 0);
    rotateX = box(f, "rotateX", -TurnLimit, TurnLimit, 0);
    rotateY = box(f, "rotateY", -TurnLimit, TurnLimit, 0);
    rotateZ = box(f, "rotateZ", -TurnLimit, TurnLimit, 0);
    for (SpinBox* turn : {rotateX, rotateY, rotateZ})
        turn->setSuffix(kTurnSuffix);
    // In percent, so 100 is the factor 1 and 999 is 9.99. Negative values are allowed and mirror
    // the object.
    scaleX = box(f, "scaleX", -999, 999, 100);
    scaleY = box(f, "scaleY", -999, 999, 100);
    // Not an angle: the page divides by 10, so the limits mean a shear of -9 to 9.
    shearX = box(f, "shearX", -90, 90, 0);
    shearY = box(f, "shearY", -90, 90, 0);
    anchorX = box(f, "anchorX", -PositionLimit, PositionLimit, 0);
    anchorY = box(f, "anchorY", -PositionLimit, PositionLimit, 0);

    // Two independent locks, one for width and height and one for the two scale factors.
    sizeAspect = lock(f, "sizeAspect");
    scaleAspect = lock(f, "scaleAspect");
    sizeReset = resetButton(f, "sizeReset", Context);
    rotateReset = resetButton(f, "rotateReset", Context);
    scaleReset = resetButton(f, "scaleReset", Context);
    shearReset = resetButton(f, "shearReset", Context);
    anchorReset = resetButton(f, "anchorReset", Context);

    QGridLayout* g = frameLayout;
    // Has no width; it only gives the first row a height of at least 20.
    g->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    // Rows 0 to 4 start their label at column 2, rows 5 to 7 at column 1.
    g->addWidget(sizeKey, 0, 0);
    // The rows share 15 columns: key in 0, label up to 5, first box in 6 to 8, lock in 9, second
    // label in 10, second box in 11 to 13 and reset in 14.
    g->addWidget(label_8, 0, 2, 1, 4);
    g->addWidget(transformWidth, 0, 6, 1, 3);
    g->addWidget(sizeAspect, 0, 9);
    g->addWidget(label_92, 0, 10);
    g->addWidget(transformHeight, 0, 11, 1, 3);
    g->addWidget(sizeReset, 0, 14);
    // Position has neither a lock nor a reset button, so columns 9 and 14 stay empty in this row.
    g->addWidget(positionKey, 1, 0);
    g->addWidget(label_7, 1, 2, 1, 4);
    g->addWidget(transformX, 1, 6, 1, 3);
    g->addWidget(label_93, 1, 10);
    g->addWidget(transformY, 1, 11, 1, 3);
    g->addWidget(rotateKey, 2, 0);
    g->addWidget(label_6, 2, 2, 1, 4);
    // One angle per row, so the box spans 6 to 13, the width of both boxes elsewhere. Key and
    // reset stand only in the first of the three rows because they serve the three axes together.
    g->addWidget(rotateX, 2, 6, 1, 8);
    g->addWidget(rotateReset, 2, 14);
    g->addWidget(label_5, 3, 2, 1, 4);
    g->addWidget(rotateY, 3, 6, 1, 8);
    g->addWidget(label_4, 4, 2, 1, 4);
    g->addWidget(rotateZ, 4, 6, 1, 8);
    g->addWidget(scaleKey, 5, 0);
    // Starts one column earlier but spans five, so it still ends at column 5 and the boxes stay
    // aligned.
    g->addWidget(label_3, 5, 1, 1, 5);
    g->addWidget(scaleX, 5, 6, 1, 3);
    g->addWidget(scaleAspect, 5, 9);
    g->addWidget(label_119, 5, 10);
    g->addWidget(scaleY, 5, 11, 1, 3);
    g->addWidget(scaleReset, 5, 14);
    g->addWidget(shearKey, 6, 0);
    g->addWidget(label_2, 6, 1, 1, 5);
    g->addWidget(shearX, 6, 6, 1, 3);
    g->addWidget(label_125, 6, 10);
    g->addWidget(shearY, 6, 11, 1, 3);
    g->addWidget(shearReset, 6, 14);
    g->addWidget(anchorKey, 7, 0);
    g->addWidget(label, 7, 1, 1, 5);
    g->addWidget(anchorX, 7, 6, 1, 3);
    g->addWidget(label_117, 7, 10);
    g->addWidget(anchorY, 7, 11, 1, 3);
    g->addWidget(anchorReset, 7, 14);

    // Only the 13 value boxes are chained, in reading order; each call relies on the link made
    // before it.
    QWidget* order[] = {transformWidth, transformHeight, transformX, transformY, rotateX, rotateY, rotateZ,
                        scaleX,         scaleY,          shearX,     shearY,     anchorX, anchorY};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
