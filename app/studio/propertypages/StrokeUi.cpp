/*
 * Moves stroke settings between the page's controls and the records of the objects being edited.
 * updateStroke() carries records into the controls with their signals blocked, and strokeChanged()
 * carries one edited control back, through textPath() for a text shown alone and objectPath()
 * otherwise. Both paths identify the edited control by the signal's sender, and applyField() turns
 * it into a change of a single record. m_agreed, filled on loading, tells the next edit which
 * lists it may write for a mixed selection. With nothing to edit, the controls still serve as the
 * default stroke, loaded by initialize() and stored by the destructor.
 */
#include "app/studio/propertypages/StrokeUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PackageResources.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EditTransaction.h"
#include "app/studio/propertypages/StrokeDefault.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QDataStream>
#include <QSet>
#include <QToolButton>

#include <cmath>

using KStudio::BaseEditor;
using KStudio::ShapeEditor;
using KStudio::StrokeStyle;

namespace {

const QString kStrokeCaption = QStringLiteral("stroke color change");
// The type id of a text object.
constexpr int KindText = 107;
// Every character of a text that is not being edited.
constexpr int WholeText = 100000;
// The browse dialog's media kind: pictures.
constexpr int PictureKinds = 1;
// The values are also the positions in the type list, so an index can be used as a type without
// conversion. PictureType continues the row as 4, one past the last entry.
enum StrokeType { TypeNone = 0, TypeSolid = 1, TypeLinear = 2, TypeRadial = 3 };

// Both conditions matter: the flag says the object has a stroke to animate, and the cast makes the
// later static_cast to ShapeEditor valid. The object must not be null.
bool strokes(BaseEditor* object)
{
    return (int(object->animationTypes()) & KStudio::AnimationStroke) != 0 && dynamic_cast<ShapeEditor*>(object);
}

// A library that has no instance yet counts as not being in internal mode.
bool internalMode()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library && library->internalMode();
}

// Keeps the order of the selection's members. updateStroke() relies on that when it takes the
// first one as the source of the values shown.
QList<BaseEditor*> stroked(BaseEditor* object)
{
    QList<BaseEditor*> kept;
    for (BaseEditor* member : EditTransaction::members(object))
        if (strokes(member))
            kept << member;
    return kept;
}

} // namespace

// Forwards to the record's own stream operator, so both give the same bytes.
QDataStream& writeStrokeStyle(QDataStream& stream, const StrokeStyle& stroke)
{
    return stream << stroke;
}

// The trip from alpha to percent and back can lose a step: 200 / 2.55 is 78.4 and shows as 78, and
// alphaOf(78) gives 199. An alpha should therefore be rewritten only when its opacity box is the
// control edited.
int StrokeUi::percentOf(int alpha)
{
    return int(std::floor(alpha / 2.55 + 0.5));
}

// Also takes negative percents, which applyField() uses as steps: -20 gives floor(-51 + 0.5),
// which is -51. The result is not clamped here.
int StrokeUi::alphaOf(double percent)
{
    return int(std::floor(percent * 2.55 + 0.5));
}

StrokeUi::StrokeUi(QWidget* parent) : PropertyPage(parent)
{
    // Creates the controls, so it has to come before any use of strokeKey. The lists stay empty
    // until initialize() fills them.
    setupUi(this);
    strokeKey->setKeyframeType(KeyframeStroke);
    m_keyButtons << strokeKey;
}

// The child controls are still alive in this body, since QWidget deletes its children later, so
// stroke() can read them. When the list shows no type, as with a picture stroke, what goes to the
// store is a record of type None.
StrokeUi::~StrokeUi()
{
    StrokeDefault::store(stroke());
}

// Fills the lists first, connects second and loads the default last under blocked signals, so
// setting up the page does not run strokeChanged().
void StrokeUi::initialize(PropertyView* view)
{
    PropertyPage::initialize(view);
    // The position of an entry is the value written to the record, here and in the three style
    // lists below. Reordering entries would change the meaning of strokes already saved.
    strokeType->addItems({tr("None"), tr("Solid"), tr("Linear Gradient"), tr("Radial Gradient")});
    const char* lines[] = {"SolidLine", "DashLine", "DotLine", "DashDotLine", "DashDotDotLine"};
    for (int i = 0; i < 5; ++i)
        strokeStyle->addItem(tr(lines[i]), i);
    const char* joins[] = {"Square", "Bevel", "Round"};
    const char* caps[] = {"Flat", "Square", "Round"};
    for (int i = 0; i < 3; ++i) {
        strokeJoinStyle->addItem(tr(joins[i]), i);
        strokeCapStyle->addItem(tr(caps[i]), i);
    }
    strokeJoinStyle->setCurrentIndex(2);
    strokeCapStyle->setCurrentIndex(2);

    // The flagged overload passes on the control's own first-value flag, which lets a drag be told
    // from a new edit. The plain one drops the signal's arguments and reports a first value every
    // time.
    const auto flagged = QOverload<qreal, bool>::of(&StrokeUi::strokeChanged);
    const auto plain = QOverload<>::of(&StrokeUi::strokeChanged);
    const auto boxChanged = QOverload<double, bool>::of(&SpinBox::valueChanged);
    connect(strokeReset, &QToolButton::clicked, this, &StrokeUi::reset);
    connect(strokeType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, plain);
    connect(solidColor, &ColorButton::colorChanged, this, plain);
    connect(solidOpacity, boxChanged, this, flagged);
    for (GradientTool* ramp : {linearGradient, radialGradient}) {
        connect(ramp, &GradientTool::rampChanged, this, flagged);
        connect(ramp, &GradientTool::sliderChanged, this, flagged);
    }
    for (SpinBox* box : {linearStartX, linearStartY, linearEndX, linearEndY})
        connect(box, boxChanged, this, flagged);
    // This connection must stay ahead of the next one. Qt calls slots in the order they were
    // connected, so the ramp already holds the new opacity when strokeChanged() leads applyField()
    // to read the ramp.
    connect(linearOpacity, boxChanged, linearGradient, [this](double value, bool) { linearGradient->setOpacity(value); });
    connect(linearOpacity, boxChanged, this, flagged);
    // The opposite direction: an opacity change reported by the ramp is shown in the box.
    connect(linearGradient, &GradientTool::opacityValueChange, linearOpacity,
            [this](qreal value) { linearOpacity->setValue(value); });
    for (SpinBox* box : {radialCenterX, radialCenterY, radialEndX, radialEndY})
        connect(box, boxChanged, this, flagged);
    // The same order as for the linear ramp: first the opacity goes into the ramp, then the page
    // reads the ramp.
    connect(radialOpacity, boxChanged, radialGradient, [this](double value, bool) { radialGradient->setOpacity(value); });
    connect(radialOpacity, boxChanged, this, flagged);
    connect(radialGradient, &GradientTool::opacityValueChange, radialOpacity,
            [this](qreal value) { radialOpacity->setValue(value); });
    connect(textureUrl, &ComboFileChooser::fileNameChanged, this, plain);
    textureUrl->setKinds(PictureKinds);
    for (SpinBox* box : {textureOffsetX, textureOffsetY, textureScale, textureOpacity})
        connect(box, boxChanged, this, flagged);
    for (ComboBox* list : {strokeStyle, strokeJoinStyle, strokeCapStyle})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, plain);
    connect(strokeWidth, boxChanged, this, flagged);
    connect(overFill, &QAbstractButton::clicked, this, plain);
    connect(underFill, &QAbstractButton::clicked, this, plain);
    loadStroke();
}

// Index 0 and the -1 of an unlisted type both give a plain None record, without width or styles
// from the controls. Otherwise only the fields of the chosen type are filled, and those of the
// other types keep what the constructor gave them.
StrokeStyle StrokeUi::stroke() const
{
    StrokeStyle s(TypeNone);
    const int type = strokeType->currentIndex();
    if (type < TypeSolid || type > TypeRadial)
        return s;
    s.type = type;
    s.lineStyle = strokeStyle->currentIndex();
    s.joinStyle = strokeJoinStyle->currentIndex();
    s.capStyle = strokeCapStyle->currentIndex();
    s.width = strokeWidth->value();
    s.position = overFill->isChecked() ? 1 : 0;
    switch (type) {
    case TypeSolid:
        s.color = solidColor->color();
        s.alpha = alphaOf(solidOpacity->value());
        break;
    case TypeLinear:
        // The opacity box is not read here, because the ramp's stops already carry the opacity.
        s.stops = linearGradient->getRamp();
        s.activeStop = linearGradient->getActiveSlider();
        // The boxes hold percents and the record holds fractions, so 25 in the box becomes 0.25.
        s.linearStart = QPointF(linearStartX->value() * 0.01, linearStartY->value() * 0.01);
        s.linearEnd = QPointF(linearEndX->value() * 0.01, linearEndY->value() * 0.01);
        break;
    case TypeRadial:
        s.stops = radialGradient->getRamp();
        s.activeStop = radialGradient->getActiveSlider();
        s.radialCenter = QPointF(radialCenterX->value() * 0.01, radialCenterY->value() * 0.01);
        s.radialEdge = QPointF(radialEndX->value() * 0.01, radialEndY->value() * 0.01);
        break;
    default:
        break;
    }
    return s;
}

// Sets what every stroke type shares. The callers block the signals first, since each setter here
// could otherwise start an edit.
void StrokeUi::loadCommon(const StrokeStyle& s)
{
    // A picture stroke, type 4, selects -1, which leaves the list without a current entry.
    // objectPath() reads that as "keep the object's type".
    strokeType->setCurrentIndex(s.type >= TypeNone && s.type <= TypeRadial ? s.type : -1);
    strokeStyle->setCurrentIndex(s.lineStyle);
    strokeJoinStyle->setCurrentIndex(s.joinStyle);
    strokeCapStyle->setCurrentIndex(s.capStyle);
    strokeWidth->setValue(s.width, false);
    if (s.position == 1)
        overFill->setChecked(true);
    else
        underFill->setChecked(true);
}

// Treats every field as agreed, because a default is a single record. It changes neither which
// groups are visible nor m_agreed; those follow visibleCheck() and updateStroke().
void StrokeUi::loadStroke()
{
    blockSignal(true);
    const StrokeStyle s = StrokeDefault::load();
    loadCommon(s);
    loadType(s, QVector<bool>(FieldCount, true));
    blockSignal(false);
}

// QObject keeps a flag and not a count, so blocked sections must not be nested: the inner release
// would unblock the outer one too. Blocking also silences the links between the ramps and their
// opacity boxes, which is why loadType() sets both sides itself.
void StrokeUi::blockSignal(bool block)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             strokeType,     solidColor,     solidOpacity,   linearGradient, linearStartX,    linearStartY,
             linearEndX,     linearEndY,     linearOpacity,  radialGradient, radialCenterX,   radialCenterY,
             radialEndX,     radialEndY,     radialOpacity,  textureUrl,     textureOffsetX,  textureOffsetY,
             textureScale,   textureOpacity, strokeStyle,    strokeJoinStyle, strokeCapStyle, strokeWidth,
             overFill,       underFill})
        control->blockSignals(block);
}

// Hides everything before showing what the type needs, so no group of the previous type stays
// behind. None shows no group and disables the reset button. A value of -1 shows the common group
// alone.
void StrokeUi::visibleCheck(int type)
{
    for (QWidget* group : {strokeSolidGroup, strokeLinearGroup, strokeRadialGroup, strokeImageGroup, strokeGroup})
        group->hide();
    if (type == TypeNone) {
        strokeReset->setEnabled(false);
        return;
    }
    QWidget* groups[] = {strokeSolidGroup, strokeLinearGroup, strokeRadialGroup, strokeImageGroup};
    // The groups start at type 1, hence the shift: Solid is groups[0] and PictureType, 4, is
    // groups[3]. The range test keeps -1 from indexing the array.
    if (type >= TypeSolid && type <= PictureType)
        groups[type - 1]->show();
    strokeGroup->show();
    strokeReset->setEnabled(true);
}

// Gathers the distinct values of each field over the stroked members, and a field agrees when
// exactly one is left. Widths 2, 2 and 5 leave two values, so FieldWidth is false. Anything but a
// selection agrees on everything, and a selection without stroked members on nothing. Gradient
// stops are not compared, so a mixed selection shows the ramp of its first member.
QVector<bool> StrokeUi::sameCheck(BaseEditor* object) const
{
    if (!EditTransaction::isSelection(object))
        return QVector<bool>(FieldCount, true);
    const QList<BaseEditor*> objects = stroked(object);
    if (objects.isEmpty())
        return QVector<bool>(FieldCount, false);
    QVector<QSet<double>> values(FieldCount);
    for (BaseEditor* member : objects) {
        const StrokeStyle s = static_cast<ShapeEditor*>(member)->stroke();
        // The order must match the Field enum. A field added to the enum without a value here
        // would be filled with 0 for every member and so always seem agreed. A 32-bit colour fits
        // a double exactly.
        const double numbers[FieldCount] = {
            double(s.type),          double(s.color.rgba()),  double(s.alpha),         s.linearStart.x(),
            s.linearStart.y(),       s.linearEnd.x(),         s.linearEnd.y(),         s.radialCenter.x(),
            s.radialCenter.y(),      s.radialEdge.x(),        s.radialEdge.y(),        s.textureOffset.x(),
            s.textureOffset.y(),     s.textureScale,          double(s.textureAlpha),  double(s.lineStyle),
            double(s.joinStyle),     double(s.capStyle),      s.width,                 double(s.position)};
        for (int i = 0; i < FieldCount; ++i)
            values[i].insert(numbers[i]);
    }
    QVector<bool> same(FieldCount);
    for (int i = 0; i < FieldCount; ++i)
        same[i] = values[i].size() == 1;
    return same;
}

// The controls of the record's type; a field a selection does not agree on shows "--".
void StrokeUi::loadType(const StrokeStyle& s, const QVector<bool>& same)
{
    // A field in disagreement gets a range down to minus the maximum, which leaves room for a
    // negative step that applyField() adds to each object's own value.
    auto minimum = [&same](SpinBox* box, int field, int agreed) {
        box->setMinimum(same[field] ? agreed : -box->maximum());
    };
    switch (s.type) {
    case TypeSolid:
        minimum(solidOpacity, FieldOpacity, 0);
        solidColor->setColor(same[FieldColor] ? s.color : QColor(Qt::transparent));
        EditTransaction::show(solidOpacity, same[FieldOpacity], percentOf(s.alpha));
        break;
    case TypeLinear:
        linearGradient->setRamp(s.stops);
        linearGradient->setActiveSlider(s.activeStop);
        EditTransaction::show(linearStartX, same[FieldLinearStartX], s.linearStart.x() * 100);
        EditTransaction::show(linearStartY, same[FieldLinearStartY], s.linearStart.y() * 100);
        EditTransaction::show(linearEndX, same[FieldLinearEndX], s.linearEnd.x() * 100);
        EditTransaction::show(linearEndY, same[FieldLinearEndY], s.linearEnd.y() * 100);
        // Read back from the ramp, so the stops and the active slider have to be set first. The
        // ramp's own opacity signal cannot fill the box here, as it is blocked.
        linearOpacity->setValue(percentOf(linearGradient->getSliderAlpha(linearGradient->getActiveSlider())), false);
        break;
    case TypeRadial:
        radialGradient->setRamp(s.stops);
        radialGradient->setActiveSlider(s.activeStop);
        EditTransaction::show(radialCenterX, same[FieldRadialCenterX], s.radialCenter.x() * 100);
        EditTransaction::show(radialCenterY, same[FieldRadialCenterY], s.radialCenter.y() * 100);
        EditTransaction::show(radialEndX, same[FieldRadialEndX], s.radialEdge.x() * 100);
        EditTransaction::show(radialEndY, same[FieldRadialEndY], s.radialEdge.y() * 100);
        // As for the linear ramp, the box follows the slider just made active.
        radialOpacity->setValue(percentOf(radialGradient->getSliderAlpha(radialGradient->getActiveSlider())), false);
        break;
    case PictureType:
        textureScale->setMinimum(same[FieldTextureScale] ? 0 : -textureScale->maximum());
        minimum(textureOpacity, FieldTextureOpacity, 0);
        EditTransaction::show(textureOffsetX, same[FieldTextureOffsetX], s.textureOffset.x());
        EditTransaction::show(textureOffsetY, same[FieldTextureOffsetY], s.textureOffset.y());
        EditTransaction::show(textureScale, same[FieldTextureScale], s.textureScale);
        EditTransaction::show(textureOpacity, same[FieldTextureOpacity], percentOf(s.textureAlpha));
        break;
    default:
        break;
    }
}

// Loads either a selection, using its first stroked member and marking disagreements, or a single
// shape. A null object changes nothing. A selection without stroked members, or an object that is
// no shape, leaves the stroke controls and m_agreed as they were.
void StrokeUi::updateStroke(BaseEditor* object)
{
    if (!object)
        return;
    blockSignal(true);
    if (EditTransaction::isSelection(object)) {
        const QList<BaseEditor*> objects = stroked(object);
        if (!objects.isEmpty()) {
            auto* base = static_cast<ShapeEditor*>(objects.first());
            const StrokeStyle s = base->stroke();
            const QVector<bool> same = sameCheck(object);
            // Kept for the edit that follows: objectPath() uses it to avoid writing a list entry
            // that stands for no common value.
            m_agreed = same;
            // Disagreeing types show as None, which hides the value groups until the user picks a
            // type for the whole selection.
            const int type = same[FieldType] ? s.type : TypeNone;
            strokeType->setCurrentIndex(type >= TypeNone && type <= TypeRadial ? type : -1);
            visibleCheck(type);
            strokeStyle->setCurrentIndex(same[FieldLineStyle] ? s.lineStyle : 0);
            strokeJoinStyle->setCurrentIndex(same[FieldJoinStyle] ? s.joinStyle : 0);
            strokeCapStyle->setCurrentIndex(same[FieldCapStyle] ? s.capStyle : 0);
            strokeWidth->setMinimum(same[FieldWidth] ? 0 : -strokeWidth->maximum());
            EditTransaction::show(strokeWidth, same[FieldWidth], s.width);
            if (same[FieldPosition] && s.position == 1)
                overFill->setChecked(true);
            else
                underFill->setChecked(true);
            loadType(s, same);
            if (s.type == PictureType)
                loadPictures(base);
        }
    } else if (auto* shape = dynamic_cast<ShapeEditor*>(object)) {
        // Clears what an earlier mixed selection left behind: both its disagreements and the
        // negative minimums of the boxes.
        m_agreed = QVector<bool>(FieldCount, true);
        solidOpacity->setMinimum(0);
        textureScale->setMinimum(1);
        textureOpacity->setMinimum(0);
        strokeWidth->setMinimum(0);
        const StrokeStyle s = shape->stroke();
        loadCommon(s);
        visibleCheck(s.type);
        loadType(s, m_agreed);
        if (s.type == PictureType)
            loadPictures(shape);
    }
    // Uses the list's index, so a picture stroke arrives as -1 and is not taken for None.
    showKeyButton(strokeType->currentIndex());
    blockSignal(false);
}

// In internal mode the button can be hidden here but is not shown.
void StrokeUi::showKeyButton(int type)
{
    if (type == TypeNone)
        strokeKey->hide();
    else if (!internalMode())
        strokeKey->show();
}

// The object must be a ShapeEditor, as the cast is unchecked; updateStroke() passes only such
// objects.
void StrokeUi::loadPictures(BaseEditor* object)
{
    PackageResources::listPictures(textureUrl, object, static_cast<ShapeEditor*>(object)->strokeMediaUrl());
}

QString StrokeUi::resolvePicture(const QString& chosen) const
{
    PackageResources package;
    return package.resolve(chosen, false);
}

// The slot for all the edits. The overloads without a flag call it directly, so sender() still
// names the control that was changed.
void StrokeUi::strokeChanged(qreal, bool firstValue)
{
    QObject* source = sender();
    EditTransaction edit(m_view, firstValue);
    // Done before the test for an empty edit, so the groups follow the type list even when only
    // the default stroke is being set.
    if (source == strokeType)
        visibleCheck(strokeType->currentIndex());
    if (edit.isEmpty())
        return;
    edit.beginWithCaption(kStrokeCaption);
    BaseEditor* shown = edit.shown();
    // Depends on the shown object alone. A text inside a multiple selection goes through
    // objectPath() and is stroked as a whole.
    if (shown->editorType() == KindText)
        textPath(shown, source);
    else
        objectPath(edit.objects(), source);
    if (edit.needsReload())
        updateStroke(shown);
}

// Writes at most the field the sender stands for. A sender that does not belong to the given type
// changes nothing, so objectPath() can pass the style lists through here as well.
void StrokeUi::applyField(StrokeStyle& s, int type, QObject* source, bool relativeAllowed) const
{
    auto relative = [relativeAllowed](SpinBox* box) { return relativeAllowed && box->relative(); };
    // A relative step is added and clamped: with a box maximum of 100, alpha 240 and +20 give 240
    // + 51, held at 255, while alpha 200 and -20 give 149.
    auto alpha = [&](SpinBox* box, int current) {
        const int step = alphaOf(box->value());
        return relative(box) ? qBound(0, current + step, alphaOf(box->maximum())) : step;
    };
    // The step is in percent as well: a coordinate of 0.4 with a relative +10 becomes 0.5. Points
    // are not clamped, so they may lie outside 0 to 1.
    auto point = [&](SpinBox* box, double current) {
        return relative(box) ? current + box->value() * 0.01 : box->value() * 0.01;
    };
    // Width and position belong to all types, so they are handled before the switch and work even
    // with type None. A relative width loses its fraction: 2.5 and +1 give 3.
    if (source == strokeWidth) {
        s.width = relative(strokeWidth)
                      ? qBound(0.0, std::trunc(s.width + strokeWidth->value()), double(strokeWidth->maximum()))
                      : strokeWidth->value();
        return;
    }
    if (source == overFill || source == underFill) {
        s.position = underFill->isChecked() ? 0 : 1;
        return;
    }
    switch (type) {
    case TypeSolid:
        if (source == solidColor)
            s.color = solidColor->color();
        else if (source == solidOpacity)
            s.alpha = alpha(solidOpacity, s.alpha);
        break;
    case TypeLinear:
        // The whole ramp is written even when only the opacity changed, since the ramp has already
        // taken the opacity over. In a selection, every object of this type gets the same stops.
        if (source == linearGradient || source == linearOpacity) {
            s.stops = linearGradient->getRamp();
            s.activeStop = linearGradient->getActiveSlider();
        } else if (source == linearStartX) {
            s.linearStart.setX(point(linearStartX, s.linearStart.x()));
        } else if (source == linearStartY) {
            s.linearStart.setY(point(linearStartY, s.linearStart.y()));
        } else if (source == linearEndX) {
            s.linearEnd.setX(point(linearEndX, s.linearEnd.x()));
        } else if (source == linearEndY) {
            s.linearEnd.setY(point(linearEndY, s.linearEnd.y()));
        }
        break;
    case TypeRadial:
        if (source == radialGradient || source == radialOpacity) {
            s.stops = radialGradient->getRamp();
            s.activeStop = radialGradient->getActiveSlider();
        } else if (source == radialCenterX) {
            s.radialCenter.setX(point(radialCenterX, s.radialCenter.x()));
        } else if (source == radialCenterY) {
            s.radialCenter.setY(point(radialCenterY, s.radialCenter.y()));
        } else if (source == radialEndX) {
            s.radialEdge.setX(point(radialEndX, s.radialEdge.x()));
        } else if (source == radialEndY) {
            s.radialEdge.setY(point(radialEndY, s.radialEdge.y()));
        }
        break;
    case PictureType: {
        // A relative offset is cut to a whole number and kept within the box's maximum on both
        // sides: 10.6 and +5 give 15.
        auto offset = [&](SpinBox* box, double current) {
            if (!relative(box))
                return double(box->value());
            return double(qBound(-box->maximum(), int(current + box->value()), box->maximum()));
        };
        if (source == textureOffsetX)
            s.textureOffset.setX(offset(textureOffsetX, s.textureOffset.x()));
        else if (source == textureOffsetY)
            s.textureOffset.setY(offset(textureOffsetY, s.textureOffset.y()));
        else if (source == textureScale)
            s.textureScale = relative(textureScale) ? s.textureScale + textureScale->value() : textureScale->value();
        else if (source == textureOpacity)
            s.textureAlpha = alpha(textureOpacity, s.textureAlpha);
        break;
    }
    default:
        break;
    }
}

// Starts from each object's own record, so fields that were not edited survive in a mixed
// selection. Objects without a stroke are skipped.
void StrokeUi::objectPath(const QList<BaseEditor*>& objects, QObject* source)
{
    const int shownType = strokeType->currentIndex();
    for (BaseEditor* object : objects) {
        if (!strokes(object))
            continue;
        auto* shape = static_cast<ShapeEditor*>(object);
        StrokeStyle s = shape->stroke();
        const int before = s.type;
        // Without a type entry (a picture stroke) the object keeps its type; a list the
        // selection did not agree on is written only when it is the one edited.
        if (shownType >= 0 && (m_agreed[FieldType] || source == strokeType))
            s.type = shownType;
        if (m_agreed[FieldLineStyle] || source == strokeStyle)
            s.lineStyle = strokeStyle->currentIndex();
        if (m_agreed[FieldJoinStyle] || source == strokeJoinStyle)
            s.joinStyle = strokeJoinStyle->currentIndex();
        if (m_agreed[FieldCapStyle] || source == strokeCapStyle)
            s.capStyle = strokeCapStyle->currentIndex();
        // Uses the type after a possible change, so the sender is matched against the fields of
        // the new type.
        applyField(s, s.type, source, true);
        if (s.type == PictureType && source == textureUrl)
            shape->setStrokeMediaUrl(resolvePicture(textureUrl->fileName()));
        showKeyButton(s.type);
        const bool typeChanged = before != s.type;
        // A type change removes the object's stroke keyframes and creates none; any other edit
        // asks for a keyframe instead.
        if (typeChanged)
            for (KStudio::BaseLayer* key : object->keyframes(KeyframeStroke, false))
                object->removeKeyframe(static_cast<BaseEditor*>(key));
        shape->setStroke(s);
        shape->update();
        // The group just opened still shows old values, so it is filled from the object's own
        // record.
        if (typeChanged && source == strokeType)
            updateStroke(object);
        if (!typeChanged)
            EditTransaction::keyframe(object, KeyframeStroke);
    }
}

// Edits the characters' formats in a local text and hands it back at the end. Outside editing the
// range covers the whole text. While editing, an empty selection has equal ends, so no character
// is changed.
void StrokeUi::textPath(BaseEditor* object, QObject* source)
{
    auto* editor = dynamic_cast<KStudio::TextEditor*>(object);
    if (!editor)
        return;
    KStudio::Text text = editor->text();
    const bool editing = editor->textInteractionFlags() != Qt::NoTextInteraction;
    int start = 0;
    int end = WholeText;
    if (editing && editor->textTool()) {
        auto* selection = static_cast<KStudio::TextToolSelection*>(editor->textTool()->selection());
        // The selection may have been dragged backwards, so its ends are put in order first.
        start = qMin(selection->selectionStart(), selection->selectionEnd());
        end = qMax(selection->selectionStart(), selection->selectionEnd());
    }
    // Each format counts as one position and each line end as another. With lines "ab" and "cd",
    // the selection 1 to 4 covers b at 1 and c at 3, position 2 being the line end.
    int index = 0;
    bool touched = false;
    for (KStudio::Text::Line& line : text.lines) {
        for (KStudio::Text::CharFormat& format : line.formats) {
            if (index >= start && index < end) {
                touched = true;
                StrokeStyle& s = format.stroke;
                if (source == strokeType)
                    s.type = strokeType->currentIndex() < 0 ? s.type : strokeType->currentIndex();
                else if (source == strokeStyle)
                    s.lineStyle = strokeStyle->currentIndex();
                else if (source == strokeJoinStyle)
                    s.joinStyle = strokeJoinStyle->currentIndex();
                else if (source == strokeCapStyle)
                    s.capStyle = strokeCapStyle->currentIndex();
                else if (source == solidColor)
                    s.color = solidColor->color();
                else if (source == solidOpacity)
                    s.alpha = alphaOf(solidOpacity->value());
                else if (source == textureOpacity)
                    s.textureAlpha = alphaOf(textureOpacity->value());
                else {
                    // Each field whatever the type held: the type given is the one whose fields
                    // the sender belongs to.
                    int type = TypeNone;
                    // The type comes from the sender and not from the character, because
                    // characters in the range may differ in type. Width and position pass with
                    // TypeNone, since applyField() handles them before looking at the type. Box
                    // values are written as absolute ones here.
                    if (source == linearGradient || source == linearOpacity || source == linearStartX ||
                        source == linearStartY || source == linearEndX || source == linearEndY)
                        type = TypeLinear;
                    else if (source == radialGradient || source == radialOpacity || source == radialCenterX ||
                             source == radialCenterY || source == radialEndX || source == radialEndY)
                        type = TypeRadial;
                    else if (source == textureOffsetX || source == textureOffsetY || source == textureScale)
                        type = PictureType;
                    applyField(s, type, source, false);
                }
            }
            ++index;
        }
        ++index; // the line's end
    }
    // The picture belongs to the text object and not to a character, so it is set once, and only
    // if some character was in the range.
    if (source == textureUrl && touched)
        editor->setStrokeMediaUrl(resolvePicture(textureUrl->fileName()));
    editor->setText(text);
    // Outside editing, the object's own stroke follows the first character, because that is the
    // record updateStroke() shows. It stays as it was if the first line is empty.
    if (!editing && !text.lines.isEmpty() && !text.lines.first().formats.isEmpty()) {
        const int before = editor->stroke().type;
        editor->setStroke(text.lines.first().formats.first().stroke);
        if (before != editor->stroke().type && source == strokeType)
            updateStroke(editor);
    }
    editor->update();
    // The strokes live in the characters, so the keyframe is one of the text and not of the
    // stroke.
    EditTransaction::keyframe(editor, KeyframeTextPreset);
}

void StrokeUi::reset()
{
    if (EditTransaction::reset(m_view, KStudio::AnimationStroke) > 1)
        updateStroke(m_view->lastObject());
}
