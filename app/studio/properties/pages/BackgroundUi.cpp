/*
 * Edits the current scene's fill through a shared form and, for a scene without a fill, the saved
 * checkerboard choice. Data runs in a circle: updateBackground copies the scene's FillStyle into
 * the controls with their signals blocked, and fillChanged takes the stored FillStyle, changes
 * just what the firing control stands for and sets it on the scene again. initialize has to run
 * before the page reacts to anything, since it fills the selector and makes the connections. Both
 * edits and reset hold the engine's canvas-change mutex while they touch the scene.
 */
#include "app/studio/properties/pages/BackgroundUi.h"

#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QMutexLocker>
#include <QPainter>
#include <QSettings>
#include <QToolButton>

using namespace KStudio;

namespace {

// The checkerboard choice is saved under this key, so renaming it would lose what users have
// already chosen.
const QString kBackgroundSetting = QStringLiteral("ks.background.color");
const QString kBackgroundCaption = QStringLiteral("background change");
const QString kResetCaption = QStringLiteral("Reset Object");
// These numbers are written to the settings, so renumbering them would change the meaning of saved
// choices.
enum Checkerboard { CheckerboardDark = 0, CheckerboardLight = 1 };

// Null when the library, its scene manager or a current scene is absent; the callers then return
// without touching anything.
SceneEditor* currentScene()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* document = library ? library->sceneManager() : nullptr;
    return document ? document->currentScene() : nullptr;
}

// Null without an engine. QMutexLocker accepts a null mutex and then locks nothing, so callers
// need no check of their own.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// Asks for a redraw, first dropping the view's cached background when rebuildBackground is set.
void repaintCanvas(bool rebuildBackground)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    IGraphicsView* view = library ? library->graphicsView() : nullptr;
    if (!view)
        return;
    if (rebuildBackground)
        view->invalidateBackgroundCache();
    // The view is known here only through an interface that need not be a widget, so the cast
    // decides whether there is something to update.
    if (auto* widget = dynamic_cast<QWidget*>(view))
        widget->update();
}

} // namespace

BackgroundUi::BackgroundUi(QWidget* parent) : PlainPage(parent)
{
    // The background has no keyframes: its button is made for the shared form and stays hidden.
    auto* key = new KeyframeButton(this);
    key->setObjectName(QStringLiteral("fillKey"));
    m_ui.setupUi(this, key);
    key->hide();
    m_ui.fillReset->setToolTip(tr("Reset"));
}

// Paints one tile of two by two squares and repeats it as a brush. For a width of 16 the tile is 8
// pixels and a square 4: check fills (0,0) to (3,3) and (4,4) to (7,7), the second rectangle being
// clipped at the tile's edge. Only the width sets the square size.
QPixmap BackgroundUi::makeIcon(QSize size, QColor base, QColor check)
{
    const int width = size.width();
    const int tile = width / 2;
    const int quarter = width / 4;
    // A width below 2 gives a tile of 0, and a pixmap of that size could not be painted on, hence
    // the minimum of 1.
    QPixmap pattern(qMax(1, tile), qMax(1, tile));
    pattern.fill(base);
    {
        // The inner scope ends this painter before the pattern is used as a brush below.
        QPainter painter(&pattern);
        painter.fillRect(0, 0, quarter, quarter, check);
        painter.fillRect(quarter, quarter, tile, tile, check);
    }
    QPixmap icon(size);
    QPainter painter(&icon);
    painter.fillRect(icon.rect(), QBrush(pattern));
    return icon;
}

void BackgroundUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
    // Any stored number other than 0 selects the light pattern. The buttons and the selector are
    // set before the connections are made, so starting up neither saves a setting nor edits a
    // scene.
    if (QSettings().value(kBackgroundSetting, int(CheckerboardDark)).toInt() != CheckerboardDark)
        m_ui.colorLight->setChecked(true);
    else
        m_ui.colorDark->setChecked(true);
    const QSize iconSize = m_ui.colorDark->iconSize();
    DarkUX* dark = DarkUX::instance();
    const QColor darkBase = dark ? dark->color(0) : QColor(40, 40, 40);
    const QColor darkCheck = dark ? dark->color(1) : QColor(60, 60, 60);
    m_ui.colorDark->setIcon(makeIcon(iconSize, darkBase, darkCheck));
    m_ui.colorLight->setIcon(makeIcon(iconSize, QColor(233, 233, 233), QColor(203, 203, 203)));
    // The order matters: fillChanged uses the selected index directly as the FillStyle kind, so an
    // entry added or moved here must agree with those constants.
    m_ui.fillType->addItems({tr("None"), tr("Solid"), tr("Linear Gradient"), tr("Radial Gradient")});
    m_ui.fillType->setCurrentIndex(FillStyle::None);
    visibleCheck(FillStyle::None);

    connect(m_ui.fillReset, &QToolButton::clicked, this, &BackgroundUi::reset);
    // The lambda drops the signal's argument and calls with the defaults, so each choice counts as
    // a first value and gets its own undo step. With this as the context object, sender() still
    // names the control.
    connect(m_ui.fillType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { fillChanged(); });
    for (QToolButton* button : {m_ui.colorDark, m_ui.colorLight})
        connect(button, &QToolButton::toggled, this, [this] { fillChanged(); });
    connect(m_ui.solidColor, &ColorButton::colorChanged, this, &BackgroundUi::fillChanged);
    for (SpinBox* box : {m_ui.solidOpacity, m_ui.linearStartX, m_ui.linearStartY, m_ui.linearEndX, m_ui.linearEndY,
                         m_ui.radialCenterX, m_ui.radialCenterY, m_ui.radialEndX, m_ui.radialEndY})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &BackgroundUi::fillChanged);
    for (::GradientTool* ramp : {m_ui.linearGradient, m_ui.radialGradient})
        connect(ramp, &::GradientTool::rampChanged, this, &BackgroundUi::fillChanged);
    // Qt runs slots in the order of connection. The ramp must take the new opacity before
    // fillChanged, connected next, reads the ramp back; swapped, the scene would get the previous
    // alpha. The radial pair below depends on the same order.
    connect(m_ui.linearOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), m_ui.linearGradient,
            [this](double value, bool) { m_ui.linearGradient->setOpacity(value); });
    connect(m_ui.linearOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &BackgroundUi::fillChanged);
    // The way back: the ramp reports an opacity and the box follows it.
    connect(m_ui.linearGradient, &::GradientTool::opacityValueChange, m_ui.linearOpacity,
            [this](qreal value) { m_ui.linearOpacity->setValue(value); });
    connect(m_ui.radialOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), m_ui.radialGradient,
            [this](double value, bool) { m_ui.radialGradient->setOpacity(value); });
    connect(m_ui.radialOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &BackgroundUi::fillChanged);
    connect(m_ui.radialGradient, &::GradientTool::opacityValueChange, m_ui.radialOpacity,
            [this](qreal value) { m_ui.radialOpacity->setValue(value); });
}

// A type outside the four kinds hides every group, and the image group stays hidden for all of
// them.
void BackgroundUi::visibleCheck(int type)
{
    m_ui.fillNoneGroup->setVisible(type == FillStyle::None);
    m_ui.fillSolidGroup->setVisible(type == FillStyle::Solid);
    m_ui.fillLinearGroup->setVisible(type == FillStyle::Linear);
    m_ui.fillRadialGroup->setVisible(type == FillStyle::Radial);
    m_ui.fillImageGroup->setVisible(false);
}

// The texture controls are left out; this page connects none of them. blockSignals does not count
// its calls, so one call with false unblocks the controls however often they were blocked.
void BackgroundUi::blockSignal(bool block)
{
    for (QWidget* control : m_ui.valueControls())
        if (control != static_cast<QWidget*>(m_ui.textureUrl) && control != m_ui.textureOffsetX && control != m_ui.textureOffsetY &&
            control != m_ui.textureScale && control != m_ui.textureOpacity)
            control->blockSignals(block);
}

// The base page is given the object even when it is null or no scene; the controls are filled for
// a scene only.
void BackgroundUi::updateBackground(BaseEditor* object)
{
    load(object);
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    // Without the block each assignment below could run fillChanged and write half-loaded values
    // into the current scene.
    blockSignal(true);
    const FillStyle f = scene->fill();
    // A stored picture background has no selector entry and no group.
    m_ui.fillType->setCurrentIndex(f.type >= FillStyle::None && f.type <= FillStyle::Radial ? f.type : -1);
    visibleCheck(f.type);
    m_ui.solidColor->setColor(f.color);
    m_ui.solidOpacity->setValue(FillForm::percentOf(f.alpha), false);
    // Linear and radial fills share one list of stops, so both ramps are loaded whatever the kind,
    // and switching between them keeps the colours.
    for (::GradientTool* ramp : {m_ui.linearGradient, m_ui.radialGradient}) {
        ramp->setRamp(f.stops);
        ramp->setActiveSlider(f.activeStop);
    }
    // The box shows the alpha of the active stop, so it can be read only after the ramp and its
    // active slider are set.
    m_ui.linearOpacity->setValue(
        FillForm::percentOf(m_ui.linearGradient->getSliderAlpha(m_ui.linearGradient->getActiveSlider())), false);
    m_ui.radialOpacity->setValue(
        FillForm::percentOf(m_ui.radialGradient->getSliderAlpha(m_ui.radialGradient->getActiveSlider())), false);
    // Positions are stored as fractions and shown as percentages: 0.25 appears as 25, and
    // fillChanged multiplies by 0.01 to get 0.25 back.
    m_ui.linearStartX->setValue(f.linearStart.x() * 100, false);
    m_ui.linearStartY->setValue(f.linearStart.y() * 100, false);
    m_ui.linearEndX->setValue(f.linearEnd.x() * 100, false);
    m_ui.linearEndY->setValue(f.linearEnd.y() * 100, false);
    m_ui.radialCenterX->setValue(f.radialCenter.x() * 100, false);
    m_ui.radialCenterY->setValue(f.radialCenter.y() * 100, false);
    m_ui.radialEndX->setValue(f.radialEdge.x() * 100, false);
    m_ui.radialEndY->setValue(f.radialEdge.y() * 100, false);
    blockSignal(false);
}

// The scene's background is rebuilt from this record by the processing thread's next frame:
// the change holds the canvas-change mutex like the fill page.
void BackgroundUi::fillChanged(qreal, bool firstValue)
{
    SceneEditor* scene = currentScene();
    if (!scene)
        return;
    QMutexLocker lock(canvasMutex());
    // The sender tells which field to write. Called outside a signal, no branch below matches and
    // only the kind is applied.
    QObject* source = sender();
    // Starting from the stored fill keeps the fields of the other kinds, so going from solid to
    // linear and back finds the old colour again.
    FillStyle f = scene->fill();
    const int selected = m_ui.fillType->currentIndex();
    // No selector entry (a stored picture background): the kind stays.
    const int kind = selected < 0 ? f.type : selected;
    f.type = kind;
    visibleCheck(kind);
    bool rebuild = false;
    switch (kind) {
    // The pattern goes to the settings, not the scene. A button that was just unchecked saves
    // nothing, because only a checked one stores its value.
    case FillStyle::None:
        if (source == m_ui.colorDark && m_ui.colorDark->isChecked())
            QSettings().setValue(kBackgroundSetting, int(CheckerboardDark));
        else if (source == m_ui.colorLight && m_ui.colorLight->isChecked())
            QSettings().setValue(kBackgroundSetting, int(CheckerboardLight));
        rebuild = true;
        break;
    case FillStyle::Solid:
        if (source == m_ui.solidColor)
            f.color = m_ui.solidColor->color();
        else if (source == m_ui.solidOpacity)
            f.alpha = FillForm::alphaOf(m_ui.solidOpacity->value());
        break;
    case FillStyle::Linear:
        // A change of the opacity box is already in the ramp by now, so both sources are handled
        // by copying the stops with their alpha.
        if (source == m_ui.linearGradient || source == m_ui.linearOpacity) {
            f.stops = m_ui.linearGradient->getRamp();
            f.activeStop = m_ui.linearGradient->getActiveSlider();
        } else if (source == m_ui.linearStartX) {
            f.linearStart.setX(m_ui.linearStartX->value() * 0.01);
        } else if (source == m_ui.linearStartY) {
            f.linearStart.setY(m_ui.linearStartY->value() * 0.01);
        } else if (source == m_ui.linearEndX) {
            f.linearEnd.setX(m_ui.linearEndX->value() * 0.01);
        } else if (source == m_ui.linearEndY) {
            f.linearEnd.setY(m_ui.linearEndY->value() * 0.01);
        }
        break;
    case FillStyle::Radial:
        // The same stops field as in the linear case is written here.
        if (source == m_ui.radialGradient || source == m_ui.radialOpacity) {
            f.stops = m_ui.radialGradient->getRamp();
            f.activeStop = m_ui.radialGradient->getActiveSlider();
        } else if (source == m_ui.radialCenterX) {
            f.radialCenter.setX(m_ui.radialCenterX->value() * 0.01);
        } else if (source == m_ui.radialCenterY) {
            f.radialCenter.setY(m_ui.radialCenterY->value() * 0.01);
        } else if (source == m_ui.radialEndX) {
            f.radialEdge.setX(m_ui.radialEndX->value() * 0.01);
        } else if (source == m_ui.radialEndY) {
            f.radialEdge.setY(m_ui.radialEndY->value() * 0.01);
        }
        break;
    default:
        break;
    }
    // The panel would otherwise answer this write by reloading its pages. The flag is a plain
    // bool, so it has to be cleared again on the way out.
    if (m_view)
        m_view->setBlocakSignal(true);
    UndoManager* undo = UndoManager::instance();
    // Only a call with firstValue set opens a collection, and the same condition closes it below,
    // so the two calls stay paired.
    if (firstValue && undo)
        undo->beginCollection(kBackgroundCaption);
    scene->setFill(f);
    // A new kind reveals another group, whose controls are refreshed from the fill just set.
    if (source == m_ui.fillType)
        updateBackground(scene);
    repaintCanvas(rebuild);
    if (firstValue && undo)
        undo->endCollection(true, false);
    if (m_view)
        m_view->setBlocakSignal(false);
}

// Puts the scene's fill back through its own reset as one undo step, then reloads the controls
// from the result. The saved checkerboard choice is not written here.
void BackgroundUi::reset()
{
    SceneEditor* scene = currentScene();
    if (!scene)
        return;
    QMutexLocker lock(canvasMutex());
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(kResetCaption);
    scene->reset(AnimationFill);
    scene->update();
    if (undo)
        undo->endCollection(true, false);
    updateBackground(scene);
}
