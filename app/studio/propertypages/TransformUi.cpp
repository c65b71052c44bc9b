/*
 * Shows the geometry of the selected objects in spin boxes and writes edited boxes back. Objects
 * reach the boxes through updateTransform(), with signals blocked; an edit travels through
 * transformChanged(), which opens a transaction and calls apply() for each object, where the
 * signal's sender decides what is written. Boxes and objects use different units: degrees for
 * radians, 100 times the scale factor, 10 times the shear, and a position shifted by
 * shownOffset(). Both directions must keep the same conversions, or a value would change merely by
 * being shown and edited again.
 */
#include "app/studio/propertypages/TransformUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EditTransaction.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QSignalBlocker>
#include <QToolButton>
#include <QtMath>

#include <cmath>

using namespace KStudio;

namespace {

// Kept in place of a scale of exactly 0, which would make the object's transform singular.
constexpr float LeastScale = 0.0001f;

// Gives null for a null pointer and for objects of another kind, so it serves both as a cast and
// as the filter that makes the later static casts valid.
NodeEditor* asNode(BaseEditor* object)
{
    return dynamic_cast<NodeEditor*>(object);
}

// Sets a box as the page's own code does: no change signal, the relative state off.
void setQuietly(SpinBox* box, double value)
{
    // The blocker restores the earlier state when it goes out of scope. That matters inside
    // updateTransform(), where the boxes are already blocked and must stay so after this call.
    const QSignalBlocker quiet(box);
    box->setValue(value, false);
}

} // namespace

TransformUi::TransformUi(QWidget* parent) : PropertyPage(parent)
{
    // Must come first: the key buttons in the table below are null until the form is built.
    setupUi(this);
    const std::pair<KeyframeButton*, int> keys[] = {{sizeKey, KeyframeSize},     {positionKey, KeyframePosition},
                                                    {rotateKey, KeyframeRotate}, {scaleKey, KeyframeScale},
                                                    {shearKey, KeyframeShear},   {anchorKey, KeyframeAnchor}};
    for (const auto& key : keys) {
        key.first->setKeyframeType(key.second);
        // The list belongs to the base class and is filled here, so it is complete before
        // initialize() runs.
        m_keyButtons << key.first;
    }
}

void TransformUi::initialize(PropertyView* view)
{
    // The size limits become twice the canvas, for example 3840 for a width of 1920, and replace
    // the form's fixed ones. The canvas is read only at this point; a later change of its size
    // does not reach the boxes by itself.
    const QSize canvas = GraphicsScene::canvasSize();
    transformWidth->setMaximum(2 * canvas.width());
    transformHeight->setMaximum(2 * canvas.height());
    PropertyPage::initialize(view);
    // The buttons share one slot, which tells them apart by sender(). Running initialize() a
    // second time would connect everything twice, and each click or edit would then be handled
    // twice.
    for (QToolButton* button : {sizeReset, rotateReset, scaleReset, shearReset, anchorReset})
        connect(button, &QToolButton::clicked, this, &TransformUi::reset);
    for (SpinBox* box : {transformWidth, transformHeight, transformX, transformY, rotateX, rotateY, rotateZ, scaleX,
                         scaleY, shearX, shearY, anchorX, anchorY})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
                QOverload<double, bool>::of(&TransformUi::transformChanged));
}

// The list must match the boxes connected in initialize(), or showing a value in a left-out box
// could be taken for an edit. Blocking is a plain flag and not a count: one call with false opens
// the boxes however often they were blocked.
void TransformUi::blockSignal(bool on)
{
    for (SpinBox* box : {transformWidth, transformHeight, transformX, transformY, rotateX, rotateY, rotateZ, scaleX,
                         scaleY, shearX, shearY, anchorX, anchorY})
        box->blockSignals(on);
}

void TransformUi::setSizeEnabled(bool on)
{
    transformWidth->setEnabled(on);
    transformHeight->setEnabled(on);
    sizeAspect->setEnabled(on);
}

// The distance from the shown corner to the object's position, scaled per axis. With rect.x -50,
// anchor.x 10, crop.x 0 and scale.x 2 it is 2 * (50 + 10 - 0) = 120, so a position of 300 is shown
// as 180. Rotation and shear play no part.
QPointF TransformUi::shownOffset(const NodeEditor* node)
{
    const QRectF rect = node->nativeRect();
    const QPointF anchor = node->anchor();
    const QRectF crop = node->crop();
    const QVector2D scale = node->scale();
    return QPointF(scale.x() * (std::abs(rect.x()) + anchor.x() - crop.x()),
                   scale.y() * (std::abs(rect.y()) + anchor.y() - crop.y()));
}

float TransformUi::scaleFactor(double percent)
{
    const float factor = float(percent / 100.0);
    // The test is made on the float, so a percentage too small for one is caught as well. 50 gives
    // 0.5, -100 gives -1 and 0 gives 0.0001.
    return factor == 0.0f ? LeastScale : factor;
}

int TransformUi::sameCheck(BaseEditor* object) const
{
    // A single object agrees with itself, so all 13 bits are set without looking at it.
    if (!EditTransaction::isSelection(object))
        return SameAll;
    const QList<BaseEditor*> objects = EditTransaction::members(object);
    using Value = double (*)(NodeEditor*);
    // The index in this table is the bit number in Same, so both must keep one order: entry 2
    // reads x and sets 1 << 2, which is SameX. Values are compared as stored, before any
    // conversion for display.
    static const Value values[13] = {
        [](NodeEditor* n) { return n->nativeRect().width(); },  [](NodeEditor* n) { return n->nativeRect().height(); },
        [](NodeEditor* n) { return n->position().x(); },        [](NodeEditor* n) { return n->position().y(); },
        [](NodeEditor* n) { return double(n->rotate().x()); },  [](NodeEditor* n) { return double(n->rotate().y()); },
        [](NodeEditor* n) { return double(n->rotate().z()); },  [](NodeEditor* n) { return double(n->scale().x()); },
        [](NodeEditor* n) { return double(n->scale().y()); },   [](NodeEditor* n) { return double(n->shear().x()); },
        [](NodeEditor* n) { return double(n->shear().y()); },   [](NodeEditor* n) { return n->anchor().x(); },
        [](NodeEditor* n) { return n->anchor().y(); },
    };
    // Members that are not nodes are dropped here, which is what allows the static cast in the
    // comparison below.
    QList<BaseEditor*> nodes;
    for (BaseEditor* member : objects)
        if (asNode(member))
            nodes << member;
    // Agreement in width and Z rotation alone gives 1 | 64 = 65.
    int same = 0;
    for (int i = 0; i < 13; ++i)
        if (EditTransaction::same(nodes, [i](BaseEditor* o) { return values[i](static_cast<NodeEditor*>(o)); }))
            same |= 1 << i;
    return same;
}

void TransformUi::updateTransform(BaseEditor* object)
{
    // Leaves before the signals are blocked, so this exit cannot leave the boxes silent.
    if (!object)
        return;
    // Without the block, filling the boxes could come back through transformChanged() as an edit.
    // The matching call stands at the end, so a return added in between would leave the page deaf
    // to the user.
    blockSignal(true);
    if (EditTransaction::isSelection(object)) {
        const QList<BaseEditor*> objects = EditTransaction::members(object);
        // The first member supplies the values shown. If the selection is empty or its first
        // member is not a node, the boxes keep what they had.
        NodeEditor* first = objects.isEmpty() ? nullptr : asNode(objects.first());
        if (first) {
            const int same = sameCheck(object);
            // Where the values differ, the box holds a change and not a size, so it must be able
            // to go below zero in order to shrink the objects.
            transformWidth->setMinimum(-transformWidth->maximum());
            transformHeight->setMinimum(-transformHeight->maximum());
            const QPointF off = shownOffset(first);
            const QRectF rect = first->nativeRect();
            const QVector3D turn = first->rotate();
            const QVector2D scale = first->scale();
            const QVector2D shear = first->shear();
            const QPointF anchor = first->anchor();
            EditTransaction::show(transformWidth, same & SameWidth, rect.width());
            EditTransaction::show(transformHeight, same & SameHeight, rect.height());
            // The offset is the first object's, the same one apply() adds back for a relative
            // edit. A box value of -off therefore means no move: with an offset of 120, -120
            // leaves each object in place and -110 moves it by 10.
            EditTransaction::show(transformX, same & SameX, first->position().x() - off.x(), -off.x());
            EditTransaction::show(transformY, same & SameY, first->position().y() - off.y(), -off.y());
            EditTransaction::show(rotateX, same & SameRotateX, DrawUtils::radianToDegree(turn.x()));
            EditTransaction::show(rotateY, same & SameRotateY, DrawUtils::radianToDegree(turn.y()));
            EditTransaction::show(rotateZ, same & SameRotateZ, DrawUtils::radianToDegree(turn.z()));
            EditTransaction::show(scaleX, same & SameScaleX, scale.x() * 100.0);
            EditTransaction::show(scaleY, same & SameScaleY, scale.y() * 100.0);
            EditTransaction::show(shearX, same & SameShearX, shear.x() * 10.0);
            EditTransaction::show(shearY, same & SameShearY, shear.y() * 10.0);
            EditTransaction::show(anchorX, same & SameAnchorX, anchor.x());
            EditTransaction::show(anchorY, same & SameAnchorY, anchor.y());
        }
    } else if (NodeEditor* node = asNode(object)) {
        // A single object's size is absolute, so the negative minimum left by a mixed selection is
        // replaced with 1.
        transformWidth->setMinimum(1);
        transformHeight->setMinimum(1);
        const QRectF rect = node->nativeRect();
        const QVector3D turn = node->rotate();
        const QVector2D scale = node->scale();
        const QVector2D shear = node->shear();
        const QPointF anchor = node->anchor();
        transformWidth->setValue(rect.width(), false);
        transformHeight->setValue(rect.height(), false);
        showPosition(node);
        rotateX->setValue(DrawUtils::radianToDegree(turn.x()), false);
        rotateY->setValue(DrawUtils::radianToDegree(turn.y()), false);
        rotateZ->setValue(DrawUtils::radianToDegree(turn.z()), false);
        scaleX->setValue(scale.x() * 100.0, false);
        scaleY->setValue(scale.y() * 100.0, false);
        shearX->setValue(shear.x() * 10.0, false);
        shearY->setValue(shear.y() * 10.0, false);
        anchorX->setValue(anchor.x(), false);
        anchorY->setValue(anchor.y(), false);
    }
    blockSignal(false);
}

// Refreshes the position boxes alone; the object is not touched. Scale and anchor edits need it
// too, because both change the offset while the stored position stays.
void TransformUi::showPosition(const NodeEditor* node)
{
    const QPointF shown = node->position() - shownOffset(node);
    setQuietly(transformX, shown.x());
    setQuietly(transformY, shown.y());
}

void TransformUi::transformChanged(double, bool firstValue)
{
    // The value argument is ignored; apply() reads the sender's box instead. When the slot is
    // called directly and not by a signal, sender() is null and no branch of apply() matches.
    QObject* source = sender();
    EditTransaction edit(m_view, firstValue, EditTransaction::SelectedObjects,
                         [](BaseEditor* object) { return asNode(object) != nullptr; });
    // Past this check the list has a first element, and the filter above has let only nodes into
    // it.
    if (edit.isEmpty())
        return;
    edit.begin(QStringLiteral("transform"));
    NodeEditor* first = asNode(edit.objects().first());
    for (BaseEditor* object : edit.objects())
        apply(static_cast<NodeEditor*>(object), first, source);
    // Reloading must wait until the loop is done, since it overwrites the boxes whose value and
    // relative state apply() reads for each object.
    if (edit.needsReload())
        updateTransform(edit.shown());
}

// The sender's value written to one object, the lock's ratio and the shown position following.
void TransformUi::apply(NodeEditor* node, NodeEditor* first, QObject* source)
{
    // Taken before any write: the ratio and the other side are worked out from the old rectangle.
    const QRectF rect = node->nativeRect();
    if (source == transformWidth || source == transformHeight) {
        const bool horizontal = source == transformWidth;
        SpinBox* edited = horizontal ? transformWidth : transformHeight;
        SpinBox* other = horizontal ? transformHeight : transformWidth;
        const double current = horizontal ? rect.width() : rect.height();
        const double across = horizontal ? rect.height() : rect.width();
        double size = edited->value();
        if (edited->relative()) {
            // A relative edit adds to the object's own size and drops the fraction: 100.7 with -20
            // gives 80. The result is capped at the box's maximum, and zero or less becomes 1.
            size = std::min<double>(std::trunc(current + edited->value()), edited->maximum());
            if (size <= 0)
                size = 1;
        }
        // Without a current size there is no ratio to keep: the edited side changes alone.
        const bool locked = sizeAspect->isChecked() && current != 0;
        // A width going from 200 to 300 gives 1.5, so a locked height of 100 becomes 150. The
        // other box is then set quietly, or its signal would start a second edit.
        const float ratio = locked ? float(size / current) : 1.0f;
        if (locked)
            setQuietly(other, across * ratio);
        // The edited side is centred on the origin again, so a width of 300 starts at -150. With
        // the lock on, the other side's start and length are multiplied by the same ratio, which
        // keeps its proportions about the origin.
        QRectF changed;
        if (horizontal)
            changed = locked ? QRectF(-size / 2, rect.y() * ratio, size, rect.height() * ratio)
                             : QRectF(-size / 2, rect.y(), size, rect.height());
        else
            changed = locked ? QRectF(rect.x() * ratio, -size / 2, rect.width() * ratio, size)
                             : QRectF(rect.x(), -size / 2, rect.width(), size);
        node->setNativeRect(changed);
        node->update();
        EditTransaction::keyframe(node, KeyframeSize);
    } else if (source == transformX || source == transformY) {
        const bool horizontal = source == transformX;
        SpinBox* edited = horizontal ? transformX : transformY;
        // An absolute value uses each object's own offset, so its shown corner lands on the number
        // typed: 180 with an offset of 120 stores 300. A relative one uses the first object's,
        // because the box was filled with that.
        const NodeEditor* reference = edited->relative() ? first : node;
        const QPointF off = shownOffset(reference);
        QPointF position = node->position();
        const double own = horizontal ? position.x() : position.y();
        const double value = edited->value() + (horizontal ? off.x() : off.y()) + (edited->relative() ? own : 0.0);
        if (horizontal)
            position.setX(value);
        else
            position.setY(value);
        node->setPosition(position);
        EditTransaction::keyframe(node, KeyframePosition);
    } else if (source == rotateX || source == rotateY || source == rotateZ) {
        auto* box = static_cast<SpinBox*>(source);
        QVector3D turn = node->rotate();
        const int axis = source == rotateX ? 0 : source == rotateY ? 1 : 2;
        const double angle = DrawUtils::degreeToRadian(box->value());
        // The change is converted to radians before it is added. Nothing here reduces the sum to
        // one turn, so several full turns can be stored.
        turn[axis] = float(box->relative() ? turn[axis] + angle : angle);
        node->setRotate(turn);
        EditTransaction::keyframe(node, KeyframeRotate);
    } else if (source == scaleX || source == scaleY) {
        const bool horizontal = source == scaleX;
        SpinBox* edited = horizontal ? scaleX : scaleY;
        SpinBox* other = horizontal ? scaleY : scaleX;
        const QVector2D scale = node->scale();
        const float current = horizontal ? scale.x() : scale.y();
        const float across = horizontal ? scale.y() : scale.x();
        // The relative sum bypasses scaleFactor(), hence the zero test that follows: 0.5 with -50
        // in the box would otherwise store 0.
        float factor = edited->relative() ? current + float(edited->value() / 100.0) : scaleFactor(edited->value());
        if (factor == 0.0f)
            factor = LeastScale;
        // A factor of 0 set elsewhere gives no ratio: the edited factor changes alone.
        const bool locked = scaleAspect->isChecked() && current != 0.0f;
        const float ratio = locked ? factor / current : 1.0f;
        // Without the lock the ratio is 1, so this is the other factor unchanged and setScale()
        // can be given both. With it, going from 1 to 2 turns 0.5 into 1, shown as 100.
        const float following = across * ratio;
        if (locked)
            setQuietly(other, following * 100.0);
        node->setScale(horizontal ? QVector2D(factor, following) : QVector2D(following, factor));
        // Must follow setScale(), as the offset depends on the new factor: growing from 1 to 2
        // turns an offset of 60 into 120 and lowers the shown position by 60.
        showPosition(node);
        EditTransaction::keyframe(node, KeyframeScale);
    } else if (source == shearX || source == shearY) {
        auto* box = static_cast<SpinBox*>(source);
        QVector2D shear = node->shear();
        const int axis = source == shearX ? 0 : 1;
        // The box holds ten times the stored shear, so 5 stands for 0.5, both as a value and as a
        // change.
        const float value = float(box->value() / 10.0);
        shear[axis] = box->relative() ? shear[axis] + value : value;
        node->setShear(shear);
        EditTransaction::keyframe(node, KeyframeShear);
    } else if (source == anchorX || source == anchorY) {
        auto* box = static_cast<SpinBox*>(source);
        QPointF anchor = node->anchor();
        const double value = box->value();
        if (source == anchorX)
            anchor.setX(box->relative() ? anchor.x() + value : value);
        else
            anchor.setY(box->relative() ? anchor.y() + value : value);
        node->setAnchor(anchor);
        // The stored position stays, but the shown one moves against the anchor: at scale 2, an
        // anchor 10 larger lowers it by 20.
        showPosition(node);
        EditTransaction::keyframe(node, KeyframeAnchor);
    }
}

void TransformUi::reset()
{
    QObject* source = sender();
    // 0 means that no known button sent the signal, and the slot then does nothing.
    int channel = 0;
    if (source == sizeReset)
        channel = AnimationSize;
    else if (source == rotateReset)
        channel = AnimationRotate;
    else if (source == scaleReset)
        channel = AnimationScale;
    else if (source == shearReset)
        channel = AnimationShear;
    else if (source == anchorReset)
        channel = AnimationAnchor;
    if (!channel)
        return;
    // The boxes are reloaded from here only when the returned number is above 1.
    if (EditTransaction::reset(m_view, channel) > 1)
        updateTransform(m_view->lastObject());
}
