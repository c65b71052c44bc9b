/*
 * Builds five shape forms, each a group with a grid: the key button in column 0, labels in column
 * 1, values from column 2 on and, where the form has one, a reset button to their right. Each
 * setupUi creates and places its widgets, then calls retranslateUi, which sets the texts through
 * the pointers just filled. The number ranges are fixed here, so the boxes themselves keep other
 * values out. Nothing here connects a signal or reads an object.
 */
#include "app/studio/itempages/ShapeForms.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

using namespace itemform;

namespace {

// Upper limit for the points of the polygon and the star. Their lower limit is 3, as fewer corners
// enclose no area.
constexpr int kSpinBoxMaximum = 99;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The Ui structs are not QObjects and have no tr of their own, so the context is passed by hand.
// It must match the one in the translation files: if no entry is found, the text comes back
// untranslated.
QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// A right-aligned label and its box on one row of the grid, from column 1.
void addRow(QGridLayout* grid, int row, QLabel* label, SpinBox* box)
{
    // Given an alignment, the grid keeps a widget at its preferred size and does not stretch it
    // over the cell. Columns 0 and 3 stay free for the key and reset buttons.
    grid->addWidget(label, row, 1, kRight);
    grid->addWidget(box, row, 2, kRight);
}

} // namespace

void Ui_GeometryProperty::setupUi(QWidget* page)
{
    // A name the page already has is kept; only a nameless page gets the form's own.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("GeometryProperty"));
    geometryGroup = groupWithGrid(page, "geometryGroup", "gridLayout_2", &gridLayout_2);
    geometryKey = keyButton(geometryGroup, "geometryKey");
    gridLayout_2->addWidget(geometryKey, 0, 0);
    // The spacer takes the spare width in column 1 and so pushes the check box to the right edge.
    // The grid owns it from here on.
    gridLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    curveState = new CheckBox(geometryGroup);
    curveState->setObjectName(QStringLiteral("curveState"));
    gridLayout_2->addWidget(curveState, 0, 2);
    retranslateUi(page);
}

void Ui_GeometryProperty::retranslateUi(QWidget*)
{
    curveState->setText(tr("GeometryProperty", "Closed"));
}

void Ui_RectangleProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("RectangleProperty"));
    rectangleGroup = groupWithGrid(page, "rectangleGroup", "gridLayout_8", &gridLayout_8);
    rectangleKey = keyButton(rectangleGroup, "rectangleKey");
    gridLayout_8->addWidget(rectangleKey, 0, 0);
    label_26 = label(rectangleGroup, "label_26");
    gridLayout_8->addWidget(label_26, 0, 1, kRight);
    rectRoundness = spinBox(rectangleGroup, "rectRoundness", 0, 100, 0);
    rectRoundness->setMinimumWidth(150);
    // Spans columns 2 and 3, above the two columns of corner buttons, which puts the reset button
    // in column 4 here and not in 3.
    gridLayout_8->addWidget(rectRoundness, 0, 2, 1, 2);
    rectangleReset = resetButton(rectangleGroup, "rectangleReset");
    gridLayout_8->addWidget(rectangleReset, 0, 4);
    // Makes one corner button and places it as the corner lies: topLeft at row 1, column 2,
    // bottomRight at row 2, column 3. Unlike the scroll directions, the buttons are not made
    // exclusive here, so the corners can be on in any combination.
    auto corner = [this](const char* name, const char* icon, int row, int column) {
        QToolButton* button = iconButton(rectangleGroup, name, icon, true);
        button->setMinimumWidth(70);
        // A tool button shows only its icon by default; this brings out the texts set in
        // retranslateUi.
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        gridLayout_8->addWidget(button, row, column);
        return button;
    };
    topLeft = corner("topLeft", "leftup.png", 1, 2);
    topRight = corner("topRight", "rightup.png", 1, 3);
    bottomLeft = corner("bottomLeft", "leftdown.png", 2, 2);
    bottomRight = corner("bottomRight", "rightdown.png", 2, 3);
    retranslateUi(page);
}

void Ui_RectangleProperty::retranslateUi(QWidget*)
{
    const char* context = "RectangleProperty";
    label_26->setText(tr(context, "Round:"));
    topLeft->setText(tr(context, "TopLeft"));
    topRight->setText(tr(context, "TopRight"));
    bottomLeft->setText(tr(context, "BottomLeft"));
    bottomRight->setText(tr(context, "BottomRight"));
}

void Ui_EllipseProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("EllipseProperty"));
    ellipseGroup = groupWithGrid(page, "ellipseGroup", "gridLayout", &gridLayout);
    ellipseKey = keyButton(ellipseGroup, "ellipseKey");
    gridLayout->addWidget(ellipseKey, 0, 0);
    label_27 = label(ellipseGroup, "label_27");
    // Both angles run from 0 to 360 and start at 0. Nothing here ties them together, so a start of
    // 270 with an end of 90 can be entered.
    startAngle = spinBox(ellipseGroup, "startAngle", 0, 360, 0);
    addRow(gridLayout, 0, label_27, startAngle);
    // Creation order is also Qt's default tab order, so the reset button comes between the two
    // angle boxes.
    ellipseReset = resetButton(ellipseGroup, "ellipseReset");
    gridLayout->addWidget(ellipseReset, 0, 3);
    label_28 = label(ellipseGroup, "label_28");
    endAngle = spinBox(ellipseGroup, "endAngle", 0, 360, 0);
    addRow(gridLayout, 1, label_28, endAngle);
    ellipsePie = new CheckBox(ellipseGroup);
    ellipsePie->setObjectName(QStringLiteral("ellipsePie"));
    // This row has no label; column 2 puts the check box under the angle boxes.
    gridLayout->addWidget(ellipsePie, 2, 2);
    retranslateUi(page);
}

void Ui_EllipseProperty::retranslateUi(QWidget*)
{
    const char* context = "EllipseProperty";
    label_27->setText(tr(context, "Start Angle:"));
    label_28->setText(tr(context, "End Angle:"));
    ellipsePie->setText(tr(context, "Pie"));
}

void Ui_PolygonProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("PolygonProperty"));
    polygonGroup = groupWithGrid(page, "polygonGroup", "gridLayout_10", &gridLayout_10);
    polygonKey = keyButton(polygonGroup, "polygonKey");
    gridLayout_10->addWidget(polygonKey, 0, 0);
    label_8 = label(polygonGroup, "label_8");
    // The numbers are the lowest, highest and starting value: 3 to 99 points, with 5 at first.
    polygonPoints = spinBox(polygonGroup, "polygonPoints", 3, kSpinBoxMaximum, 5);
    addRow(gridLayout_10, 0, label_8, polygonPoints);
    polygonReset = resetButton(polygonGroup, "polygonReset");
    gridLayout_10->addWidget(polygonReset, 0, 3);
    label_12 = label(polygonGroup, "label_12");
    // The limit is the same on both sides of 0, so the shape can be turned either way.
    polygonRotation = spinBox(polygonGroup, "polygonRotation", -kShapeRotationLimit, kShapeRotationLimit, 0);
    addRow(gridLayout_10, 1, label_12, polygonRotation);
    label_11 = label(polygonGroup, "label_11");
    polygonOuterRadius = spinBox(polygonGroup, "polygonOuterRadius", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout_10, 2, label_11, polygonOuterRadius);
    label_13 = label(polygonGroup, "label_13");
    // Radius and roundness share one maximum; changing kShapeRadiusMaximum moves both, here and in
    // the star form.
    polygonOuterRoundness = spinBox(polygonGroup, "polygonOuterRoundness", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout_10, 3, label_13, polygonOuterRoundness);
    retranslateUi(page);
}

// The label numbers do not follow the rows: label_12 is in row 1 and label_11 in row 2. Texts go
// by member, so moving a row in setupUi needs no change here.
void Ui_PolygonProperty::retranslateUi(QWidget*)
{
    const char* context = "PolygonProperty";
    label_8->setText(tr(context, "Points:"));
    label_12->setText(tr(context, "Rotation:"));
    label_11->setText(tr(context, "Outer Radius:"));
    label_13->setText(tr(context, "Outer Roundness:"));
}

void Ui_StarProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("StarProperty"));
    starGroup = groupWithGrid(page, "starGroup", "gridLayout", &gridLayout);
    starKey = keyButton(starGroup, "starKey");
    gridLayout->addWidget(starKey, 0, 0);
    // The member named label hides the helper function of that name inside this struct. Without
    // the namespace the call would be applied to the pointer and would not compile.
    label = itemform::label(starGroup, "label");
    starPoints = spinBox(starGroup, "starPoints", 3, kSpinBoxMaximum, 5);
    addRow(gridLayout, 0, label, starPoints);
    starReset = resetButton(starGroup, "starReset");
    gridLayout->addWidget(starReset, 0, 3);
    label_2 = itemform::label(starGroup, "label_2");
    starRotation = spinBox(starGroup, "starRotation", -kShapeRotationLimit, kShapeRotationLimit, 0);
    addRow(gridLayout, 1, label_2, starRotation);
    label_4 = itemform::label(starGroup, "label_4");
    // The inner and outer radius have the same range and are not linked here, so an inner radius
    // larger than the outer one can be entered.
    starInnerRadius = spinBox(starGroup, "starInnerRadius", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout, 2, label_4, starInnerRadius);
    label_5 = itemform::label(starGroup, "label_5");
    starOuterRadius = spinBox(starGroup, "starOuterRadius", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout, 3, label_5, starOuterRadius);
    label_6 = itemform::label(starGroup, "label_6");
    // The polygon has one radius and one roundness; the star has an inner and an outer one of
    // each, which turns four rows into six.
    starInnerRoundness = spinBox(starGroup, "starInnerRoundness", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout, 4, label_6, starInnerRoundness);
    label_7 = itemform::label(starGroup, "label_7");
    starOuterRoundness = spinBox(starGroup, "starOuterRoundness", 0, kShapeRadiusMaximum, 0);
    addRow(gridLayout, 5, label_7, starOuterRoundness);
    retranslateUi(page);
}

// Sets texts only, so it can run again after a language change without touching the values
// entered.
void Ui_StarProperty::retranslateUi(QWidget*)
{
    const char* context = "StarProperty";
    label->setText(tr(context, "Points:"));
    label_2->setText(tr(context, "Rotation:"));
    label_4->setText(tr(context, "Inner Radius:"));
    label_5->setText(tr(context, "Outer Radius:"));
    label_6->setText(tr(context, "Inner Roundness:"));
    label_7->setText(tr(context, "Outer Roundness:"));
}
