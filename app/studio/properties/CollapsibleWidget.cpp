#include "app/studio/properties/CollapsibleWidget.h"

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

LibEffect* effects()
{
    ISystemManager* host = library() ? library()->systemManager() : nullptr;
    if (LibEffect* own = host ? host->libEffect() : nullptr)
        return own;
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->libEffect() : nullptr;
}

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

QToolButton* headerButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    return b;
}

const int kEffectChannel = KStudio::EditorFirstChannel;

} // namespace

void Ui_CollapsibleWidget::setupUi(QWidget* editor)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(QStringLiteral("CollapsibleWidget"));
    editor->resize(487, 215);
    verticalLayout = new QVBoxLayout(editor);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    decoframe = new QFrame(editor);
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
    horizontalSpacer = new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    resetBtn = headerButton(frame, "resetBtn");
    resetBtn->setMaximumSize(22, 22);
    horizontalLayout->addWidget(resetBtn);
    deleteBtn = headerButton(frame, "deleteBtn");
    deleteBtn->setMaximumSize(22, 22);
    horizontalLayout->addWidget(deleteBtn);
    widgetFrame = new QFrame(decoframe);
    widgetFrame->setObjectName(QStringLiteral("widgetFrame"));
    widgetFrame->setFrameShape(QFrame::NoFrame);
    widgetFrame->setFrameShadow(QFrame::Plain);
    Layout2->addWidget(widgetFrame, 1, 0);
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
            m_model.setValues(defaults.values());
        }
    }
    const bool generator = m_model.categoryName() == QLatin1String("Generator");
    if (generator)
        ui.deleteBtn->hide();

    const QString alias = m_effect ? m_effect->aliasName() : QString();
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

    const auto changedNoArgs = [this] { valueChanged(); };
    for (const EffectValue& value : m_model.values()) {
        auto* container = new QWidget(ui.widgetFrame);
        switch (value.type) {
        case EffectValue::Number: {
            auto* row = new DoublValue;
            m_rowObjects.append(row);
            row->setupUi(container);
            row->spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->spinBox->setMinimum(int(value.minimum));
            row->spinBox->setMaximum(int(value.maximum));
            row->spinBox->setValue(value.value);
            row->slider->setMinimum(int(value.minimum));
            row->slider->setMaximum(int(value.maximum));
            row->slider->setValue(int(value.value));
            row->spinBox->setFixedWidth(widths.valueWidth);
            row->name->setFixedWidth(widths.labelWidth);
            row->name->setText(value.displayName + QLatin1Char(':'));
            row->name->setToolTip(value.displayComment);
            m_rows.insert(value.name, row);
            connect(row->spinBox, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
                    QOverload<double, bool>::of(&CollapsibleWidget::valueChanged));
            connect(row->slider, QOverload<double, bool>::of(&Slider::valueChanged), this,
                    QOverload<double, bool>::of(&CollapsibleWidget::valueChanged));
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
            connect(row->checkBox, &QCheckBox::stateChanged, this, changedNoArgs);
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
            if (!value.displayItems.isEmpty())
                row->list->setCurrentIndex(value.items.indexOf(value.text));
            row->name->setText(value.displayName + QLatin1Char(':'));
            row->list->setToolTip(value.displayComment);
            row->labelComment->setText(value.displayComment);
            row->widgetComment->hide();
            m_rows.insert(value.name, row);
            connect(row->list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changedNoArgs);
            break;
        }
        case EffectValue::Colour: {
            m_colourRow = new QHBoxLayout;
            auto* label = new QLabel(value.displayName + QLatin1Char(':'), ui.widgetFrame);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_colourRow->addWidget(label);
            auto* button = new ColorButton(value.color, ui.widgetFrame);
            button->setFixedWidth(120);
            button->setToolTip(value.displayComment);
            button->setLivePreview(false);
            m_colourRow->addWidget(button);
            m_parameters->addLayout(m_colourRow);
            m_rows.insert(value.name, button);
            connect(button, &ColorButton::colorChanged, this,
                    QOverload<double, bool>::of(&CollapsibleWidget::valueChanged));
            break;
        }
        case EffectValue::Button: {
            auto* button = new QPushButton(value.displayName, ui.widgetFrame);
            button->setObjectName(value.name);
            m_parameters->addWidget(button);
            m_rows.insert(value.name, button);
            connect(button, &QPushButton::clicked, this, &CollapsibleWidget::buttonClicked);
            break;
        }
        default:
            break;
        }
        m_parameters->addWidget(container);
    }
    m_parameters->addStretch(0);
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
    qDeleteAll(m_rowObjects);
}

void CollapsibleWidget::clearLayout(QLayout* layout)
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

void CollapsibleWidget::updateObject()
{
    if (!m_effect)
        return;
    {
        const QSignalBlocker block(ui.enabledBtn);
        ui.enabledBtn->setChecked(m_effect->isVisible());
    }
    for (const EffectValue& value : m_effect->effect().values()) {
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
}

void CollapsibleWidget::valueChanged(double, bool firstValue)
{
    if (!m_effect)
        return;
    EffectModel copy = m_model;
    QList<EffectValue> values;
    QObject* from = sender();
    for (EffectValue value : m_model.values()) {
        QWidget* row = m_rows.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            if (auto* r = qobject_cast<DoublValue*>(row))
                value.value = from == r->slider ? double(int(r->slider->value())) : double(int(r->spinBox->value()));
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
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    QMutexLocker lock(canvasMutex());
    if (firstValue && undo)
        undo->beginCollection(m_effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" change"));
    m_effect->setEffect(copy);
    m_effect->addKeyframe(kEffectChannel, false);
    if (firstValue && undo)
        undo->endCollection(true, false);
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

void CollapsibleWidget::resetEffect()
{
    BaseEffect* found = libraryEffect(m_model.effectName());
    if (!found || !m_effect)
        return;
    const EffectModel defaults = found->effectModel().value<EffectModel>();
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
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    {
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
    QMutexLocker lock(canvasMutex());
    KStudio::BaseEditor* parent = effect->parentEditor();
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    if (!document)
        return;
    const QString caption = effect->aliasName() + QStringLiteral(" effect") + QStringLiteral(" delete");
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(caption);
    if (KStudio::MultiSelEditor* selection = document->getSelection())
        selection->remove(effect);
    // This editor leaves its page here (the effect stack hears of the removal and deletes it
    // once this slot has returned); only the values kept above are used from now on.
    document->destroyEditorObject(effect, true);
    if (undo)
        undo->endCollection(true, false);
    if (!parent)
        return;
    QList<KStudio::BaseLayer*> left = parent->effectEditors();
    if (!left.isEmpty() && !parent->isSelected())
        if (KStudio::MultiSelEditor* selection = document->getSelection())
            if (auto* last = dynamic_cast<KStudio::BaseEditor*>(left.last()))
                selection->setSelection(last);
}

void CollapsibleWidget::buttonClicked()
{
    BaseEffect* found = libraryEffect(m_model.effectName());
    if (found && sender())
        found->buttonClicked(sender()->objectName());
}

void CollapsibleWidget::collapseChanged(bool value)
{
    ui.widgetFrame->setVisible(value);
    m_unfolded = value;
    if (!value)
        emit collapseChange();
}

void CollapsibleWidget::visibleEffect(bool on)
{
    if (m_effect) {
        QMutexLocker lock(canvasMutex());
        m_effect->setVisible(on);
    }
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
                target = key->keyframe();
                break;
            }
    timeline->scrubTo(target, false);
}

void CollapsibleWidget::updateKeyframeStatus(KStudio::BaseEditor* editor)
{
    if (!editor || !m_effect) {
        m_keyframe->keyframeStatus(false, false, false);
        return;
    }
    KStudio::SceneEditor* scene = currentScene();
    const int current = scene ? scene->currentSceneFrame() : 0;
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
    if (m_model.categoryName() != QLatin1String("Generator"))
        ui.deleteBtn->show();
    if (m_unfolded)
        ui.widgetFrame->show();
}

void CollapsibleWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CollapsibleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ui.frame->geometry().contains(ui.frame->parentWidget()->mapFrom(this, event->pos()))
        && ui.collapseBtn->isEnabled()) {
        event->accept();
        ui.collapseBtn->setChecked(ui.widgetFrame->isHidden());
        return;
    }
    event->ignore();
}
