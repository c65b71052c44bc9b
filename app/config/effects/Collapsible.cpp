/*
 * Builds the header and parameter rows for one effect and writes edits back to the model it was
 * given. A control's signal reaches valueChanged(), which reads the rows into a copy of the model,
 * and store() assigns that copy under the canvas mutex. effectChanged then tells listeners. Reset
 * takes the same path with the library's default values, while folding touches just the widgets.
 */
#include "app/config/effects/Collapsible.h"

#include "app/config/effects/EffectForm.h"
#include "app/config/effects/EffectRows.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/model/EffectModel.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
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

LibEffect* library()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->libEffect() : nullptr;
}

// May be null without an engine; QMutexLocker accepts a null mutex and then locks nothing.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

} // namespace

void Ui_Collapsible::setupUi(QWidget* editor)
{
    spacer = EffectForm::setupFrame(editor, *this, "Collapsible", 43);
    QMetaObject::connectSlotsByName(editor);
}

Collapsible::Collapsible(EffectModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    ui.setupUi(this);
    // Starts folded, in step with the unchecked fold button and with m_expanded.
    ui.widgetFrame->hide();
    ui.collapseBtn->setChecked(false);
    // Set before the toggled signal is connected, so taking over the model's state does not write
    // it back or report a change.
    ui.enabledBtn->setChecked(model->isEnabled());

    QIcon fold;
    fold.addFile(QStringLiteral(":/resources/appicons/collapsible-right.png"), QSize(), QIcon::Normal, QIcon::On);
    fold.addFile(QStringLiteral(":/resources/appicons/collapsible-down.png"), QSize(), QIcon::Normal, QIcon::Off);
    ui.collapseBtn->setIcon(fold);
    QIcon eye;
    eye.addFile(QStringLiteral(":/resources/appicons/eye.png"), QSize(), QIcon::Normal, QIcon::On);
    // The eye shows the effect's state: open when on, crossed out when off.
    eye.addFile(QStringLiteral(":/resources/appicons/invisible.png"), QSize(), QIcon::Normal, QIcon::Off);
    ui.enabledBtn->setIcon(eye);
    ui.enabledBtn->setToolTip(tr("Using Effects"));
    ui.resetBtn->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    ui.resetBtn->setToolTip(tr("Reset"));

    m_title = new QLabel(model->displayEffectName(), this);
    ui.horizontalLayout->insertWidget(2, m_title);
    m_parameters = new QVBoxLayout(ui.widgetFrame);

    // Without a library the widths keep their default values.
    WidgetSize widths;
    if (LibEffect* lib = library())
        widths = lib->adjustWidgetSize(font());

    // The rows connect these with this editor as the context object, so sender() in the slots
    // still names the control that fired. valueChanged() and buttonClicked() depend on it.
    EffectForm::RowHandlers handlers;
    handlers.number = [this](double value, bool firstValue) { valueChanged(value, firstValue); };
    handlers.changed = [this] { valueChanged(); };
    handlers.button = [this] { buttonClicked(); };
    EffectForm::Rows rows = EffectForm::addRows(ui.widgetFrame, m_parameters, model->values(), widths,
                                                EffectForm::RowLook(), this, handlers);
    m_rows = rows.byName;
    m_rowObjects = rows.objects;
    m_colourRow = rows.colourRow;
    m_parameters->addStretch(0);
    connect(ui.collapseBtn, &QToolButton::toggled, this, &Collapsible::collapseChanged);
    connect(ui.enabledBtn, &QToolButton::toggled, this, &Collapsible::visibleEffect);
    connect(ui.resetBtn, &QToolButton::clicked, this, &Collapsible::resetEffect);
}

// The row objects are created without a parent and are not in the layouts, so they are deleted
// here, after the layouts have given up their containers. The colour row is emptied first, as
// clearing the parameters deletes that nested layout.
Collapsible::~Collapsible()
{
    if (m_colourRow)
        clearLayout(m_colourRow);
    if (m_parameters)
        clearLayout(m_parameters);
    qDeleteAll(m_rowObjects);
}

void Collapsible::clearLayout(QLayout* layout)
{
    EffectForm::clearLayout(layout);
}

// The one place that writes the model. Callers prepare a full copy beforehand, so the lock is held
// just for the assignment.
void Collapsible::store(const EffectModel& model)
{
    // The frame loop copies and applies the same model on its thread while it holds this mutex.
    QMutexLocker lock(canvasMutex());
    *m_model = model;
}

void Collapsible::visibleEffect(bool on)
{
    EffectModel copy = *m_model;
    copy.setEnabled(on);
    store(copy);
    emit effectChanged();
}

// Ignores its arguments and reads the rows afresh. The sender matters because a number has both a
// slider and a box, and the one that was moved holds the new value.
void Collapsible::valueChanged(qreal, bool)
{
    EffectModel copy = *m_model;
    const QList<EffectValue> values = EffectForm::readValues(m_rows, copy.values(), sender());
    copy.setValues(values);
    // A value the operator changes is meant to be seen: an effect that is off goes on with it
    // (its eye opens), so the change shows at once.
    if (!copy.isEnabled()) {
        copy.setEnabled(true);
        // Without the blocker the button would run visibleEffect(), which would store the old
        // values as switched on and emit effectChanged an extra time.
        const QSignalBlocker block(ui.enabledBtn);
        ui.enabledBtn->setChecked(true);
    }
    store(copy);
    emit effectChanged();
}

// Restores the default values but keeps the effect on or off as it was. An effect the library does
// not find is left untouched.
void Collapsible::resetEffect()
{
    LibEffect* lib = library();
    BaseEffect* effect = lib ? lib->findEffect(m_model->effectName()) : nullptr;
    if (!effect)
        return;
    EffectModel defaults = effect->effectModel().value<EffectModel>();
    // showValues() blocks the controls' signals. Otherwise the first row set would run
    // valueChanged() and switch on an effect that is off.
    EffectForm::showValues(m_rows, defaults.values());
    const bool on = m_model->isEnabled();
    defaults.setEnabled(on);
    store(defaults);
    // An effect that is off is reset silently, with no effectChanged.
    if (on)
        emit effectChanged();
}

void Collapsible::buttonClicked()
{
    LibEffect* lib = library();
    if (BaseEffect* effect = lib ? lib->findEffect(m_model->effectName()) : nullptr)
        if (sender())
            effect->buttonClicked(sender()->objectName());
}

void Collapsible::collapseChanged(bool expanded)
{
    ui.widgetFrame->setVisible(expanded);
    m_expanded = expanded;
    // Only folding is announced; unfolding changes the widgets without a signal.
    if (!expanded)
        emit collapseChange();
}

void Collapsible::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

// A double click on the header toggles the fold through the button, so collapseChanged() does the
// work. Elsewhere, or with the button disabled, the event is passed on to the parent.
void Collapsible::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ui.frame->testAttribute(Qt::WA_UnderMouse) && ui.collapseBtn->isEnabled()) {
        event->accept();
        ui.collapseBtn->setChecked(ui.widgetFrame->isHidden());
        return;
    }
    event->ignore();
}
