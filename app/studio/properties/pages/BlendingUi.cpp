/*
 * Shows and edits the opacity and blend mode of the selection. updateBlending loads the controls
 * from the presented object, and blendingChanged applies the control that fired to each member
 * that supports opacity. When the members of a multi-selection differ in opacity, the box switches
 * from an absolute value to an offset added to each one. Edits and reset hold the canvas-change
 * mutex and are grouped for undo; initialize must have run for the mode list and the connections
 * to exist.
 */
#include "app/studio/properties/pages/BlendingUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>

using namespace KStudio;

namespace {

// Separate bits, so sameCheck can report both in one number: 0x101 means opacity and mode are each
// shared.
constexpr int SameOpacity = 0x1;
constexpr int SameMode = 0x100;

// Empty for null and for any object that is not a multi-selection.
QList<BaseEditor*> members(BaseEditor* object)
{
    QList<BaseEditor*> list;
    if (object && object->editorType() == EditorMultiSelection)
        static_cast<MultiSelEditor*>(object)->getSelection(list, true, false);
    return list;
}

// The processing thread draws the opacity and blend mode being changed here.
QMutex* canvasMutex()
{
    // Without an engine this is null, and QMutexLocker then locks nothing.
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// Tests one bit of the object's animation types; blendingChanged passes over objects that lack it.
bool blends(BaseEditor* object)
{
    return (int(object->animationTypes()) & AnimationOpacity) != 0;
}

} // namespace

BlendingUi::BlendingUi(QWidget* parent) : PlainPage(parent)
{
    setObjectName(QStringLiteral("BlendingUi"));
    resize(381, 60);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(4);
    grid->setContentsMargins(0, 6, 0, 0);
    m_key = addKeyButton(this, QStringLiteral("opacityKey"), KeyframeOpacity);
    m_key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_key->setMinimumSize(50, 20);
    grid->addWidget(m_key, 0, 0);
    auto* typeLabel = new QLabel(tr("Type:"), this);
    typeLabel->setObjectName(QStringLiteral("label_4"));
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(typeLabel, 0, 1);
    m_mode = new ComboBox(this);
    m_mode->setObjectName(QStringLiteral("blendmode"));
    grid->addWidget(m_mode, 0, 2);
    m_reset = addResetButton(this, QStringLiteral("opacityReset"));
    m_reset->setFocusPolicy(Qt::NoFocus);
    m_reset->setAutoRaise(true);
    m_reset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    grid->addWidget(m_reset, 0, 3);
    auto* opacityLabel = new QLabel(tr("Opacity:"), this);
    opacityLabel->setObjectName(QStringLiteral("label_3"));
    opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(opacityLabel, 2, 1);
    m_opacity = new SpinBox(this);
    m_opacity->setObjectName(QStringLiteral("opacity"));
    m_opacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range for absolute values. updateBlending lowers the minimum to -100 while the box holds
    // an offset.
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    // With keyboard tracking off, typing 75 reports 75 once it is finished, not 7 first.
    m_opacity->setKeyboardTracking(false);
    grid->addWidget(m_opacity, 2, 2);
    setTabOrder(m_mode, m_opacity);
}

void BlendingUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
    LibKinetStudio* library = LibKinetStudio::instance();
    // Without the library or its actions the list stays empty and the rest of the page is still
    // connected.
    QActionGroup* modes = library && library->actions ? library->actions->blendModeGroup : nullptr;
    if (modes) {
        const QList<QAction*> actions = modes->actions();
        // Each item carries its action's data as the mode number, which blendingChanged reads back
        // and selectMode searches for.
        for (QAction* action : actions)
            if (!action->isSeparator())
                m_mode->addItem(QIcon(), action->text(), action->data());
        // Separators go in afterwards at their index among the actions. Going upwards keeps the
        // positions right: for the actions A, separator, B the list is first A, B, and inserting
        // at 1 restores the order.
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->isSeparator())
                m_mode->insertSeparator(i);
    }
    // Connected after the list is filled, since adding the first item changes the current index
    // and would otherwise count as an edit.
    connect(m_reset, &QToolButton::clicked, this, &BlendingUi::reset);
    connect(m_opacity, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &BlendingUi::blendingChanged);
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { blendingChanged(); });
}

void BlendingUi::blockSignal(bool on)
{
    m_opacity->blockSignals(on);
    m_mode->blockSignals(on);
}

// Collects the distinct values of the members; a set of size 1 means they agree. Opacities 100 and
// 100 with modes 0 and 3 give 0x1. Members that are not nodes are skipped, and with no nodes at
// all both sets are empty and the result is 0. A single object agrees with itself, so both bits
// are set.
int BlendingUi::sameCheck(BaseEditor* object) const
{
    if (!object)
        return 0;
    if (object->editorType() != EditorMultiSelection)
        return SameOpacity | SameMode;
    const QList<BaseEditor*> list = members(object);
    if (list.isEmpty())
        return 0;
    QSet<int> opacities;
    QSet<int> modes;
    for (BaseEditor* member : list)
        if (auto* node = dynamic_cast<NodeEditor*>(member)) {
            opacities.insert(node->opacity());
            modes.insert(node->blendingMode());
        }
    return (opacities.size() == 1 ? SameOpacity : 0) | (modes.size() == 1 ? SameMode : 0);
}

void BlendingUi::selectMode(int mode)
{
    // findData gives -1 for a mode that is not in the list, and the first entry is shown then.
    const int index = m_mode->findData(mode);
    m_mode->setCurrentIndex(index < 0 ? 0 : index);
}

void BlendingUi::blendingChanged(double, bool firstValue)
{
    if (!m_view)
        return;
    const QList<BaseEditor*> objects = m_view->lastObjects();
    // Nothing to edit: the panel's block flag is cleared and the call ends before any lock or undo
    // step.
    if (objects.isEmpty()) {
        m_view->setBlocakSignal(false);
        return;
    }
    QObject* source = sender();
    QMutexLocker lock(canvasMutex());
    // Keeps the panel from reloading pages in answer to the writes in the loop; cleared at the
    // end.
    m_view->setBlocakSignal(true);
    UndoManager* undo = UndoManager::instance();
    // Fixed once, so that the collection is closed exactly when it was opened.
    const bool collect = firstValue && undo;
    if (collect)
        undo->beginCollection(m_view->lastObject()->name() + QStringLiteral("'s ") + QStringLiteral("opacity") +
                              QStringLiteral(" change"));
    for (BaseEditor* object : objects) {
        auto* node = dynamic_cast<NodeEditor*>(object);
        if (!node || !blends(object))
            continue;
        if (source == m_opacity) {
            const int value = m_opacity->value();
            // As an offset the value is added to each node and clamped: -50 turns 30 and 70 into 0
            // and 20. Otherwise all nodes get the same value.
            node->setOpacity(m_opacity->relative() ? qBound(0, node->opacity() + value, m_opacity->maximum()) : value);
        } else if (source == m_mode) {
            node->setBlendingMode(m_mode->currentData().toInt());
        }
        node->update();
        // Opacity and blend mode share one keyframe kind, so an edit of either uses
        // KeyframeOpacity.
        node->addKeyframe(KeyframeOpacity, false);
    }
    // After an edit the members may agree or still differ, so the box is loaded again: as an
    // absolute value, or as an offset back at 0, ready for the next change.
    if (objects.size() > 1)
        updateBlending(m_view->lastObject());
    if (collect)
        undo->endCollection(true, false);
    m_view->setBlocakSignal(false);
}

void BlendingUi::updateBlending(BaseEditor* object)
{
    load(object);
    if (!object)
        return;
    // The blockers restore the previous state on every return below, so loading the controls never
    // runs blendingChanged.
    const QSignalBlocker quietOpacity(m_opacity);
    const QSignalBlocker quietMode(m_mode);
    if (object->editorType() == EditorMultiSelection) {
        const QList<BaseEditor*> list = members(object);
        auto* reference = list.isEmpty() ? nullptr : dynamic_cast<NodeEditor*>(list.first());
        if (!reference)
            return;
        const int same = sameCheck(object);
        // When all members agree, the first one's value stands for the whole selection.
        if (same & SameOpacity) {
            m_opacity->setMinimum(0);
            m_opacity->setValue(reference->opacity(), false);
        } else {
            // The minimum has to go below zero first, or the box could not take a negative offset.
            // The second argument marks the value as relative, which blendingChanged asks about.
            m_opacity->setMinimum(-m_opacity->maximum());
            m_opacity->setValue(0, true);
        }
        if (same & SameMode)
            selectMode(reference->blendingMode());
        else
            m_mode->setCurrentIndex(0);
        return;
    }
    auto* node = dynamic_cast<NodeEditor*>(object);
    if (!node)
        return;
    // Restores the absolute range, which an earlier mixed selection may have left at -100.
    m_opacity->setMinimum(0);
    m_opacity->setValue(node->opacity(), false);
    selectMode(node->blendingMode());
}

// Resets opacity on every selected node within one undo step; does nothing before initialize or
// with an empty selection.
void BlendingUi::reset()
{
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    QMutexLocker lock(canvasMutex());
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Reset Object"));
    for (BaseEditor* object : m_view->lastObjects())
        if (auto* node = dynamic_cast<NodeEditor*>(object)) {
            node->reset(AnimationOpacity);
            node->update();
        }
    if (undo)
        undo->endCollection(true, false);
    // A multi-selection is loaded again because its members may now share values they did not
    // share before.
    if (m_view->lastObjects().size() > 1)
        updateBlending(m_view->lastObject());
}
