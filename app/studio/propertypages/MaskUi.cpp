/*
 * Loads and stores the mask settings of the selected objects: feather, masking, inversion and the
 * alpha or black choice. An edit passes through maskChanged, which writes just the property of the
 * sending control to the objects with a mask channel, inside an EditTransaction. updateMask does
 * the reverse and uses sameCheck to decide which values a multiple selection can show. After an
 * edit or reset of several objects the page is loaded again.
 */
#include "app/studio/propertypages/MaskUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EditTransaction.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QRadioButton>
#include <QToolButton>

#include <cmath>

using namespace KStudio;

namespace {

bool masks(BaseEditor* object)
{
    return (int(object->animationTypes()) & AnimationMask) != 0;
}

} // namespace

MaskUi::MaskUi(QWidget* parent) : PropertyPage(parent)
{
    setupUi(this);
    maskKey->setKeyframeType(KeyframeMask);
    m_keyButtons << maskKey;
}

void MaskUi::initialize(PropertyView* view)
{
    PropertyPage::initialize(view);
    connect(maskReset, &QToolButton::clicked, this, &MaskUi::reset);
    connect(feather, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
            QOverload<double, bool>::of(&MaskUi::maskChanged));
    connect(isMask, &QAbstractButton::clicked, this, QOverload<>::of(&MaskUi::maskChanged));
    connect(invertMask, &QAbstractButton::clicked, this, QOverload<>::of(&MaskUi::maskChanged));
    // Switching the exclusive pair toggles both buttons, so maskChanged runs for each; both runs
    // store isAlpha's state. Unlike clicked, toggled also fires on setChecked, one reason why
    // updateMask blocks signals.
    connect(isAlpha, &QAbstractButton::toggled, this, QOverload<>::of(&MaskUi::maskChanged));
    connect(isBlack, &QAbstractButton::toggled, this, QOverload<>::of(&MaskUi::maskChanged));
}

void MaskUi::blockSignal(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{feather, isMask, isAlpha, isBlack, invertMask})
        control->blockSignals(on);
}

int MaskUi::sameCheck(BaseEditor* object) const
{
    if (!EditTransaction::isSelection(object))
        return SameAll;
    const QList<BaseEditor*> objects = EditTransaction::members(object);
    // One bit per property on which all members agree; the flags are compared as 0.0 and 1.0 so
    // the same helper serves them.
    int same = 0;
    if (EditTransaction::same(objects, [](BaseEditor* o) { return o->feather(); }))
        same |= SameFeather;
    if (EditTransaction::same(objects, [](BaseEditor* o) { return double(o->isMasked()); }))
        same |= SameMask;
    if (EditTransaction::same(objects, [](BaseEditor* o) { return double(o->isAlphaMasked()); }))
        same |= SameAlpha;
    if (EditTransaction::same(objects, [](BaseEditor* o) { return double(o->isInvertMasked()); }))
        same |= SameInvert;
    return same;
}

void MaskUi::maskChanged(double, bool firstValue)
{
    QObject* source = sender();
    EditTransaction edit(m_view, firstValue);
    if (edit.isEmpty())
        return;
    edit.begin(QStringLiteral("mask"));
    for (BaseEditor* object : edit.objects()) {
        // Objects without a mask channel stay untouched though they are among the targets.
        if (!masks(object))
            continue;
        if (source == feather) {
            double value = feather->value();
            // The relative box holds an offset to the object's whole part: 10 on 3.7 gives 13 if
            // the maximum allows, and -5 gives -2, raised to 0.
            if (feather->relative())
                value = qBound(0.0, feather->value() + std::trunc(object->feather()), double(feather->maximum()));
            object->setFeather(value);
        } else if (source == isMask) {
            object->setMasked(isMask->isChecked());
        } else if (source == invertMask) {
            object->setInvertMasked(invertMask->isChecked());
        } else if (source == isAlpha || source == isBlack) {
            object->setAlphaMasked(isAlpha->isChecked());
        }
        object->update();
        EditTransaction::keyframe(object, KeyframeMask);
    }
    // Reloads while the panel is still blocked; a relative feather returns to 0, so the next
    // offset starts fresh.
    if (m_view->lastObjects().size() > 1)
        updateMask(edit.shown());
}

void MaskUi::updateMask(BaseEditor* object)
{
    const QList<BaseEditor*> objects = EditTransaction::members(object);
    if (objects.isEmpty())
        return;
    blockSignal(true);
    BaseEditor* first = objects.first();
    const int same = sameCheck(object);
    // Set before the value: a mixed selection needs negative offsets, so a maximum of 100 gives a
    // minimum of -100.
    feather->setMinimum((same & SameFeather) ? 0 : -feather->maximum());
    EditTransaction::show(feather, same & SameFeather, first->feather());
    // A mixed selection shows as unchecked.
    isMask->setChecked((same & SameMask) && first->isMasked());
    invertMask->setChecked((same & SameInvert) && first->isInvertMasked());
    // The pair is exclusive: unchecking one alone would leave it as it was.
    if ((same & SameAlpha) && first->isAlphaMasked())
        isAlpha->setChecked(true);
    else
        isBlack->setChecked(true);
    blockSignal(false);
}

void MaskUi::reset()
{
    // A null view makes the call return 0, so m_view is used just when it exists.
    if (EditTransaction::reset(m_view, AnimationMask) > 1)
        updateMask(m_view->lastObject());
}
