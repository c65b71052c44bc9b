/*
 * Shows one effect object's parameters as rows and writes edits back into that object. The
 * constructor merges the model it is given with the effect library's, has EffectForm make the rows
 * and then connects the header buttons. A changed row ends in valueChanged(double, bool), which
 * reads the rows, sets a new model under the engine's canvas mutex and asks for a repaint;
 * updateObject() goes the other way, from object to rows. m_model is settled in the constructor
 * and does not follow later edits. The keyframe slots add or remove keys of the object or move the
 * timeline to them.
 */
#include "app/studio/properties/CollapsibleWidget.h"

#include "app/config/effects/EffectForm.h"
#include "app/config/effects/EffectRows.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

// The host's effect library comes first; the engine's serves when there is no host or the host has
// none. The result is null when neither has one, so callers test it.
LibEffect* effects()
{
    ISystemManager* host = library() ? library()->systemManager() : nullptr;
    if (LibEffect* own = host ? host->libEffect() : nullptr)
        return own;
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->libEffect() : nullptr;
}

// Null without an engine. QMutexLocker accepts a null mutex and then locks nothing, so callers
// pass the result on untested.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

BaseEffect* libraryEffect(const QString& name)
{
    LibEffect* lib = effects();
    return lib ? lib->findEffect(name) : nullptr;
}

KStudio::SceneEditor* currentScene()
{
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    return document ? document->currentScene() : nullptr;
}

void repaintCanvas()
{
    if (IGraphicsView* view = library() ? library()->graphicsView() : nullptr)
        view->update();
}

// The one keyframe channel of this editor: the keyframe button is set to it, and value edits and
// resets write their keyframe there.
const int kEffectChannel = KStudio::EditorFirstChannel;

} // namespace

void Ui_CollapsibleWidget::setupUi(QWidget* editor)
{
    horizontalSpacer = EffectForm::setupFrame(editor, *this, "CollapsibleWidget", 215);
    // setupFrame() has to come first: frame and horizontalLayout are null until it has filled them
    // in.
    deleteBtn = EffectForm::headerButton(frame, "deleteBtn");
    deleteBtn->setMaximumSize(22, 22);
    horizontalLayout->addWidget(deleteBtn);
    QMetaObject::connectSlotsByName(editor);
}

CollapsibleWidget::CollapsibleWidget(KStudio::EffectEditor* effect, const EffectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_effect(effect)
{
    ui.setupUi(this);
    ui.widgetFrame->show();
    ui.collapseBtn->setChecked(true);
    QIcon fold;
    fold.addFile(QStringLiteral(":/resources/appicons/collapsible-right.png"), QSize(), QIcon::Normal, QIcon::Off);
    fold.addFile(QStringLiteral(":/resources/appicons/collapsible-down.png"), QSize(), QIcon::Normal, QIcon::On);
    ui.collapseBtn->setIcon(fold);
    ui.enabledBtn->setIcon(QIcon(QStringLiteral(":/resources/appicons/eye.png")));
    ui.resetBtn->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    ui.resetBtn->setToolTip(tr("Reset"));
    ui.deleteBtn->setIcon(QIcon(QStringLiteral(":/resources/appicons/deleffect.png")));
    ui.deleteBtn->setToolTip(tr("Delete Effect"));

    // The texts shown come from the library's model. Values are matched by position, so both lists
    // must be equally long: with 3 values on each side the 3 given values stay and only their
    // texts change; with 3 against 4 the given values are dropped for the library's 4. An effect
    // the library does not know keeps its model as given.
    if (BaseEffect* found = libraryEffect(m_model.effectName())) {
        EffectModel defaults = found->effectModel().value<EffectModel>();
        m_model.setDisplayCategoryName(defaults.displayCategoryName());
        m_model.setDisplayEffectName(defaults.displayEffectName());
        if (defaults.values().size() == m_model.values().size()) {
            QList<EffectValue> values = m_model.values();
            for (int i = 0; i < values.size(); ++i) {
                const EffectValue& d = defaults.values().at(i);
                values[i].displayName = d.displayName;
                values[i].displayComment = d.displayComment;
                values[i].displayItems = d.displayItems;
                values[i].displayText = d.displayText;
            }
            m_model.setValues(values);
        } else {
            // Only m_model changes here; the effect object keeps its own values until an edit
            // writes new ones.
            m_model.setValues(defaults.values());
        }
    }
    const bool generator = m_model.categoryName() == QLatin1String("Generator");
    if (generator)
        ui.deleteBtn->hide();

    const QString alias = m_effect ? m_effect->aliasName() : QString();
    // A generator's title leaves out the last two characters of the alias: "Noise 1" would show as
    // "Noise".
    m_title = new QLabel(generator ? alias.left(alias.length() - 2) : alias);
    ui.horizontalLayout->insertWidget(2, m_title);

    m_parameters = new QVBoxLayout(ui.widgetFrame);
    m_keyframe = new KeyframeButton(ui.widgetFrame);
    m_keyframe->setKeyframeType(kEffectChannel);
    connect(m_keyframe, &KeyframeButton::addKeyframe, this, &CollapsibleWidget::addKeyframe);
    connect(m_keyframe, &KeyframeButton::removeKeyframe, this, &CollapsibleWidget::removeKeyframe);
    connect(m_keyframe, &KeyframeButton::previousKeyframe, this, &CollapsibleWidget::previousKeyframe);
    connect(m_keyframe, &KeyframeButton::nextKeyframe, this, &CollapsibleWidget::nextKeyframe);
    m_parameters->addWidget(m_keyframe);
    if (library() && library()->internalMode())
        m_keyframe->hide();

    WidgetSize widths;
    if (LibEffect* lib = effects())
        widths = lib->adjustWidgetSize(font());

    EffectForm::RowHandlers handlers;
    // Both handlers reach the same valueChanged(double, bool); a change reported without a number
    // counts as a first value and so gets an undo collection of its own.
    handlers.number = [this](double value, bool firstValue) { valueChanged(value, firstValue); };
    handlers.changed = [this] { valueChanged(); };
    handlers.button = [this] { buttonClicked(); };
    EffectForm::RowLook look;
    look.listToolTips = true;
    look.colourLivePreview = false;
    look.pickByShownItems = true;
    look.typedNumbersCommitted = true;
    EffectForm::Rows rows =
        EffectForm::addRows(ui.widgetFrame, m_parameters, m_model.values(), widths, look, this, handlers);
    m_rows = rows.byName;
    m_rowObjects = rows.objects;
    m_colourRow = rows.colourRow;
    m_parameters->addStretch(0);
    // Connected after the setup, so that setChecked(true) above does not run collapseChanged().
    connect(ui.collapseBtn, &QToolButton::toggled, this, &CollapsibleWidget::collapseChanged);
    connect(ui.enabledBtn, &QToolButton::toggled, this, &CollapsibleWidget::visibleEffect);
    connect(ui.resetBtn, &QToolButton::clicked, this, &CollapsibleWidget::resetEffect);
    connect(ui.deleteBtn, &QToolButton::clicked, this, &CollapsibleWidget::deleteEffect);
}

CollapsibleWidget::~CollapsibleWidget()
{
    // The colour row is a layout of the parameter layout: it goes with it, exactly once.
    if (m_parameters) {
        clearLayout(m_parameters);
        delete m_parameters;
    }
    // This editor owns the row objects: nothing else may delete them, or they would be deleted
    // twice.
    qDeleteAll(m_rowObjects);
}

void CollapsibleWidget::clearLayout(QLayout* layout)
{
    EffectForm::clearLayout(layout);
}

void CollapsibleWidget::updateObject()
{
    if (!m_effect)
        return;
    {
        // Without the blocker setChecked() would emit toggled and run visibleEffect(), which would
        // write the state back to the object and open an undo collection for it.
        const QSignalBlocker block(ui.enabledBtn);
        ui.enabledBtn->setChecked(m_effect->isVisible());
    }
    EffectForm::showValues(m_rows, m_effect->effect().values());
}

// The number itself is not used, since the values are read from the rows. firstValue decides about
// undo: true wraps the write in a collection of its own, false writes without opening one.
void CollapsibleWidget::valueChanged(double, bool firstValue)
{
    if (!m_effect)
        return;
    // The copy brings the names and texts along; m_model keeps the values it was built with, so
    // the current ones have to be asked of the effect object.
    EffectModel copy = m_model;
    const QList<EffectValue> values = EffectForm::readValues(m_rows, m_model.values(), sender());
    copy.setValues(values);
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Held over both the model and its keyframe, so that code taking the same mutex never sees one
    // changed without the other.
    QMutexLocker lock(canvasMutex());
    if (firstValue && undo)
        undo->beginCollection(m_effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" change"));
    m_effect->setEffect(copy);
    m_effect->addKeyframe(kEffectChannel, false);
    // The same test as at beginCollection(), so that a collection is closed exactly when one was
    // opened.
    if (firstValue && undo)
        undo->endCollection(true, false);
    // Unlocked by hand, as the locker would otherwise hold the mutex through the repaint request.
    lock.unlock();
    repaintCanvas();
}

void CollapsibleWidget::valueChanged(double value)
{
    valueChanged(value, true);
}

void CollapsibleWidget::valueChanged()
{
    valueChanged(0, true);
}

// Shows the library's defaults in the rows, then writes the library's whole model into the object
// as one undo collection. When the effect is unknown or there is no object, the rows stay
// untouched too.
void CollapsibleWidget::resetEffect()
{
    BaseEffect* found = libraryEffect(m_model.effectName());
    if (!found || !m_effect)
        return;
    const EffectModel defaults = found->effectModel().value<EffectModel>();
    EffectForm::showValues(m_rows, defaults.values());
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    {
        // The block around this lock releases the mutex before repaintCanvas().
        QMutexLocker lock(canvasMutex());
        if (undo)
            undo->beginCollection(m_effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" reset"));
        m_effect->setEffect(defaults);
        m_effect->addKeyframe(kEffectChannel, false);
        if (undo)
            undo->endCollection(true, false);
    }
    repaintCanvas();
}

void CollapsibleWidget::deleteEffect()
{
    KStudio::EffectEditor* effect = m_effect;
    if (!effect)
        return;
    // Held to the end of the function, the new selection included; the early returns release it as
    // well.
    QMutexLocker lock(canvasMutex());
    // Fetched now, because the effect can no longer be asked for its parent once it is destroyed.
    KStudio::BaseEditor* parent = effect->parentEditor();
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    if (!document)
        return;
    const QString caption = effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" delete");
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(caption);
    // Taken out of the selection before it is destroyed, so that the selection is not left with a
    // pointer to it.
    if (KStudio::MultiSelEditor* selection = document->getSelection())
        selection->remove(effect);
    // This editor leaves its page here (the effect stack hears of the removal and deletes it
    // once this slot has returned); only the values kept above are used from now on.
    document->destroyEditorObject(effect, true);
    if (undo)
        undo->endCollection(true, false);
    if (!parent)
        return;
    // If effects remain and the parent is not itself selected, the last one left becomes the
    // selection: of A, B and C, deleting B selects C. The list holds BaseLayer pointers, hence the
    // cast; a layer that is no BaseEditor leaves the selection alone.
    QList<KStudio::BaseLayer*> left = parent->effectEditors();
    if (!left.isEmpty() && !parent->isSelected())
        if (KStudio::MultiSelEditor* selection = document->getSelection())
            if (auto* last = dynamic_cast<KStudio::BaseEditor*>(left.last()))
                selection->setSelection(last);
}

void CollapsibleWidget::buttonClicked()
{
    BaseEffect* found = libraryEffect(m_model.effectName());
    // The sender's object name tells the effect which button was clicked; called directly, without
    // a sender, the slot does nothing.
    if (found && sender())
        found->buttonClicked(sender()->objectName());
}

void CollapsibleWidget::collapseChanged(bool value)
{
    ui.widgetFrame->setVisible(value);
    // Remembered for dragingFinish(), which must know whether to show the rows again. The signal
    // below goes out on folding only.
    m_unfolded = value;
    if (!value)
        emit collapseChange();
}

void CollapsibleWidget::visibleEffect(bool on)
{
    // One undo step, as the layer list's eye makes.
    if (m_effect) {
        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        QMutexLocker lock(canvasMutex());
        if (undo)
            undo->beginCollection(m_effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" visible"));
        m_effect->setVisible(on);
        if (undo)
            undo->endCollection(true, false);
    }
    // The timeline is refreshed even when there is no effect object.
    if (IBaseTimeLine* timeline = library() ? library()->timeLine() : nullptr)
        timeline->update(IBaseTimeLine::UpdateFirstView);
}

void CollapsibleWidget::addKeyframe(int type)
{
    if (m_effect)
        m_effect->addKeyframe(type, true);
}

void CollapsibleWidget::removeKeyframe(int type)
{
    if (m_effect)
        m_effect->removeKeyframe(type);
}

void CollapsibleWidget::previousKeyframe(int type)
{
    KStudio::SceneEditor* scene = currentScene();
    IBaseTimeLine* timeline = library() ? library()->timeLine() : nullptr;
    if (!m_effect || !scene || !timeline)
        return;
    const int current = scene->currentSceneFrame();
    // The loop does not stop at a match, so a later one replaces an earlier one and the keys have
    // to be listed in ascending order. Keys at 0, 10 and 20 with the current frame 15 give 10;
    // with no key before the current frame the target is frame 0.
    int target = 0;
    for (KStudio::BaseLayer* layer : m_effect->keyframes(type, false))
        if (auto* key = dynamic_cast<KStudio::BaseKeyframeEditor*>(layer))
            if (key->keyframe() < current)
                target = key->keyframe();
    timeline->scrubTo(target, false);
}

void CollapsibleWidget::nextKeyframe(int type)
{
    KStudio::SceneEditor* scene = currentScene();
    IBaseTimeLine* timeline = library() ? library()->timeLine() : nullptr;
    if (!m_effect || !scene || !timeline)
        return;
    const int current = scene->currentSceneFrame();
    int target = 0;
    for (KStudio::BaseLayer* layer : m_effect->keyframes(type, false))
        if (auto* key = dynamic_cast<KStudio::BaseKeyframeEditor*>(layer))
            if (key->keyframe() > current) {
                // The first match ends the search, which makes it the nearest key only in an
                // ascending list: keys at 0, 10 and 20 with the current frame 5 give 10.
                target = key->keyframe();
                break;
            }
    timeline->scrubTo(target, false);
}

void CollapsibleWidget::updateKeyframeStatus(KStudio::BaseEditor* editor)
{
    // editor is only tested for null; the keys looked at below are those of m_effect.
    if (!editor || !m_effect) {
        m_keyframe->keyframeStatus(false, false, false);
        return;
    }
    KStudio::SceneEditor* scene = currentScene();
    const int current = scene ? scene->currentSceneFrame() : 0;
    // Every key is looked at, so their order does not matter here. Keys at 0, 10 and 20 set all
    // three flags at frame 10, but only previous at frame 25.
    bool previous = false, at = false, next = false;
    for (KStudio::BaseLayer* layer : m_effect->keyframes(m_keyframe->keyframeType(), false))
        if (auto* key = dynamic_cast<KStudio::BaseKeyframeEditor*>(layer)) {
            previous = previous || key->keyframe() < current;
            at = at || key->keyframe() == current;
            next = next || key->keyframe() > current;
        }
    m_keyframe->keyframeStatus(previous, at, next);
}

void CollapsibleWidget::dragingStart()
{
    // Only visibility changes: m_unfolded and the fold button's checked state stay, and
    // dragingFinish() relies on the former.
    m_title->hide();
    ui.collapseBtn->hide();
    ui.enabledBtn->hide();
    ui.resetBtn->hide();
    ui.deleteBtn->hide();
    ui.widgetFrame->hide();
}

void CollapsibleWidget::dragingFinish()
{
    m_title->show();
    ui.collapseBtn->show();
    ui.enabledBtn->show();
    ui.resetBtn->show();
    // Not everything hidden for the drag comes back: a generator has no delete button, and a
    // folded editor keeps its rows hidden.
    if (m_model.categoryName() != QLatin1String("Generator"))
        ui.deleteBtn->show();
    if (m_unfolded)
        ui.widgetFrame->show();
}

void CollapsibleWidget::mousePressEvent(QMouseEvent* event)
{
    // Accepting ends the press here; an ignored mouse event would go on to the parent widget.
    event->accept();
}

void CollapsibleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // geometry() is in the coordinates of the frame's parent, so the position is mapped there
    // before the test. A double click outside the header is ignored and left to the parent widget.
    if (ui.frame->geometry().contains(ui.frame->parentWidget()->mapFrom(this, event->pos()))
        && ui.collapseBtn->isEnabled()) {
        event->accept();
        // Goes through the button, so that its toggled signal runs collapseChanged() and icon and
        // rows agree: hidden rows give true and unfold, shown ones give false and fold.
        ui.collapseBtn->setChecked(ui.widgetFrame->isHidden());
        return;
    }
    event->ignore();
}
