#pragma once
// One edit of a property page, written as every page of the panel writes its edits: the canvas
// held still for the engine's thread until the edit is done, the panel kept from reloading the
// page from what the edit writes, one undo step per gesture (opened by the gesture's first value;
// the later values of a drag join it) and, per object, a key where the channel already has keys
// or automatic keyframing is on. Also a reset button's one "Reset Object" step, and what loading
// a selection of several objects needs: the selected objects, whether they hold one value, and a
// number box in its relative ("--") state whose value is added to each object's own.
//
// A change slot reads:
//     EditTransaction edit(m_view, firstValue);        // the canvas is locked from here
//     if (edit.isEmpty()) return;                      // nothing selected: nothing happens
//     edit.begin(QStringLiteral("transform"));         // "<name>'s transform change"
//     for (BaseEditor* object : edit.objects()) { ...setters...; EditTransaction::keyframe(object, kind); }
//     if (edit.needsReload()) updateTransform(edit.shown());
//     // leaving the scope closes the step, lets the panel reload and unlocks the canvas
//
// Thread: the user-interface thread; lives on the stack of one slot.

#include "libkinetstudio/document/ObjectTypes.h"

#include <QList>
#include <QMutexLocker>
#include <QString>

#include <functional>

namespace KStudio {
class BaseEditor;
}
class PropertyView;
class SpinBox;

class EditTransaction {
public:
    // What the edit applies to: every selected object, or the object the panel shows.
    enum Targets { SelectedObjects, ShownObject };
    // The page's kind test: objects failing it are no target.
    using Accepts = std::function<bool(KStudio::BaseEditor*)>;

    // Locks the engine's canvas-change mutex (when there is an engine) and takes the targets.
    EditTransaction(PropertyView* view, bool firstValue, Targets targets = SelectedObjects,
                    const Accepts& accepts = Accepts());
    // Closes the step if one was begun and unlocks the canvas.
    ~EditTransaction();
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

    // No target: the slot writes nothing, and nothing is recorded.
    bool isEmpty() const { return m_objects.isEmpty(); }
    const QList<KStudio::BaseEditor*>& objects() const { return m_objects; }
    // The object the panel shows (the selection object for several).
    KStudio::BaseEditor* shown() const { return m_shown; }
    bool firstValue() const { return m_firstValue; }
    // Several objects were edited: the page loads again from shown(), so that boxes in the
    // relative state go back to their base.
    bool needsReload() const { return m_objects.size() > 1; }

    // Stops the panel's reloads and, for a first value, opens the step
    // "<shown object's name>'s <word> change". Call once, after reading the controls.
    void begin(const QString& word);
    // The same with a caption of the page's own ("stroke color change").
    void beginWithCaption(const QString& caption);
    // Closes the step and lets the panel reload again; the destructor does it otherwise. The
    // canvas stays locked until the transaction goes.
    void finish();

    // After the setters of one object: a key of that channel at the scene's current frame where
    // the object has keys of it or automatic keyframing is on.
    static void keyframe(KStudio::BaseEditor* object, int kind);

    // A reset button's click: one "Reset Object" step resetting the channel on every selected
    // object (objects without that channel are left alone). Returns how many were selected.
    static int reset(PropertyView* view, int channel);

    // What a selection object (kind 4) stands for: its displayed members; any other object
    // stands for itself; null for none.
    static bool isSelection(KStudio::BaseEditor* object);
    static QList<KStudio::BaseEditor*> members(KStudio::BaseEditor* object);
    // True when every object holds exactly the same value (also for one object or none).
    static bool same(const QList<KStudio::BaseEditor*>& objects,
                     const std::function<double(KStudio::BaseEditor*)>& valueOf);
    // Loads a number box: the value itself when the selection agrees, else the relative state
    // ("--") at its base.
    static void show(SpinBox* box, bool same, double value, double base = 0);
    // The value a box writes to an object whose own value is current: the box's value, or in the
    // relative state the current value moved by the box's distance from its base.
    static double applied(const SpinBox* box, double current, double base = 0);

private:
    void open(const QString& caption);

    QMutexLocker m_lock;
    PropertyView* m_view = nullptr;
    KStudio::BaseEditor* m_shown = nullptr;
    QList<KStudio::BaseEditor*> m_objects;
    bool m_firstValue = true;
    bool m_begun = false;
    bool m_collecting = false;
};
