/*
 * Shows the crop of the selection in four number fields and writes an edit of a field back to the
 * selected objects. updateCrop fills the fields from an object or from the first member of a
 * multiple selection, with sameCheck telling shared amounts from differing ones. cropChanged goes
 * the other way: it finds the edited field through sender(), changes that amount on the objects
 * that can be cropped and adds a keyframe. A crop travels as a QRectF whose x, y, width and height
 * are the left, top, right and bottom amounts, not a position and a size.
 */
#include "app/studio/properties/pages/CropUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QSet>
#include <QToolButton>

using namespace KStudio;

namespace {

// The upper limit the fields start with; setMaxima replaces it with the size of the loaded object.
constexpr int CropLimit = 1920;

// The editors inside a multiple selection. Null or a single object gives an empty list, so callers
// handle those cases themselves.
QList<BaseEditor*> members(BaseEditor* object)
{
    QList<BaseEditor*> list;
    if (object && object->editorType() == EditorMultiSelection)
        static_cast<MultiSelEditor*>(object)->getSelection(list, true, false);
    return list;
}

// The amounts of a crop in the order of the same-value flags: left, right, bottom, top.
std::array<double, 4> amounts(const QRectF& crop)
{
    // Width holds the right amount and height the bottom one: a crop of x 10, y 20, width 30,
    // height 40 becomes {10, 30, 40, 20}.
    return {crop.x(), crop.width(), crop.height(), crop.y()};
}

// Null while there is no engine; QMutexLocker accepts a null mutex and then locks nothing.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

} // namespace

CropUi::CropUi(QWidget* parent) : PlainPage(parent)
{
    setObjectName(QStringLiteral("CropUi"));
    resize(364, 116);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 6, 0, 0);
    m_key = addKeyButton(this, QStringLiteral("cropKey"), KeyframeCrop);
    m_key->setMinimumSize(50, 20);
    grid->addWidget(m_key, 0, 0);
    const char* titles[] = {"Left:", "Right:", "Top:", "Bottom:"};
    const char* names[] = {"cropLeft", "cropRight", "cropTop", "cropBottom"};
    // The three arrays run in parallel: a row takes its title, object name and member pointer from
    // the same index, so a moved or added field has to change in all of them.
    SpinBox** fields[] = {&m_left, &m_right, &m_top, &m_bottom};
    for (int row = 0; row < 4; ++row) {
        auto* label = new QLabel(tr(titles[row]), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 1);
        auto* field = new SpinBox(this);
        field->setObjectName(QLatin1String(names[row]));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setRange(0, CropLimit);
        field->setValue(0);
        field->setKeyboardTracking(false);
        grid->addWidget(field, row, 2);
        *fields[row] = field;
    }
    m_reset = addResetButton(this, QStringLiteral("cropReset"));
    m_reset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    m_reset->setAutoRaise(true);
    m_reset->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_reset, 0, 3);
    setTabOrder(m_left, m_right);
    setTabOrder(m_right, m_top);
    setTabOrder(m_top, m_bottom);
}

void CropUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
    connect(m_reset, &QToolButton::clicked, this, &CropUi::reset);
    for (SpinBox* field : {m_left, m_right, m_top, m_bottom})
        connect(field, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &CropUi::cropChanged);
}

void CropUi::blockSignal(bool block)
{
    for (SpinBox* field : {m_left, m_right, m_bottom, m_top})
        field->blockSignals(block);
}

// Collects each amount of the members in a set, where equal values merge, so a set of one means
// agreement. A selection without a node editor leaves the sets empty and gives four times false,
// while null or a single object counts as agreeing.
std::array<bool, 4> CropUi::sameCheck(BaseEditor* object) const
{
    if (!object || object->editorType() != EditorMultiSelection)
        return {true, true, true, true};
    std::array<QSet<double>, 4> values;
    for (BaseEditor* member : members(object))
        if (auto* node = dynamic_cast<NodeEditor*>(member)) {
            const std::array<double, 4> a = amounts(node->crop());
            for (int i = 0; i < 4; ++i)
                values[i].insert(a[i]);
        }
    std::array<bool, 4> same{};
    for (int i = 0; i < 4; ++i)
        same[i] = values[i].size() == 1;
    return same;
}

void CropUi::setMaxima(BaseEditor* object)
{
    auto* node = dynamic_cast<NodeEditor*>(object);
    if (!node)
        return;
    const QRectF size = node->nativeRect();
    // Fractions are cut off, so a width of 199.6 allows at most 199 and the field cannot go past
    // the rectangle.
    m_left->setMaximum(int(size.width()));
    m_right->setMaximum(int(size.width()));
    m_top->setMaximum(int(size.height()));
    m_bottom->setMaximum(int(size.height()));
}

void CropUi::updateCrop(BaseEditor* object)
{
    load(object);
    if (!object)
        return;
    // New limits and values would otherwise emit valueChanged and send the loaded numbers back
    // through cropChanged as an edit.
    blockSignal(true);
    // Left, right, bottom, top, to match the indexes of sameCheck and amounts; the rows on the
    // page run in another order.
    SpinBox* fields[] = {m_left, m_right, m_bottom, m_top};
    if (object->editorType() == EditorMultiSelection) {
        const QList<BaseEditor*> list = members(object);
        auto* first = list.isEmpty() ? nullptr : dynamic_cast<NodeEditor*>(list.first());
        if (first) {
            setMaxima(first);
            const std::array<bool, 4> same = sameCheck(object);
            const std::array<double, 4> a = amounts(first->crop());
            for (int i = 0; i < 4; ++i) {
                // A differing amount is edited as a difference, which may be negative: with a
                // maximum of 300 the field takes -300 to 300. The limit comes before the value so
                // that the value is checked against the new range.
                fields[i]->setMinimum(same[i] ? 0 : -fields[i]->maximum());
                if (same[i])
                    fields[i]->setValue(a[i], false);
                else
                    fields[i]->setValue(0, true);
            }
        }
    } else if (auto* node = dynamic_cast<NodeEditor*>(object)) {
        setMaxima(node);
        const std::array<double, 4> a = amounts(node->crop());
        for (int i = 0; i < 4; ++i) {
            fields[i]->setMinimum(0);
            fields[i]->setValue(a[i], false);
        }
    }
    blockSignal(false);
}

void CropUi::cropChanged(qreal, bool firstValue)
{
    QMutexLocker lock(canvasMutex());
    // Null when no field's signal started the call; the crops are then written back unchanged and
    // still get their keyframe.
    auto* source = qobject_cast<SpinBox*>(sender());
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    const QList<BaseEditor*> objects = m_view->lastObjects();
    m_view->setBlocakSignal(true);
    blockSignal(true);
    UndoManager* undo = UndoManager::instance();
    // Kept in one flag so that beginCollection and endCollection stay paired.
    const bool collect = firstValue && undo;
    if (collect)
        undo->beginCollection(m_view->lastObject()->name() + QStringLiteral("'s ") + QStringLiteral("crop") +
                              QStringLiteral(" change"));
    for (BaseEditor* object : objects) {
        auto* node = dynamic_cast<NodeEditor*>(object);
        if (!node || !(int(object->animationTypes()) & AnimationCrop))
            continue;
        const QRectF c = node->crop();
        const QRectF size = node->nativeRect();
        QRectF n = c;
        if (source) {
            double room = 0;
            double current = 0;
            if (source == m_left) {
                room = size.width() - c.width();
                current = c.x();
            } else if (source == m_right) {
                room = size.width() - c.x();
                current = c.width();
            } else if (source == m_top) {
                room = size.height() - c.height();
                current = c.y();
            } else if (source == m_bottom) {
                room = size.height() - c.y();
                current = c.height();
            }
            // The room is the size less the opposite amount: at a width of 200 with 50 cut from
            // the right, the left field goes up to 150. A higher entry is lowered in the field
            // itself, whose signals are blocked here, so this starts no second edit.
            const int limit = int(room);
            if (source->value() > limit)
                source->setValue(limit);
            // A relative field adds to the object's own amount, kept between 0 and the maximum: 40
            // with an entry of -60 gives 0, with 25 it gives 65.
            const double amount = source->relative()
                                      ? qBound(0, int(current) + source->value(), source->maximum())
                                      : double(source->value());
            // QRectF::setX moves the left edge and keeps the right one, which changes the width.
            // With x 10 and width 30, setX(25) leaves a width of 15, so the old width, which is
            // the right amount, is put back; setY needs the same for the height.
            if (source == m_left)
                n.setX(amount), n.setWidth(c.width());
            else if (source == m_right)
                n.setWidth(amount);
            else if (source == m_top)
                n.setY(amount), n.setHeight(c.height());
            else if (source == m_bottom)
                n.setHeight(amount);
        }
        node->setCrop(n);
        node->addKeyframe(KeyframeCrop, false);
        emit m_view->updateTransform(node);
    }
    // The edit may have made differing amounts equal, so the fields are judged and loaded again.
    if (objects.size() > 1)
        updateCrop(m_view->lastObject());
    if (collect)
        undo->endCollection(true, false);
    blockSignal(false);
    m_view->setBlocakSignal(false);
}

void CropUi::reset()
{
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Reset Object"));
    for (BaseEditor* object : m_view->lastObjects())
        if (auto* node = dynamic_cast<NodeEditor*>(object)) {
            node->reset(AnimationCrop);
            node->update();
        }
    if (undo)
        undo->endCollection(true, false);
    if (m_view->lastObjects().size() > 1)
        updateCrop(m_view->lastObject());
}
