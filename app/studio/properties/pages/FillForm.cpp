/*
 * Builds the fill controls in code and converts between the percent a field shows and the alpha a
 * fill stores. setupUi has to run first, since it creates the widgets that showKind and
 * valueControls use through the struct's pointers. The groups for the kinds of fill sit in grid
 * rows of their own, and showKind makes at most one of solid, linear, radial and picture visible.
 * The form connects no signals and changes no object; that is left to the page that holds it.
 */
#include "app/studio/properties/pages/FillForm.h"

#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QtMath>

namespace {

// Limits position and offset fields to -9999 to 9999.
constexpr int PositionLimit = 9999;

// The form has no translation context of its own, so its strings are looked up under "FillUi",
// whichever page builds it.
QString text(const char* source)
{
    return QCoreApplication::translate("FillUi", source);
}

QLabel* label(const char* title, QWidget* parent)
{
    auto* widget = new QLabel(text(title), parent);
    widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return widget;
}

// The range is set before the start value, because a spin box clamps a value to the range it has
// at that moment: a start of 100 needs a maximum of at least 100 in place.
SpinBox* field(QWidget* parent, const char* name, int minimum, int maximum, int start)
{
    auto* box = new SpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setValue(start);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A typed number is one edit when it is entered, not one per digit.
    box->setKeyboardTracking(false);
    return box;
}

// An empty container with a grid layout, which grid() fetches again to fill it.
QWidget* group(QWidget* page, const char* name)
{
    auto* widget = new QWidget(page);
    widget->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QGridLayout* grid(QWidget* group)
{
    // The cast holds for widgets made by group(); fillNoneGroup has a horizontal box layout and
    // must not be passed here.
    return static_cast<QGridLayout*>(group->layout());
}

// A gradient group: the ramp editor, start (or centre) and end fields and the handle's opacity.
void gradientGroup(QWidget* box, const char* first, GradientTool*& ramp, SpinBox*& ax, SpinBox*& ay, SpinBox*& bx,
                   SpinBox*& by, SpinBox*& opacity, const char* names[5], const char* rampName)
{
    QGridLayout* layout = grid(box);
    ramp = new GradientTool(box);
    ramp->setObjectName(QLatin1String(rampName));
    layout->addWidget(label("Color:", box), 0, 0);
    layout->addWidget(ramp, 0, 1, 1, 3);
    // The names are taken by position: first X, first Y, end X, end Y, opacity. An array in
    // another order would put object names on the wrong fields. FillUi reads the four positions as
    // hundredths, so 50 in a field is 0.5 in the fill.
    ax = field(box, names[0], -PositionLimit, PositionLimit, 0);
    ay = field(box, names[1], -PositionLimit, PositionLimit, 0);
    bx = field(box, names[2], -PositionLimit, PositionLimit, 0);
    by = field(box, names[3], -PositionLimit, PositionLimit, 0);
    opacity = field(box, names[4], 0, 100, 100);
    layout->addWidget(label(first, box), 1, 0);
    layout->addWidget(ax, 1, 1);
    layout->addWidget(label("Y:", box), 1, 2);
    layout->addWidget(ay, 1, 3);
    layout->addWidget(label("End X:", box), 2, 0);
    layout->addWidget(bx, 2, 1);
    layout->addWidget(label("Y:", box), 2, 2);
    layout->addWidget(by, 2, 3);
    layout->addWidget(label("Opacity:", box), 3, 0);
    layout->addWidget(opacity, 3, 1);
}

} // namespace

// In whole hundredths so that exact halves (50 % is 127.5) round upward.
int FillForm::percentOf(int alpha)
{
    return int(std::floor(alpha * 100.0 / 255.0 + 0.5));
}

// The inverse of percentOf for whole percents from 0 to 100: 50 gives 127.5 and so 128, and 128
// gives 50.2 and so 50. Negative percents work too, as relative opacity edits need them; floor
// rounds their halves upward as well, so -50 gives -127.
int FillForm::alphaOf(double percent)
{
    return int(std::floor(percent * 255.0 / 100.0 + 0.5));
}

void FillForm::setupUi(QWidget* page, KeyframeButton* key)
{
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 2, 4, 2);

    // The button already exists and belongs to the page; the form stores the pointer and places it
    // in the top row.
    fillKey = key;
    fillKey->setMinimumSize(50, 20);
    fillType = new ComboBox(page);
    fillType->setObjectName(QStringLiteral("fillType"));
    fillReset = new QToolButton(page);
    fillReset->setObjectName(QStringLiteral("fillReset"));
    fillReset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    fillReset->setAutoRaise(true);
    fillReset->setFocusPolicy(Qt::NoFocus);
    fillReset->setToolTip(QCoreApplication::translate("FillUi", "Reset"));
    auto* top = new QHBoxLayout();
    top->addWidget(fillKey);
    top->addWidget(label("Type:", page));
    top->addWidget(fillType, 1);
    top->addWidget(fillReset);
    layout->addLayout(top, 0, 0);

    fillNoneGroup = new QWidget(page);
    fillNoneGroup->setObjectName(QStringLiteral("fillNoneGroup"));
    auto* none = new QHBoxLayout(fillNoneGroup);
    none->setContentsMargins(0, 0, 0, 0);
    none->addStretch();
    // Auto-exclusive buttons exclude each other among children of the same parent, so both
    // swatches are created in fillNoneGroup. Checking one unchecks the other.
    for (QToolButton** button : {&colorDark, &colorLight}) {
        *button = new QToolButton(fillNoneGroup);
        (*button)->setCheckable(true);
        (*button)->setAutoExclusive(true);
        none->addWidget(*button);
    }
    colorDark->setObjectName(QStringLiteral("colorDark"));
    colorLight->setObjectName(QStringLiteral("colorLight"));
    colorDark->setChecked(true);
    layout->addWidget(fillNoneGroup, 1, 0);

    fillSolidGroup = group(page, "fillSolidGroup");
    solidColor = new ColorButton(Qt::white, fillSolidGroup);
    solidColor->setObjectName(QStringLiteral("solidColor"));
    solidOpacity = field(fillSolidGroup, "solidOpacity", 0, 100, 100);
    grid(fillSolidGroup)->addWidget(label("Color:", fillSolidGroup), 0, 0);
    grid(fillSolidGroup)->addWidget(solidColor, 0, 1);
    grid(fillSolidGroup)->addWidget(label("Opacity:", fillSolidGroup), 1, 0);
    grid(fillSolidGroup)->addWidget(solidOpacity, 1, 1);
    layout->addWidget(fillSolidGroup, 2, 0);

    fillLinearGroup = group(page, "fillLinearGroup");
    const char* linear[5] = {"linearStartX", "linearStartY", "linearEndX", "linearEndY", "linearOpacity"};
    gradientGroup(fillLinearGroup, "Start X:", linearGradient, linearStartX, linearStartY, linearEndX, linearEndY,
                  linearOpacity, linear, "linearGradient");
    layout->addWidget(fillLinearGroup, 3, 0);

    fillRadialGroup = group(page, "fillRadialGroup");
    const char* radial[5] = {"radialCenterX", "radialCenterY", "radialEndX", "radialEndY", "radialOpacity"};
    gradientGroup(fillRadialGroup, "Center X:", radialGradient, radialCenterX, radialCenterY, radialEndX, radialEndY,
                  radialOpacity, radial, "radialGradient");
    layout->addWidget(fillRadialGroup, 4, 0);

    fillImageGroup = group(page, "fillImageGroup");
    textureUrl = new ComboFileChooser(fillImageGroup);
    textureUrl->setObjectName(QStringLiteral("textureUrl"));
    textureOffsetX = field(fillImageGroup, "textureOffsetX", -PositionLimit, PositionLimit, 0);
    textureOffsetY = field(fillImageGroup, "textureOffsetY", -PositionLimit, PositionLimit, 0);
    textureOpacity = field(fillImageGroup, "textureOpacity", 0, 100, 100);
    // The scale starts at 1 and not 0, so an absolute entry cannot shrink the picture to nothing.
    textureScale = field(fillImageGroup, "textureScale", 1, 999, 100);
    QGridLayout* image = grid(fillImageGroup);
    image->addWidget(label("Url:", fillImageGroup), 0, 0);
    image->addWidget(textureUrl, 0, 1, 1, 3);
    image->addWidget(label("X:", fillImageGroup), 1, 0);
    image->addWidget(textureOffsetX, 1, 1);
    image->addWidget(label("Y:", fillImageGroup), 1, 2);
    image->addWidget(textureOffsetY, 1, 3);
    image->addWidget(label("Opacity:", fillImageGroup), 2, 0);
    image->addWidget(textureOpacity, 2, 1);
    image->addWidget(label("Scale:", fillImageGroup), 2, 2);
    image->addWidget(textureScale, 2, 3);
    layout->addWidget(fillImageGroup, 5, 0);
    // The empty row below the groups takes up the spare height, so the visible group stays at the
    // top when the others are hidden.
    layout->setRowStretch(6, 1);

    // The Tab key follows this order. The colour button, the ramps, the key button and the reset
    // button are not part of the chain.
    QWidget* order[] = {fillType,      solidOpacity,  linearStartX,   linearStartY,   linearEndX,     linearEndY,
                        linearOpacity, radialCenterX, radialCenterY,  radialEndX,     radialEndY,     radialOpacity,
                        textureUrl,    textureOffsetX, textureOffsetY, textureOpacity, textureScale};
    // Links each entry to the one before it, hence the start at 1: 17 controls make 16 links.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// A kind without a group here, such as None, hides all four. The swatches in fillNoneGroup are
// left alone, so the page decides about them.
void FillForm::showKind(int type)
{
    fillSolidGroup->setVisible(type == KStudio::FillStyle::Solid);
    fillLinearGroup->setVisible(type == KStudio::FillStyle::Linear);
    fillRadialGroup->setVisible(type == KStudio::FillStyle::Radial);
    fillImageGroup->setVisible(type == KStudio::FillStyle::Texture);
}

// The controls that hold a part of the fill; FillUi::blockSignal silences exactly these while it
// loads values. A new value control has to be added here, or loading it would count as an edit by
// the user. The key button, the reset button and the swatches hold no fill value and are left out.
QList<QWidget*> FillForm::valueControls() const
{
    return {fillType,      solidColor,     solidOpacity,   linearGradient, linearStartX,   linearStartY,
            linearEndX,    linearEndY,     linearOpacity,  radialGradient, radialCenterX,  radialCenterY,
            radialEndX,    radialEndY,     radialOpacity,  textureUrl,     textureOffsetX, textureOffsetY,
            textureScale,  textureOpacity};
}
