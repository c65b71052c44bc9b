#include "app/config/effects/Collapsible.h"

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

QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

QToolButton* headerButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    return b;
}

} // namespace

void Ui_Collapsible::setupUi(QWidget* editor)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(QStringLiteral("Collapsible"));
    editor->resize(487, 43);
    verticalLayout = new QVBoxLayout(editor);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    decoframe = new Frame(editor);
    decoframe->setObjectName(QStringLiteral("decoframe"));
    decoframe->setFrameShape(QFrame::NoFrame);
    decoframe->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(decoframe);
    Layout2 = new QGridLayout(decoframe);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    Layout2->setSpacing(0);
    Layout2->setContentsMargins(6, 2, 6, 0);
    frame = new QFrame(decoframe);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    Layout2->addWidget(frame, 0, 0);
    widgetFrame = new QFrame(decoframe);
    widgetFrame->setObjectName(QStringLiteral("widgetFrame"));
    widgetFrame->setFrameShape(QFrame::NoFrame);
    widgetFrame->setFrameShadow(QFrame::Plain);
    Layout2->addWidget(widgetFrame, 1, 0);
    horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(2, 2, 2, 2);
    collapseBtn = headerButton(frame, "collapseBtn");
    collapseBtn->setCheckable(true);
    horizontalLayout->addWidget(collapseBtn);
    enabledBtn = headerButton(frame, "enabledBtn");
    enabledBtn->setMaximumSize(22, 22);
    enabledBtn->setCheckable(true);
    enabledBtn->setChecked(true);
    horizontalLayout->addWidget(enabledBtn);
    spacer = new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(spacer);
    resetBtn = headerButton(frame, "resetBtn");
    resetBtn->setMaximumSize(22, 22);
    horizontalLayout->addWidget(resetBtn);
    QMetaObject::connectSlotsByName(editor);
}

Collapsible::Collapsible(EffectModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    ui.setupUi(this);
    ui.widgetFrame->hide();
    ui.collapseBtn->setChecked(false);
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

    WidgetSize widths;
    if (LibEffect* lib = library())
        widths = lib->adjustWidgetSize(font());

    for (const EffectValue& value : model->values()) {
        auto* container = new QWidget(ui.widgetFrame);
        switch (value.type) {
        case EffectValue::Number: {
            auto* row = new DoublValue;
            m_rowObjects.append(row);
            row->setupUi(container);
            row->spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->spinBox->setRange(int(value.minimum), int(value.maximum));
            row->spinBox->setValue(value.value);
            row->slider->setRange(int(value.minimum), int(value.maximum));
            row->slider->setValue(int(value.value));
            row->spinBox->setFixedWidth(widths.valueWidth);
            row->name->setFixedWidth(widths.labelWidth);
            row->name->setText(value.displayName + QLatin1Char(':'));
            row->name->setToolTip(value.displayComment);
            m_rows.insert(value.name, row);
            connect(row->spinBox, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &Collapsible::valueChanged);
            connect(row->slider, QOverload<double, bool>::of(&Slider::valueChanged), this, &Collapsible::valueChanged);
            break;
        }
        case EffectValue::Switch: {
            auto* row = new BoolValue;
            m_rowObjects.append(row);
            row->setupUi(container);
            row->checkBox->setCheckState(value.checked ? Qt::Checked : Qt::Unchecked);
            row->checkBox->setText(value.displayName);
            row->checkBox->setToolTip(value.displayComment);
            row->labelComment->setText(value.displayComment);
            row->widgetComment->hide();
            m_rows.insert(value.name, row);
            connect(row->checkBox, &QCheckBox::stateChanged, this, [this] { valueChanged(); });
            break;
        }
        case EffectValue::List: {
            auto* row = new ListValue;
            m_rowObjects.append(row);
            row->setupUi(container);
            row->list->setFocusPolicy(Qt::StrongFocus);
            row->list->setIconSize(QSize(30, 30));
            for (int i = 0; i < value.displayItems.size(); ++i)
                row->list->addItem(QIcon(), value.displayItems.at(i), value.items.value(i));
            if (!value.items.isEmpty())
                row->list->setCurrentIndex(value.items.indexOf(value.text));
            row->name->setText(value.displayName + QLatin1Char(':'));
            row->labelComment->setText(value.displayComment);
            row->widgetComment->hide();
            m_rows.insert(value.name, row);
            connect(row->list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { valueChanged(); });
            break;
        }
        case EffectValue::Colour: {
            m_colourRow = new QHBoxLayout;
            m_parameters->addLayout(m_colourRow);
            auto* label = new QLabel(value.displayName + QLatin1Char(':'), ui.widgetFrame);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_colourRow->addWidget(label);
            auto* button = new ColorButton(value.color, ui.widgetFrame);
            button->setFixedWidth(120);
            button->setToolTip(value.displayComment);
            m_colourRow->addWidget(button);
            m_rows.insert(value.name, button);
            connect(button, &ColorButton::colorChanged, this, &Collapsible::valueChanged);
            break;
        }
        case EffectValue::Button: {
            auto* button = new QPushButton(value.displayName, ui.widgetFrame);
            button->setObjectName(value.name);
            m_parameters->addWidget(button);
            m_rows.insert(value.name, button);
            connect(button, &QPushButton::clicked, this, &Collapsible::buttonClicked);
            break;
        }
        default:
            break;
        }
        m_parameters->addWidget(container);
    }
    m_parameters->addStretch(0);
    connect(ui.collapseBtn, &QToolButton::toggled, this, &Collapsible::collapseChanged);
    connect(ui.enabledBtn, &QToolButton::toggled, this, &Collapsible::visibleEffect);
    connect(ui.resetBtn, &QToolButton::clicked, this, &Collapsible::resetEffect);
}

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
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            delete inner;
        } else {
            delete item->widget();
            delete item;
        }
    }
}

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

void Collapsible::valueChanged(qreal, bool)
{
    EffectModel copy = *m_model;
    QList<EffectValue> values;
    QObject* from = sender();
    for (EffectValue value : copy.values()) {
        QWidget* row = m_rows.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            if (auto* r = qobject_cast<DoublValue*>(row))
                value.value = from == r->slider ? r->slider->value() : r->spinBox->value();
            break;
        case EffectValue::Switch:
            if (auto* r = qobject_cast<BoolValue*>(row))
                value.checked = r->checkBox->isChecked();
            break;
        case EffectValue::List:
            if (auto* r = qobject_cast<ListValue*>(row))
                value.text = r->list->currentData(Qt::UserRole).toString();
            break;
        case EffectValue::Colour:
            if (auto* r = qobject_cast<ColorButton*>(row))
                value.color = r->color();
            break;
        default:
            break;
        }
        values.append(value);
    }
    copy.setValues(values);
    // A value the operator changes is meant to be seen: an effect that is off goes on with it
    // (its eye opens), so the change shows at once.
    if (!copy.isEnabled()) {
        copy.setEnabled(true);
        const QSignalBlocker block(ui.enabledBtn);
        ui.enabledBtn->setChecked(true);
    }
    store(copy);
    emit effectChanged();
}

void Collapsible::resetEffect()
{
    LibEffect* lib = library();
    BaseEffect* effect = lib ? lib->findEffect(m_model->effectName()) : nullptr;
    if (!effect)
        return;
    EffectModel defaults = effect->effectModel().value<EffectModel>();
    for (const EffectValue& value : defaults.values()) {
        QWidget* row = m_rows.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            if (auto* r = qobject_cast<DoublValue*>(row)) {
                const QSignalBlocker a(r->spinBox), b(r->slider);
                r->spinBox->setValue(value.value);
                r->slider->setValue(int(value.value));
            }
            break;
        case EffectValue::Switch:
            if (auto* r = qobject_cast<BoolValue*>(row)) {
                const QSignalBlocker a(r->checkBox);
                r->checkBox->setChecked(value.checked);
            }
            break;
        case EffectValue::List:
            if (auto* r = qobject_cast<ListValue*>(row)) {
                const QSignalBlocker a(r->list);
                r->list->setCurrentIndex(value.items.indexOf(value.text));
            }
            break;
        case EffectValue::Colour:
            if (auto* r = qobject_cast<ColorButton*>(row)) {
                const QSignalBlocker a(r);
                r->setColor(value.color);
            }
            break;
        default:
            break;
        }
    }
    const bool on = m_model->isEnabled();
    defaults.setEnabled(on);
    store(defaults);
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
    if (!expanded)
        emit collapseChange();
}

void Collapsible::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void Collapsible::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ui.frame->testAttribute(Qt::WA_UnderMouse) && ui.collapseBtn->isEnabled()) {
        event->accept();
        ui.collapseBtn->setChecked(ui.widgetFrame->isHidden());
        return;
    }
    event->ignore();
}
