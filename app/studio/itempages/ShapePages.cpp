/*
 * Runs the pages that edit a shape's closed state and its parametric presets. updateObject copies
 * the object's values into the controls with their signals blocked; in the other direction a
 * control's signal runs the change slot, which opens an EditTransaction, casts the shown object to
 * the editor it needs, writes the values, repaints and sets a key. The polygon and star pages
 * share the last part through writePolygon. initialize must run once before any edit, as it stores
 * the view for the transactions and makes the connections; a second call would connect the
 * controls twice.
 */
#include "app/studio/itempages/ShapePages.h"

#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EditTransaction.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QToolButton>

using namespace KStudio;

namespace {

const QString kShapeWord = QStringLiteral("shape");
// One mask serves the four parametric pages, so it does not tell a rectangle from an ellipse; the
// dynamic_cast in each change slot does that. The star has no flag of its own here, and its page
// edits a PolygonShapeEditor too.
constexpr int kParameterFlags = AnimationRectangleParameter | AnimationEllipseParameter | AnimationPolygonParameter;

bool isParametric(BaseEditor* object)
{
    return itempage::hasAnimation(object, kParameterFlags);
}

bool isPath(BaseEditor* object)
{
    return itempage::hasAnimation(object, AnimationGeometry);
}

// Degrees of a rotation in radians; the boxes round them to whole degrees, halves upward.
double degreesOf(double radians)
{
    // For example 0.5 radians is about 28.65 degrees, which a box shows as 29.
    return DrawUtils::radianToDegree(radians);
}

// The element type is spelled out as QObject* so that spin boxes, buttons and check boxes can
// share one list. blockSignals sets a flag and does not count, so a single call with false lets
// signals through again however often they were blocked before.
void blockAll(std::initializer_list<QObject*> controls, bool block)
{
    for (QObject* control : controls)
        control->blockSignals(block);
}

// The polygon and star pages' write: the preset, the transform page's size, a repaint, a key.
void writePolygon(PropertyView* view, BaseEditor* object, const PolygonPreset& preset)
{
    auto* polygon = dynamic_cast<PolygonShapeEditor*>(object);
    if (!polygon)
        return;
    polygon->setPreset(preset);
    // nativeRect is read after setPreset, so the transform page gets the size of the new outline
    // and not of the one before the edit.
    itempage::showTransformSize(view, polygon->nativeRect());
    polygon->update(QRectF());
    EditTransaction::keyframe(polygon, KeyframeShapeParameter);
}

} // namespace

// The path page.

GeometryProperty::GeometryProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void GeometryProperty::initialize(PropertyView* view)
{
    m_view = view;
    // The lambda calls the slot with its defaults, so firstValue is true for every click. The slot
    // cannot be connected directly, as it takes more arguments than clicked sends.
    connect(curveState, &QAbstractButton::clicked, this, [this] { geometryChanged(); });
}

void GeometryProperty::blockSignal(bool block)
{
    curveState->blockSignals(block);
}

void GeometryProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    // A null object or one of another type fails the cast and leaves the switch as it was.
    if (auto* shape = dynamic_cast<ShapeEditor*>(object))
        curveState->setChecked(shape->closedCurve());
    // Signals are let through from here on, even if the caller had blocked the page before the
    // call.
    blockSignal(false);
}

void GeometryProperty::geometryChanged(double, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isPath);
    if (edit.isEmpty())
        return;
    auto* shape = dynamic_cast<ShapeEditor*>(edit.shown());
    if (!shape)
        return;
    // The step begins only once the transaction is known not to be empty and the cast has
    // succeeded, so the early returns above leave nothing begun.
    edit.begin(kShapeWord);
    shape->setClosedCurve(curveState->isChecked());
    shape->update(QRectF());
    EditTransaction::keyframe(shape, KeyframeGeometry);
}

// The rectangle page.

RectangleProperty::RectangleProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void RectangleProperty::initialize(PropertyView* view)
{
    m_view = view;
    // QOverload picks the signal that carries firstValue along with the value; the slot hands it
    // on to the transaction.
    connect(rectRoundness, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
            &RectangleProperty::shapeChanged);
    // Unlike clicked, toggled also fires when setChecked changes a corner, so updateObject has to
    // block these buttons or showing an object would edit it.
    for (QToolButton* corner : {topLeft, topRight, bottomLeft, bottomRight})
        connect(corner, &QAbstractButton::toggled, this, [this] { shapeChanged(); });
}

void RectangleProperty::blockSignal(bool block)
{
    blockAll({rectRoundness, topLeft, topRight, bottomLeft, bottomRight}, block);
}

void RectangleProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    if (auto* rectangle = dynamic_cast<RectangleShapeEditor*>(object)) {
        const RectanglePreset preset = rectangle->preset();
        rectRoundness->setValue(preset.cornerRadiusX, false);
        topLeft->setChecked(preset.topLeft);
        topRight->setChecked(preset.topRight);
        bottomRight->setChecked(preset.bottomRight);
        bottomLeft->setChecked(preset.bottomLeft);
    }
    blockSignal(false);
}

void RectangleProperty::shapeChanged(double, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isParametric);
    if (edit.isEmpty())
        return;
    auto* rectangle = dynamic_cast<RectangleShapeEditor*>(edit.shown());
    if (!rectangle)
        return;
    edit.begin(kShapeWord);
    // The preset is built from its defaults, not from the object's current one, so a field added
    // to RectanglePreset has to be set here as well or each edit would reset it. A 12 in the box
    // becomes both cornerRadiusX and cornerRadiusY.
    RectanglePreset preset;
    preset.cornerRadiusX = rectRoundness->value();
    preset.cornerRadiusY = rectRoundness->value();
    preset.topRight = topRight->isChecked();
    preset.bottomRight = bottomRight->isChecked();
    preset.bottomLeft = bottomLeft->isChecked();
    preset.topLeft = topLeft->isChecked();
    rectangle->setPreset(preset);
    rectangle->update(QRectF());
    EditTransaction::keyframe(rectangle, KeyframeShapeParameter);
}

// The ellipse page.

EllipseProperty::EllipseProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void EllipseProperty::initialize(PropertyView* view)
{
    m_view = view;
    for (SpinBox* box : {startAngle, endAngle})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &EllipseProperty::valueChange);
    connect(ellipsePie, &QAbstractButton::clicked, this, [this] { valueChange(); });
}

void EllipseProperty::blockSignal(bool block)
{
    blockAll({startAngle, endAngle, ellipsePie}, block);
}

void EllipseProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    if (auto* ellipse = dynamic_cast<EllipseShapeEditor*>(object)) {
        const EllipsePreset preset = ellipse->preset();
        // The angles pass between preset and boxes unconverted, unlike the polygon's rotation,
        // which is kept in radians.
        startAngle->setValue(preset.startAngle, false);
        endAngle->setValue(preset.endAngle, false);
        // The switch has two states: type 0 is unchecked and any other type is checked, while
        // valueChange writes 1 or 0.
        ellipsePie->setChecked(preset.type != 0);
    }
    blockSignal(false);
}

void EllipseProperty::valueChange(double, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isParametric);
    if (edit.isEmpty())
        return;
    auto* ellipse = dynamic_cast<EllipseShapeEditor*>(edit.shown());
    if (!ellipse)
        return;
    edit.begin(kShapeWord);
    EllipsePreset preset;
    preset.type = ellipsePie->isChecked() ? 1 : 0;
    preset.startAngle = startAngle->value();
    preset.endAngle = endAngle->value();
    ellipse->setPreset(preset);
    ellipse->update(QRectF());
    EditTransaction::keyframe(ellipse, KeyframeShapeParameter);
}

// The polygon page: corner count, rotation and the outer values; the inner ones pass through.

PolygonProperty::PolygonProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void PolygonProperty::initialize(PropertyView* view)
{
    m_view = view;
    for (SpinBox* box : {polygonPoints, polygonRotation, polygonOuterRadius, polygonOuterRoundness})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &PolygonProperty::shapeChanged);
}

void PolygonProperty::blockSignal(bool block)
{
    blockAll({polygonPoints, polygonRotation, polygonOuterRadius, polygonOuterRoundness}, block);
}

void PolygonProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    if (auto* polygon = dynamic_cast<PolygonShapeEditor*>(object)) {
        const PolygonPreset preset = polygon->preset();
        polygonPoints->setValue(preset.cornerCount, false);
        polygonRotation->setValue(degreesOf(preset.rotation), false);
        polygonOuterRadius->setValue(preset.tipRadius, false);
        polygonOuterRoundness->setValue(preset.tipRoundness, false);
    }
    blockSignal(false);
}

void PolygonProperty::shapeChanged(double, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isParametric);
    if (edit.isEmpty())
        return;
    auto* polygon = dynamic_cast<PolygonShapeEditor*>(edit.shown());
    if (!polygon)
        return;
    edit.begin(kShapeWord);
    // Starting from the object's own preset keeps baseRadius and baseRoundness, which have no
    // boxes here; a default PolygonPreset would overwrite them.
    PolygonPreset preset = polygon->preset();
    preset.cornerCount = polygonPoints->value();
    // The box holds degrees and the preset radians: 90 is stored as about 1.571 and -90 as about
    // -1.571.
    preset.rotation = DrawUtils::degreeToRadian(polygonRotation->value());
    preset.tipRadius = polygonOuterRadius->value();
    preset.tipRoundness = polygonOuterRoundness->value();
    writePolygon(m_view, polygon, preset);
}

// The star page: all six values.

StarProperty::StarProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void StarProperty::initialize(PropertyView* view)
{
    m_view = view;
    for (SpinBox* box :
         {starPoints, starRotation, starInnerRadius, starOuterRadius, starInnerRoundness, starOuterRoundness})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &StarProperty::shapeChanged);
}

void StarProperty::blockSignal(bool block)
{
    blockAll({starPoints, starRotation, starInnerRadius, starOuterRadius, starInnerRoundness, starOuterRoundness},
             block);
}

void StarProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    if (auto* star = dynamic_cast<PolygonShapeEditor*>(object)) {
        const PolygonPreset preset = star->preset();
        starPoints->setValue(preset.cornerCount, false);
        starRotation->setValue(degreesOf(preset.rotation), false);
        // The base values belong to the inner boxes and the tip values to the outer ones.
        // shapeChanged has to use the same pairing, or an edit of any box would swap the two
        // radii.
        starInnerRadius->setValue(preset.baseRadius, false);
        starOuterRadius->setValue(preset.tipRadius, false);
        starInnerRoundness->setValue(preset.baseRoundness, false);
        starOuterRoundness->setValue(preset.tipRoundness, false);
    }
    blockSignal(false);
}

void StarProperty::shapeChanged(double, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isParametric);
    if (edit.isEmpty())
        return;
    auto* star = dynamic_cast<PolygonShapeEditor*>(edit.shown());
    if (!star)
        return;
    edit.begin(kShapeWord);
    PolygonPreset preset = star->preset();
    preset.cornerCount = starPoints->value();
    preset.rotation = DrawUtils::degreeToRadian(starRotation->value());
    preset.baseRadius = starInnerRadius->value();
    preset.tipRadius = starOuterRadius->value();
    preset.baseRoundness = starInnerRoundness->value();
    preset.tipRoundness = starOuterRoundness->value();
    writePolygon(m_view, star, preset);
}
