/*
 * Brackets the writes of one property edit between a lock on the engine's canvas and its release.
 * Construction locks and collects the targets, begin quiets the panel and may open an undo
 * collection, and finish undoes both in reverse. The destructor calls finish before its members
 * go, so the mutex is freed last. The static helpers serve loading and resets and need no
 * instance.
 */
#include "app/studio/propertypages/EditTransaction.h"

#include "app/studio/properties/PropertyView.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

using namespace KStudio;

namespace {

// The engine's thread holds this for each whole frame it draws.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

} // namespace

// The lock is the first member declared, so it is taken before the view is read; a null mutex
// makes QMutexLocker do nothing.
EditTransaction::EditTransaction(PropertyView* view, bool firstValue, Targets targets, const Accepts& accepts)
    : m_lock(canvasMutex()), m_view(view), m_firstValue(firstValue)
{
    if (!view)
        return;
    m_shown = view->lastObject();
    if (!m_shown)
        return;
    QList<BaseEditor*> candidates;
    if (targets == ShownObject)
        candidates << m_shown;
    else
        candidates = view->lastObjects();
    for (BaseEditor* object : qAsConst(candidates))
        if (object && (!accepts || accepts(object)))
            m_objects << object;
}

EditTransaction::~EditTransaction()
{
    finish();
}

void EditTransaction::begin(const QString& word)
{
    open(m_shown ? m_shown->name() + QStringLiteral("'s ") + word + QStringLiteral(" change") : QString());
}

void EditTransaction::beginWithCaption(const QString& caption)
{
    open(caption);
}

void EditTransaction::open(const QString& caption)
{
    // A second begin is ignored, and a non-empty target list implies a view, so m_view needs no
    // test below.
    if (m_begun || isEmpty())
        return;
    m_begun = true;
    m_view->setBlocakSignal(true);
    UndoManager* undo = UndoManager::instance();
    // Later values of a drag open no collection; m_collecting makes finish close just what this
    // transaction opened.
    if (m_firstValue && undo) {
        undo->beginCollection(caption);
        m_collecting = true;
    }
}

void EditTransaction::finish()
{
    if (!m_begun)
        return;
    m_begun = false;
    if (m_collecting) {
        m_collecting = false;
        if (UndoManager* undo = UndoManager::instance())
            undo->endCollection(true, false);
    }
    m_view->setBlocakSignal(false);
}

void EditTransaction::keyframe(BaseEditor* object, int kind)
{
    if (object)
        object->addKeyframe(kind, false);
}

int EditTransaction::reset(PropertyView* view, int channel)
{
    QMutexLocker lock(canvasMutex());
    const QList<BaseEditor*> objects = view ? view->lastObjects() : QList<BaseEditor*>();
    if (objects.isEmpty())
        return 0;
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Reset Object"));
    // Selected objects that are no NodeEditor are skipped here but still counted in the result.
    for (BaseEditor* object : objects)
        if (auto* node = dynamic_cast<NodeEditor*>(object)) {
            node->reset(AnimationType(channel));
            node->update();
        }
    if (undo)
        undo->endCollection(true, false);
    return objects.size();
}

bool EditTransaction::isSelection(BaseEditor* object)
{
    return object && object->editorType() == EditorMultiSelection;
}

QList<BaseEditor*> EditTransaction::members(BaseEditor* object)
{
    QList<BaseEditor*> list;
    if (isSelection(object))
        static_cast<MultiSelEditor*>(object)->getSelection(list, true, false);
    else if (object)
        list << object;
    return list;
}

bool EditTransaction::same(const QList<BaseEditor*>& objects, const std::function<double(BaseEditor*)>& valueOf)
{
    if (objects.size() < 2)
        return true;
    // Exact comparison with the first value; it is written as a negated equality, so NaN counts as
    // different, even from NaN.
    const double first = valueOf(objects.first());
    for (int i = 1; i < objects.size(); ++i)
        if (!(valueOf(objects.at(i)) == first))
            return false;
    return true;
}

void EditTransaction::show(SpinBox* box, bool same, double value, double base)
{
    if (same)
        box->setValue(value, false);
    else
        box->setValue(base, true);
}

double EditTransaction::applied(const SpinBox* box, double current, double base)
{
    // A relative box at 5 with base 0 turns a current 30 into 35; at 110 with base 100 it turns 50
    // into 60.
    return box->relative() ? current + (box->value() - base) : double(box->value());
}
