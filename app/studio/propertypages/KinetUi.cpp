/*
 * Moves camera values between the page's controls and the current scene. updateCamera loads the
 * controls with signals blocked; a user's change arrives in cameraChanged, which finds the control
 * by sender() and writes that property under the canvas mutex. reset takes the same path by
 * setting the controls to their defaults. Thumbnails are drawn before the mutex is taken, and both
 * writers look up the scene's current kinet by its identifier.
 */
#include "app/studio/propertypages/KinetUi.h"

#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/studio/library/ListViewInterfaces.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EasingList.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGLWidget>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QToolButton>

using namespace KStudio;

namespace {

SceneEditor* currentScene()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* manager = library ? library->sceneManager() : nullptr;
    return manager ? manager->currentScene() : nullptr;
}

// The engine's thread draws the scene's camera: it changes between frames only.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// Gives the index of the first kinet with this identifier; -1 makes cameraChanged leave the scene
// as it is.
int currentKinet(const QList<CameraPreset>& kinets, const QString& id)
{
    for (int i = 0; i < kinets.size(); ++i)
        if (kinets.at(i).uuid == id)
            return i;
    return -1;
}

// Marks the scene's displayed objects as needing a new cache; children that are no BaseEditor are
// passed over.
void renderAgain(SceneEditor* scene)
{
    for (BaseLayer* child : scene->displayChildren())
        if (auto* object = dynamic_cast<BaseEditor*>(child))
            object->setNeedUpdateCache(true);
}

// The canvas on which the thumbnail is drawn (in its context).
GraphicsView* canvasView()
{
    ViewManager* views = ViewManager::instance();
    return views ? views->view() : nullptr;
}

} // namespace

KinetUi::KinetUi(QWidget* parent) : PropertyPage(parent)
{
    setupUi(this);
}

void KinetUi::initialize(PropertyView* view)
{
    PropertyPage::initialize(view);
    // The list is filled before the easing signal is connected: the first item added to an empty
    // combo box changes its index from -1 to 0, which would run cameraChanged as if the user had
    // chosen it.
    createCurveIcons();
    for (QToolButton* button : {positionReset, rotateReset, zoomReset, durationReset, easingReset})
        connect(button, &QToolButton::clicked, this, &KinetUi::reset);
    for (SpinBox* box : {cameraPosX, cameraPosY, cameraRotateX, cameraRotateY, cameraRotateZ, cameraScale, duration})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
                QOverload<double, bool>::of(&KinetUi::cameraChanged));
    connect(easing, QOverload<int>::of(&QComboBox::currentIndexChanged), this, QOverload<>::of(&KinetUi::cameraChanged));
    // The X and Y turns stay hidden but are still loaded, reset and written along with Z.
    cameraRotateX->setVisible(false);
    cameraRotateY->setVisible(false);
}

void KinetUi::createCurveIcons()
{
    EasingList::fill(easing);
}

// Covers the controls connected to cameraChanged, so loading them writes nothing back.
void KinetUi::blockSignal(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{cameraPosX, cameraPosY, cameraRotateX, cameraRotateY,
                                                            cameraRotateZ, cameraScale, duration, easing})
        control->blockSignals(on);
}

QPixmap KinetUi::sceneThumbnail()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* manager = library ? library->sceneManager() : nullptr;
    ISystemManager* system = library ? library->systemManager() : nullptr;
    IKinetListView* kinets = system ? system->kinetListView() : nullptr;
    if (!manager || !kinets)
        return QPixmap();
    // The canvas's context for the drawing, the one current before once it is drawn.
    const GraphicsView::ContextScope context(canvasView());
    if (!context.ok())
        return QPixmap();
    // Without a rendered picture the result is null, and both callers then keep the thumbnail the
    // kinet has.
    const PictureExchange::Taken frame = manager->scenePicture.take();
    return frame.isNull() ? QPixmap() : kinets->thumbnailOf(frame);
}

// Both arguments go unused. sender() tells which control changed, so this has to run as a
// connected slot; a direct call would match no control and write no camera value.
void KinetUi::cameraChanged(double, bool)
{
    QObject* source = sender();
    const bool placement = source == cameraRotateX || source == cameraRotateY || source == cameraRotateZ ||
                           source == cameraPosX || source == cameraPosY || source == cameraScale;
    // The thumbnail is drawn before the canvas is taken: GL work the engine's frame need not
    // wait for.
    SceneEditor* shown = currentScene();
    // Position, rotation and zoom call for a new thumbnail; duration and easing skip the drawing,
    // and so does a scene without a current kinet.
    const QPixmap thumbnail = placement && shown && currentKinet(shown->cameraPresets(), shown->cameraUUID()) >= 0
                                  ? sceneThumbnail()
                                  : QPixmap();
    QMutexLocker lock(canvasMutex());
    if (m_view)
        m_view->setBlocakSignal(true);
    // Read again now that the mutex is held; shown was read before it.
    SceneEditor* scene = currentScene();
    if (scene) {
        // A local copy: changes to a kinet reach the scene through setCameraPresets.
        QList<CameraPreset> kinets = scene->cameraPresets();
        const QPointF position(cameraPosX->value(), cameraPosY->value());
        // The boxes hold degrees, the scene radians: 90 becomes about 1.571.
        const QVector3D turn(float(DrawUtils::degreeToRadian(cameraRotateX->value())),
                             float(DrawUtils::degreeToRadian(cameraRotateY->value())),
                             float(DrawUtils::degreeToRadian(cameraRotateZ->value())));
        // The box shows percent: 150 becomes 1.5.
        const double zoom = cameraScale->value() / 100.0;
        const int index = currentKinet(kinets, scene->cameraUUID());
        if (index >= 0) {
            CameraPreset& kinet = kinets[index];
            // A change in one box writes the whole vector, so the other two boxes must already
            // show the scene's values; position works likewise with its pair.
            if (source == cameraRotateX || source == cameraRotateY || source == cameraRotateZ) {
                kinet.rotate = turn;
                scene->setCameraRotate(turn);
            } else if (source == cameraPosX || source == cameraPosY) {
                kinet.position = position;
                scene->setCameraPosition(position);
            } else if (source == cameraScale) {
                kinet.scale = zoom;
                scene->setCameraScale(zoom);
            } else if (source == duration) {
                // Duration and easing are set on the scene and not copied into the kinet.
                scene->setCameraDuration(duration->value());
            } else if (source == easing) {
                scene->setCameraEasing(easing->currentData(Qt::UserRole).toInt());
            }
            if (!thumbnail.isNull()) {
                kinet.thumbnail = thumbnail;
                scene->setCameraPresets(kinets);
            }
            renderAgain(scene);
        }
    }
    if (m_view)
        m_view->setBlocakSignal(false);
}

void KinetUi::updateCamera(BaseEditor* object)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    // Without the block, loading X would run cameraChanged and write the new X with the Y still
    // shown from before.
    blockSignal(true);
    const QPointF position = scene->cameraPosition();
    const QVector3D turn = scene->cameraRotate();
    cameraPosX->setValue(position.x());
    cameraPosY->setValue(position.y());
    cameraRotateX->setValue(DrawUtils::radianToDegree(turn.x()));
    cameraRotateY->setValue(DrawUtils::radianToDegree(turn.y()));
    cameraRotateZ->setValue(DrawUtils::radianToDegree(turn.z()));
    cameraScale->setValue(scene->cameraScale() * 100);
    duration->setValue(scene->cameraDuration());
    // A curve type missing from the list gives -1 and leaves the shown item alone.
    const int index = EasingList::indexOf(easing, scene->cameraEasing());
    if (index >= 0)
        easing->setCurrentIndex(index);
    blockSignal(false);
}

// Writes no camera value itself: changing a control raises its signal, and cameraChanged stores
// the value. That must happen before the lock below, because cameraChanged takes the same mutex.
void KinetUi::reset()
{
    QObject* source = sender();
    if (source == positionReset) {
        cameraPosX->setValue(0);
        cameraPosY->setValue(0);
    } else if (source == rotateReset) {
        cameraRotateX->setValue(0);
        cameraRotateY->setValue(0);
        cameraRotateZ->setValue(0);
    } else if (source == zoomReset) {
        cameraScale->setValue(100);
    } else if (source == durationReset) {
        duration->setValue(60);
    } else if (source == easingReset) {
        easing->setCurrentIndex(0);
    }
    SceneEditor* shown = currentScene();
    const QPixmap thumbnail = shown && currentKinet(shown->cameraPresets(), shown->cameraUUID()) >= 0
                                  ? sceneThumbnail()
                                  : QPixmap();
    QMutexLocker lock(canvasMutex());
    SceneEditor* scene = currentScene();
    if (!scene)
        return;
    QList<CameraPreset> kinets = scene->cameraPresets();
    const int index = currentKinet(kinets, scene->cameraUUID());
    if (index >= 0 && !thumbnail.isNull()) {
        kinets[index].thumbnail = thumbnail;
        scene->setCameraPresets(kinets);
    }
    // Runs even when no kinet matches, unlike in cameraChanged.
    renderAgain(scene);
}
