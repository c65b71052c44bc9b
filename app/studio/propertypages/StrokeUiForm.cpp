/*
 * Builds the widgets of the stroke page in one pass: a header row, four paint groups and a line
 * group, stacked in one grid under root. Each group is a plain widget with its own grid, so it can
 * be shown or hidden as a unit; the code here hides no group, fills no combo box and connects no
 * signal. Small local helpers make a group, fetch its grid again and make labels, and the pointers
 * the page needs later are kept in the form's fields. The tab order comes last because it needs
 * the finished widgets.
 */
#include "app/studio/propertypages/StrokeUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Translation context for the texts of this form. Translations are looked up by context and source
// text together, so a changed value would leave the texts untranslated.
constexpr const char* Context = "StrokeUi";
constexpr int PointLimit = 9999;

// The grid is installed by passing the widget to its constructor, which is what lets grid() find
// it later. root owns the widget; the caller still has to place it in the outer grid.
QWidget* group(QWidget* root, const char* name, const char* layoutName, bool margins = false)
{
    auto* widget = new QWidget(root);
    widget->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(widget);
    grid->setObjectName(QLatin1String(layoutName));
    grid->setSpacing(4);
    // With margins on, the style's own left margin is read back and kept as an indent, while the
    // other three sides become 0.
    if (!margins)
        grid->setContentsMargins(0, 0, 0, 0);
    else
        grid->setContentsMargins(grid->contentsMargins().left(), 0, 0, 0);
    return widget;
}

// The cast is unchecked, so pass only widgets made by group(), whose layout is known to be a
// QGridLayout.
QGridLayout* grid(QWidget* widget)
{
    return static_cast<QGridLayout*>(widget->layout());
}

// For labels that no field keeps: the pointer goes straight into a grid, and the parent widget
// deletes the label.
QLabel* text(QWidget* parent, const char* source)
{
    return FormParts::label(parent, "", Context, source);
}

} // namespace

// Expects a root without a layout, since a widget accepts only one. The form's fields are null
// until this has run, so it comes before any use of them.
void Ui_StrokeUi::setupUi(QWidget* root)
{
    using FormParts::box;
    // A name the caller has already given is kept, so lookups and style rules that use it still
    // match.
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("StrokeUi"));
    root->resize(349, 679);
    gridLayout_2 = new QGridLayout(root);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(4);
    gridLayout_2->setContentsMargins(0, 6, 0, 0);

    // The header uses four columns: key, label, type, reset. The groups below start at column 1
    // and span two, so they line up under the label and the type box and leave the outer columns
    // free.
    strokeKey = FormParts::keyButton(root, "strokeKey");
    label_86 = FormParts::label(root, "label_86", Context, "Type:");
    strokeType = new ComboBox(root);
    strokeType->setObjectName(QStringLiteral("strokeType"));
    strokeReset = FormParts::resetButton(root, "strokeReset", Context);
    gridLayout_2->addWidget(strokeKey, 0, 0);
    gridLayout_2->addWidget(label_86, 0, 1);
    gridLayout_2->addWidget(strokeType, 0, 2);
    gridLayout_2->addWidget(strokeReset, 0, 3);

    strokeSolidGroup = group(root, "strokeSolidGroup", "gridLayout");
    const QColor start(85, 170, 255, 255);
    solidColor = new ColorButton(start, strokeSolidGroup);
    solidColor->setObjectName(QStringLiteral("solidColor"));
    // The same colour goes to the button and to its property, so the start value and the recorded
    // default agree.
    solidColor->setProperty("defaultColor", start);
    solidOpacity = box(strokeSolidGroup, "solidOpacity", 0, 100, 100);
    grid(strokeSolidGroup)->addWidget(text(strokeSolidGroup, "Color:"), 0, 0);
    grid(strokeSolidGroup)->addWidget(solidColor, 0, 1);
    grid(strokeSolidGroup)->addWidget(text(strokeSolidGroup, "Opacity:"), 1, 0);
    grid(strokeSolidGroup)->addWidget(solidOpacity, 1, 1);
    // Rows 1 to 4 hold one paint group each. A hidden widget takes no space in a grid, so a single
    // visible group moves up under the header.
    gridLayout_2->addWidget(strokeSolidGroup, 1, 1, 1, 2);

    strokeLinearGroup = group(root, "strokeLinearGroup", "gridLayout_7");
    linearGradient = new GradientTool(strokeLinearGroup);
    linearGradient->setObjectName(QStringLiteral("linearGradient"));
    linearStartX = box(strokeLinearGroup, "linearStartX", -PointLimit, PointLimit, 0);
    linearStartY = box(strokeLinearGroup, "linearStartY", -PointLimit, PointLimit, 0);
    linearEndX = box(strokeLinearGroup, "linearEndX", -PointLimit, PointLimit, 0);
    linearEndY = box(strokeLinearGroup, "linearEndY", -PointLimit, PointLimit, 0);
    linearOpacity = box(strokeLinearGroup, "linearOpacity", 0, 100, 100);
    QGridLayout* linear = grid(strokeLinearGroup);
    linear->addWidget(text(strokeLinearGroup, "Color:"), 0, 0);
    linear->addWidget(linearGradient, 0, 1, 1, 6);
    // The last four numbers are row, column, row span and column span: the label covers columns 0
    // to 3, the X box takes 4, the "Y:" label 5 and the Y box 6.
    linear->addWidget(text(strokeLinearGroup, "Start X:"), 1, 0, 1, 4);
    linear->addWidget(linearStartX, 1, 4);
    linear->addWidget(text(strokeLinearGroup, "Y:"), 1, 5);
    linear->addWidget(linearStartY, 1, 6);
    linear->addWidget(text(strokeLinearGroup, "End X:"), 2, 0, 1, 4);
    linear->addWidget(linearEndX, 2, 4);
    linear->addWidget(text(strokeLinearGroup, "Y:"), 2, 5);
    linear->addWidget(linearEndY, 2, 6);
    // Starting at column 2 and spanning four, the label ends at column 5, which puts the opacity
    // box under the Y boxes.
    linear->addWidget(text(strokeLinearGroup, "Opacity:"), 3, 2, 1, 4);
    linear->addWidget(linearOpacity, 3, 6);
    gridLayout_2->addWidget(strokeLinearGroup, 2, 1, 1, 2);

    strokeRadialGroup = group(root, "strokeRadialGroup", "gridLayout_8");
    radialGradient = new GradientTool(strokeRadialGroup);
    radialGradient->setObjectName(QStringLiteral("radialGradient"));
    radialCenterX = box(strokeRadialGroup, "radialCenterX", -PointLimit, PointLimit, 0);
    radialCenterY = box(strokeRadialGroup, "radialCenterY", -PointLimit, PointLimit, 0);
    radialEndX = box(strokeRadialGroup, "radialEndX", -PointLimit, PointLimit, 0);
    radialEndY = box(strokeRadialGroup, "radialEndY", -PointLimit, PointLimit, 0);
    radialOpacity = box(strokeRadialGroup, "radialOpacity", 0, 100, 100);
    // Same pattern as the linear group with one column less: label in 0 to 2, boxes in 3 and 5,
    // "Y:" in 4.
    QGridLayout* radial = grid(strokeRadialGroup);
    radial->addWidget(text(strokeRadialGroup, "Color:"), 0, 0);
    radial->addWidget(radialGradient, 0, 1, 1, 5);
    radial->addWidget(text(strokeRadialGroup, "CenterX:"), 1, 0, 1, 3);
    radial->addWidget(radialCenterX, 1, 3);
    radial->addWidget(text(strokeRadialGroup, "Y:"), 1, 4);
    radial->addWidget(radialCenterY, 1, 5);
    radial->addWidget(text(strokeRadialGroup, "End X:"), 2, 0, 1, 3);
    radial->addWidget(radialEndX, 2, 3);
    radial->addWidget(text(strokeRadialGroup, "Y:"), 2, 4);
    radial->addWidget(radialEndY, 2, 5);
    radial->addWidget(text(strokeRadialGroup, "Opacity:"), 3, 2, 1, 3);
    radial->addWidget(radialOpacity, 3, 5);
    gridLayout_2->addWidget(strokeRadialGroup, 3, 1, 1, 2);

    // The only group that asks for the left margin.
    strokeImageGroup = group(root, "strokeImageGroup", "gridLayout_9", true);
    textureUrl = new ComboFileChooser(strokeImageGroup);
    textureUrl->setObjectName(QStringLiteral("textureUrl"));
    textureOffsetX = box(strokeImageGroup, "textureOffsetX", -PointLimit, PointLimit, 0);
    textureOffsetY = box(strokeImageGroup, "textureOffsetY", -PointLimit, PointLimit, 0);
    textureOpacity = box(strokeImageGroup, "textureOpacity", 0, 100, 100);
    textureOpacity->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The range starts at 1, not 0, so the picture cannot be scaled to nothing from this box.
    textureScale = box(strokeImageGroup, "textureScale", 1, 200, 100);
    QGridLayout* image = grid(strokeImageGroup);
    image->addWidget(text(strokeImageGroup, "Url:"), 0, 0);
    image->addWidget(textureUrl, 0, 1, 1, 3);
    image->addWidget(text(strokeImageGroup, "X:"), 1, 0);
    image->addWidget(textureOffsetX, 1, 1);
    image->addWidget(text(strokeImageGroup, "Y:"), 1, 2);
    image->addWidget(textureOffsetY, 1, 3);
    image->addWidget(text(strokeImageGroup, "Opacity:"), 2, 0);
    image->addWidget(textureOpacity, 2, 1);
    image->addWidget(text(strokeImageGroup, "Scale:"), 2, 2);
    image->addWidget(textureScale, 2, 3);
    gridLayout_2->addWidget(strokeImageGroup, 4, 1, 1, 2);

    // The line settings exist once and not per paint type, so they have their own group below the
    // four others.
    strokeGroup = group(root, "strokeGroup", "gridLayout_6");
    strokeStyle = new ComboBox(strokeGroup);
    strokeStyle->setObjectName(QStringLiteral("strokeStyle"));
    strokeStyle->setEditable(false);
    strokeJoinStyle = new ComboBox(strokeGroup);
    strokeJoinStyle->setObjectName(QStringLiteral("strokeJoinStyle"));
    strokeCapStyle = new ComboBox(strokeGroup);
    strokeCapStyle->setObjectName(QStringLiteral("strokeCapStyle"));
    strokeWidth = box(strokeGroup, "strokeWidth", 0, 100, 6);
    underFill = new RadioButton(QCoreApplication::translate(Context, "UnderFace"), strokeGroup);
    underFill->setObjectName(QStringLiteral("underFill"));
    // Auto-exclusive buttons switch each other off only among children of the same parent, so both
    // must stay in strokeGroup. This one is checked, so the form starts with exactly one choice.
    underFill->setAutoExclusive(true);
    underFill->setChecked(true);
    overFill = new RadioButton(QCoreApplication::translate(Context, "OverFace"), strokeGroup);
    overFill->setObjectName(QStringLiteral("overFill"));
    overFill->setAutoExclusive(true);
    QGridLayout* line = grid(strokeGroup);
    // The line style takes two rows, 0 and 1, which is why the edge style begins at row 2.
    line->addWidget(text(strokeGroup, "Line Style:"), 0, 0, 2, 1);
    line->addWidget(strokeStyle, 0, 1, 2, 2);
    line->addWidget(text(strokeGroup, "Edge Style:"), 2, 0);
    line->addWidget(strokeJoinStyle, 2, 1, 1, 2);
    line->addWidget(text(strokeGroup, "Cap Style:"), 3, 0);
    line->addWidget(strokeCapStyle, 3, 1, 1, 2);
    line->addWidget(text(strokeGroup, "Width:"), 4, 0);
    line->addWidget(strokeWidth, 4, 1, 1, 2);
    line->addWidget(text(strokeGroup, "Position:"), 5, 0);
    line->addWidget(underFill, 5, 1);
    line->addWidget(overFill, 5, 2);
    gridLayout_2->addWidget(strokeGroup, 5, 1, 1, 2);
    // The expanding spacer in the last row takes the spare height and keeps the groups together at
    // the top.
    gridLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 2);

    // Each call puts one widget after the one before it, so the pairs must be linked from front to
    // back; 23 entries give 22 calls. A new field needs an entry here to get a defined place in
    // the chain.
    QWidget* order[] = {strokeType,     solidOpacity,   linearStartX,   linearStartY,  linearEndX,    linearEndY,
                        linearOpacity,  radialCenterX,  radialCenterY,  radialEndX,    radialEndY,    radialOpacity,
                        textureUrl,     textureOffsetX, textureOffsetY, textureOpacity, textureScale, strokeStyle,
                        strokeJoinStyle, strokeCapStyle, strokeWidth,   underFill,     overFill};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
