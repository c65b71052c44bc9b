/*
 * Carries values both ways between the transition page's controls and a scene. An edit reaches
 * transitionChanged, which asks sender() which control it came from and writes that one value to
 * the current scene while holding the canvas mutex. updateTransition goes the other way, copying a
 * scene's values into the controls with the signals of duration and easing blocked so that they
 * are not written back. reset only sets a control and leaves the write to that control's change
 * signal.
 */
#include "app/studio/propertypages/TransitionUi.h"

#include "app/studio/library/ListViewInterfaces.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EasingList.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QMutexLocker>
#include <QPushButton>
#include <QToolButton>

using namespace KStudio;

namespace {

// TransitionUiForm.cpp passes the same 60 to FormParts::box for duration, so change both together.
constexpr int DefaultDuration = 60;

SceneEditor* currentScene()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* manager = library ? library->sceneManager() : nullptr;
    return manager ? manager->currentScene() : nullptr;
}

// Null without an engine. QMutexLocker accepts a null mutex and then locks nothing, so
// transitionChanged needs no check of its own.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

void restartPreview()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    ISystemManager* system = library ? library->systemManager() : nullptr;
    if (ISceneListView* scenes = system ? system->sceneListView() : nullptr)
        scenes->startCamera();
}

} // namespace

TransitionUi::TransitionUi(QWidget* parent) : PropertyPage(parent)
{
    setupUi(this);
}

void TransitionUi::initialize(PropertyView* view)
{
    PropertyPage::initialize(view);
    // The easing list is filled before its signal is connected, so adding the rows does not reach
    // transitionChanged.
    createCurveIcons();
    connect(durationReset, &QToolButton::clicked, this, &TransitionUi::reset);
    connect(easingReset, &QToolButton::clicked, this, &TransitionUi::reset);
    connect(startPosition, &QPushButton::clicked, this, QOverload<>::of(&TransitionUi::transitionChanged));
    connect(endPosition, &QPushButton::clicked, this, QOverload<>::of(&TransitionUi::transitionChanged));
    connect(duration, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
            QOverload<double, bool>::of(&TransitionUi::transitionChanged));
    connect(easing, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<>::of(&TransitionUi::transitionChanged));
}

void TransitionUi::createCurveIcons()
{
    EasingList::fill(easing);
}

// The two position buttons are left out because they are connected through clicked, which
// setChecked does not emit.
void TransitionUi::blockSignal(bool on)
{
    duration->blockSignals(on);
    easing->blockSignals(on);
}

void TransitionUi::transitionChanged(double, bool)
{
    // Outside a signal the sender is null, so no branch below matches and the scene stays
    // unchanged.
    QObject* source = sender();
    QMutexLocker lock(canvasMutex());
    if (m_view)
        m_view->setBlocakSignal(true);
    if (SceneEditor* scene = currentScene()) {
        if (source == startPosition || source == endPosition) {
            scene->setTransitionPosition(source == endPosition ? 1 : 0);
            restartPreview();
        } else if (source == duration) {
            scene->setTransitionDuration(duration->value());
        } else if (source == easing) {
            // The scene is given the number kept in the row's user data, not the row index;
            // updateTransition finds the row again with indexOf.
            scene->setTransitionEasing(easing->currentData(Qt::UserRole).toInt());
        }
    }
    if (m_view)
        m_view->setBlocakSignal(false);
}

void TransitionUi::updateTransition(BaseEditor* object)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    blockSignal(true);
    if (scene->transitionPosition() != 0)
        endPosition->setChecked(true);
    else
        startPosition->setChecked(true);
    duration->setValue(scene->transitionDuration());
    const int index = EasingList::indexOf(easing, scene->transitionEasing());
    if (index >= 0)
        easing->setCurrentIndex(index);
    blockSignal(false);
}

void TransitionUi::reset()
{
    QObject* source = sender();
    if (source == durationReset)
        duration->setValue(DefaultDuration);
    else if (source == easingReset)
        easing->setCurrentIndex(0);
}
