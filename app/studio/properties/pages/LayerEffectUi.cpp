#include "app/studio/properties/pages/LayerEffectUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/Dial.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>

using namespace KStudio;

namespace {

enum FieldKind { FieldColour = 0, FieldOpacity = 1, FieldBlur = 2, FieldDistance = 3, FieldAngle = 4 };

bool internalMode()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library && library->internalMode();
}

// The processing thread draws the effect records changed here.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

QList<BaseEditor*> members(BaseEditor* object)
{
    QList<BaseEditor*> list;
    if (object && object->editorType() == EditorMultiSelection)
        static_cast<MultiSelEditor*>(object)->getSelection(list, true, false);
    return list;
}

// The record's fields of one kind, read and written by field.
double fieldOf(const LayerEffect& e, int kind, int field)
{
    switch (kind) {
    case LayerEffect::DropShadow:
    case LayerEffect::InnerShadow: {
        const LayerEffect::Shadow& s = kind == LayerEffect::DropShadow ? e.dropShadow : e.innerShadow;
        const double values[] = {double(s.color.rgba()), double(s.opacity), s.blur, s.distance, s.angle};
        return values[field];
    }
    case LayerEffect::OuterGlow:
    case LayerEffect::InnerGlow: {
        const LayerEffect::Glow& g = kind == LayerEffect::OuterGlow ? e.outerGlow : e.innerGlow;
        const double values[] = {double(g.color.rgba()), double(g.opacity), g.blur, 0, 0};
        return values[field];
    }
    case LayerEffect::Extrusion3D: {
        const LayerEffect::Extrusion& x = e.extrusion;
        const double values[] = {double(x.color.rgba()), double(x.opacity), 0, x.distance, x.angle};
        return values[field];
    }
    default:
        return 0;
    }
}

QColor colourOf(const LayerEffect& e, int kind)
{
    switch (kind) {
    case LayerEffect::DropShadow: return e.dropShadow.color;
    case LayerEffect::InnerShadow: return e.innerShadow.color;
    case LayerEffect::OuterGlow: return e.outerGlow.color;
    case LayerEffect::InnerGlow: return e.innerGlow.color;
    case LayerEffect::Extrusion3D: return e.extrusion.color;
    default: return QColor();
    }
}

void setField(LayerEffect& e, int kind, int field, double value, const QColor& colour)
{
    auto shadow = [&](LayerEffect::Shadow& s) {
        switch (field) {
        case FieldColour: s.color = colour; break;
        case FieldOpacity: s.opacity = int(value); break;
        case FieldBlur: s.blur = value; break;
        case FieldDistance: s.distance = value; break;
        case FieldAngle: s.angle = value; break;
        }
    };
    auto glow = [&](LayerEffect::Glow& g) {
        switch (field) {
        case FieldColour: g.color = colour; break;
        case FieldOpacity: g.opacity = int(value); break;
        case FieldBlur: g.blur = value; break;
        }
    };
    switch (kind) {
    case LayerEffect::DropShadow: shadow(e.dropShadow); break;
    case LayerEffect::InnerShadow: shadow(e.innerShadow); break;
    case LayerEffect::OuterGlow: glow(e.outerGlow); break;
    case LayerEffect::InnerGlow: glow(e.innerGlow); break;
    case LayerEffect::Extrusion3D:
        switch (field) {
        case FieldColour: e.extrusion.color = colour; break;
        case FieldOpacity: e.extrusion.opacity = int(value); break;
        case FieldDistance: e.extrusion.distance = value; break;
        case FieldAngle: e.extrusion.angle = value; break;
        }
        break;
    default: break;
    }
}

} // namespace

LayerEffectUi::LayerEffectUi(QWidget* parent) : PlainPage(parent)
{
    setObjectName(QStringLiteral("LayerEffectUi"));
    resize(354, 180);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 6, 0, 0);
    m_key = addKeyButton(this, QStringLiteral("layerEffectKey"), KeyframeLayerEffect);
    m_key->setMinimumSize(50, 20);
    grid->addWidget(m_key, 0, 0);
    auto* typeLabel = new QLabel(tr("Type:"), this);
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(typeLabel, 0, 1);
    m_type = new ComboBox(this);
    m_type->setObjectName(QStringLiteral("effectType"));
    grid->addWidget(m_type, 0, 2, 1, 2);
    m_reset = addResetButton(this, QStringLiteral("layerEffectReset"));
    m_reset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    m_reset->setAutoRaise(true);
    m_reset->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_reset, 0, 4);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("effectStack"));
    grid->addWidget(m_stack, 1, 0, 1, 5);
    auto* none = new QWidget(m_stack);
    none->setObjectName(QStringLiteral("none"));
    m_stack->addWidget(none);
    const QList<int> shadow{FieldColour, FieldOpacity, FieldBlur, FieldDistance, FieldAngle};
    buildKindPage(LayerEffect::DropShadow, "dropShadow", shadow);
    buildKindPage(LayerEffect::InnerShadow, "innerShadow", shadow);
    buildKindPage(LayerEffect::OuterGlow, "outerGlow", {FieldColour, FieldOpacity, FieldBlur});
    buildKindPage(LayerEffect::InnerGlow, "innerGlow", {FieldColour, FieldOpacity, FieldBlur});
    buildKindPage(LayerEffect::Extrusion3D, "extrude", {FieldColour, FieldOpacity, FieldDistance, FieldAngle});
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), m_stack, &QStackedWidget::setCurrentIndex);
    m_stack->setCurrentIndex(0);
}

void LayerEffectUi::buildKindPage(int kind, const char* prefix, const QList<int>& fields)
{
    static const char* pageNames[] = {"none", "dropshadow", "innershadow", "outerGlow", "innerGlow", "extrude"};
    static const char* titles[] = {"Color:", "Opacity:", "Blur:", "Distance:", "Angle:"};
    static const char* suffixes[] = {"Color", "Opacity", "Blur", "Distance", "Angle"};
    const bool glow = kind == LayerEffect::OuterGlow || kind == LayerEffect::InnerGlow;
    auto* page = new QWidget(m_stack);
    page->setObjectName(QLatin1String(pageNames[kind]));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    for (int field : fields) {
        auto* label = new QLabel(tr(titles[field]), page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, line, 0);
        Row row;
        row.kind = kind;
        row.field = field;
        const QString name = QLatin1String(prefix) + QLatin1String(suffixes[field]);
        if (field == FieldColour) {
            row.colour = new ColorButton(glow ? QColor(206, 43, 140) : QColor(Qt::black), page);
            row.colour->setObjectName(name);
            grid->addWidget(row.colour, line, 1);
        } else {
            int boxMin = 0, boxMax = 100, sliderMin = 0, sliderMax = 100, start = 100;
            switch (field) {
            case FieldOpacity: start = glow || kind == LayerEffect::Extrusion3D ? 100 : 75; break;
            case FieldBlur:
                boxMin = glow ? 0 : 1, boxMax = 99, sliderMin = 1, sliderMax = 99, start = glow ? 50 : 6;
                row.minimum = 1;
                break;
            case FieldDistance: boxMax = 999, start = 10; break;
            case FieldAngle: boxMin = sliderMin = -180, boxMax = sliderMax = 180, start = 135; break;
            }
            if (field != FieldBlur)
                row.minimum = boxMin;
            row.box = new SpinBox(page);
            row.box->setObjectName(name);
            row.box->setRange(boxMin, boxMax);
            row.box->setValue(start);
            row.box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.box->setKeyboardTracking(false);
            if (field == FieldAngle) {
                row.box->setSuffix(QStringLiteral("\u02DA"));
                auto* dial = new Dial(page);
                dial->setObjectName(name + QStringLiteral("Dial"));
                dial->setWrapping(true);
                dial->setNotchesVisible(false);
                dial->setFocusPolicy(Qt::NoFocus);
                dial->setFixedHeight(40);
                dial->setMinimumWidth(40);
                row.slider = dial;
            } else {
                auto* slider = new Slider(Qt::Horizontal, page);
                slider->setObjectName(name + QStringLiteral("Slider"));
                if (field == FieldBlur)
                    slider->setPageStep(1);
                row.slider = slider;
                row.sliderReports = true;
            }
            row.slider->setRange(sliderMin, sliderMax);
            row.slider->setValue(start);
            // The pair mirrors each other's position; an offset of the relative state ("--") is no
            // position, and the slider's narrower range would cut it.
            SpinBox* box = row.box;
            QAbstractSlider* slider = row.slider;
            connect(slider, &QAbstractSlider::valueChanged, box, [box](int value) {
                if (!box->relative())
                    box->QSpinBox::setValue(value);
            });
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, [box, slider](int value) {
                if (!box->relative())
                    slider->setValue(value);
            });
            grid->addWidget(row.slider, line, 1);
            grid->addWidget(row.box, line, 2);
        }
        m_rows << row;
        ++line;
    }
    m_stack->addWidget(page);
}

void LayerEffectUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
    const char* kinds[] = {"None", "Drop Shadow", "Inner Shadow", "Outer Glow", "Inner Glow", "Extrude"};
    for (int kind = 0; kind < 6; ++kind)
        m_type->addItem(tr(kinds[kind]), kind);
    connect(m_reset, &QToolButton::clicked, this, &LayerEffectUi::reset);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { layerEffectChanged(); });
    for (const Row& row : qAsConst(m_rows)) {
        if (row.colour)
            connect(row.colour, &ColorButton::colorChanged, this, &LayerEffectUi::layerEffectChanged);
        if (row.box)
            connect(row.box, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
                    &LayerEffectUi::layerEffectChanged);
        if (row.sliderReports)
            connect(static_cast<Slider*>(row.slider), QOverload<double, bool>::of(&Slider::valueChanged), this,
                    &LayerEffectUi::layerEffectChanged);
    }
}

void LayerEffectUi::blockSignal(bool block)
{
    m_type->blockSignals(block);
    for (const Row& row : qAsConst(m_rows))
        for (QObject* control : std::initializer_list<QObject*>{row.colour, row.box, row.slider})
            if (control)
                control->blockSignals(block);
}

QVector<bool> LayerEffectUi::sameCheck(BaseEditor* object) const
{
    const int count = 1 + m_rows.size();
    if (!object || object->editorType() != EditorMultiSelection)
        return QVector<bool>(count, true);
    QVector<QSet<double>> values(count);
    for (BaseEditor* member : members(object)) {
        if (internalMode() && member->editorType() == EditorGroup)
            continue;
        auto* node = dynamic_cast<NodeEditor*>(member);
        if (!node)
            continue;
        const LayerEffect e = node->layerEffect();
        values[0].insert(e.type);
        for (int i = 0; i < m_rows.size(); ++i)
            values[i + 1].insert(fieldOf(e, m_rows[i].kind, m_rows[i].field));
    }
    QVector<bool> same(count);
    for (int i = 0; i < count; ++i)
        same[i] = values[i].size() == 1;
    return same;
}

void LayerEffectUi::showKindButtons(int kind)
{
    if (kind == LayerEffect::None) {
        m_key->hide();
        m_reset->setEnabled(false);
    } else {
        if (!internalMode())
            m_key->show();
        m_reset->setEnabled(true);
    }
}

void LayerEffectUi::updateLayerEffect(BaseEditor* object)
{
    load(object);
    if (!object)
        return;
    blockSignal(true);
    if (object->editorType() == EditorMultiSelection) {
        const QList<BaseEditor*> list = members(object);
        if (!list.isEmpty()) {
            BaseEditor* shown = list.first();
            if (internalMode() && shown->editorType() == EditorGroup)
                for (BaseEditor* member : list)
                    if (member->editorType() != EditorGroup) {
                        shown = member;
                        break;
                    }
            if (auto* node = dynamic_cast<NodeEditor*>(shown)) {
                const LayerEffect e = node->layerEffect();
                const QVector<bool> same = sameCheck(object);
                const int index = same[0] ? e.type : 0;
                m_type->setCurrentIndex(index);
                m_stack->setCurrentIndex(index);
                for (int i = 0; i < m_rows.size(); ++i) {
                    const Row& row = m_rows[i];
                    if (row.kind != e.type)
                        continue;
                    if (row.colour) {
                        row.colour->setColor(same[i + 1] ? colourOf(e, row.kind) : QColor(Qt::transparent));
                        continue;
                    }
                    row.box->setMinimum(same[i + 1] ? row.minimum : -row.box->maximum());
                    if (same[i + 1])
                        row.box->setValue(fieldOf(e, row.kind, row.field), false);
                    else
                        row.box->setValue(0, true);
                }
            }
        }
    } else if (auto* node = dynamic_cast<NodeEditor*>(object)) {
        const LayerEffect e = node->layerEffect();
        m_type->setCurrentIndex(m_type->findData(e.type));
        if (e.type >= 0 && e.type < m_stack->count())
            m_stack->setCurrentIndex(e.type);
        for (const Row& row : qAsConst(m_rows)) {
            if (row.kind != e.type)
                continue;
            if (row.colour) {
                row.colour->setColor(colourOf(e, row.kind));
                continue;
            }
            const double value = fieldOf(e, row.kind, row.field);
            row.box->setMinimum(row.minimum);
            row.box->setValue(value, false);
            row.slider->setValue(int(value));
        }
        showKindButtons(e.type);
    }
    blockSignal(false);
}

void LayerEffectUi::layerEffectChanged(qreal, bool firstValue)
{
    QObject* source = sender();
    const int kind = m_type->currentIndex() < 0 ? 0 : m_type->currentData().toInt();
    m_stack->setCurrentIndex(kind);
    if (m_view && !m_view->lastObjects().isEmpty()) {
        QMutexLocker lock(canvasMutex());
        const QList<BaseEditor*> objects = m_view->lastObjects();
        m_view->setBlocakSignal(true);
        UndoManager* undo = UndoManager::instance();
        const bool collect = firstValue && undo;
        if (collect)
            undo->beginCollection(m_view->lastObject()->name() + QStringLiteral("'s ") + QStringLiteral("effect") +
                                  QStringLiteral(" change"));
        const Row* sent = nullptr;
        for (const Row& row : qAsConst(m_rows))
            if (row.kind == kind && (source == row.colour || source == row.box || source == row.slider))
                sent = &row;
        for (BaseEditor* object : objects) {
            auto* node = dynamic_cast<NodeEditor*>(object);
            if (!node || !(int(object->animationTypes()) & AnimationLayerEffect))
                continue;
            LayerEffect e = node->layerEffect();
            const int before = e.type;
            if (sent && sent->colour) {
                setField(e, kind, sent->field, 0, sent->colour->color());
            } else if (sent && source == sent->slider) {
                setField(e, kind, sent->field, sent->slider->value(), QColor());
            } else if (sent) {
                double value = sent->box->value();
                if (sent->box->relative())
                    value = qBound(sent->minimum, int(fieldOf(e, kind, sent->field)) + sent->box->value(),
                                   sent->box->maximum());
                setField(e, kind, sent->field, value, QColor());
            }
            e.type = kind;
            showKindButtons(kind);
            const bool kindChanged = before != kind;
            if (kindChanged)
                for (BaseLayer* key : object->keyframes(KeyframeLayerEffect, false))
                    object->removeKeyframe(static_cast<BaseEditor*>(key));
            node->setLayerEffect(e);
            node->update();
            node->addKeyframe(KeyframeLayerEffect, false);
            if (kindChanged && source == m_type)
                updateLayerEffect(node);
        }
        if (objects.size() > 1)
            updateLayerEffect(m_view->lastObject());
        if (collect)
            undo->endCollection(true, false);
        m_view->setBlocakSignal(false);
    }
    if (source == m_type)
        QGuiApplication::restoreOverrideCursor();
}

void LayerEffectUi::reset()
{
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    QMutexLocker lock(canvasMutex());
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Reset Object"));
    for (BaseEditor* object : m_view->lastObjects())
        if (auto* node = dynamic_cast<NodeEditor*>(object))
            node->reset(AnimationLayerEffect);
    if (undo)
        undo->endCollection(true, false);
    if (m_view->lastObjects().size() > 1)
        updateLayerEffect(m_view->lastObject());
}
