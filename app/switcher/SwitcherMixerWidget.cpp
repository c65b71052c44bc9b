/*
 * Builds the background strip and ties its controls to the switcher's control values. The
 * constructor first creates the widgets and their texts, then connects them, so the states set
 * during the build send nothing to the model. After that a user action goes from the widget to its
 * Variant, and a change of the Variant comes back to the widget. Calls about list items are passed
 * on to the transition widget.
 */
#include "app/switcher/SwitcherMixerWidget.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/TransitionWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Without keyboard focus a button cannot be set off by a stray space key. Auto-repeat goes only to
// plain buttons: a held one sends clicked repeatedly, whereas a held checkable one would flip its
// state each time.
QPushButton* button(QWidget* parent, const char* name, bool checkable)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setCheckable(checkable);
    b->setAutoRepeat(!checkable);
    return b;
}

// The Ignored horizontal policy keeps a long heading from widening its part of the strip; the
// controls below it decide the width.
QLabel* busLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}
} // namespace

void Ui_SwitcherMixerWidget::setupUi(QWidget* strip)
{
    if (strip->objectName().isEmpty())
        strip->setObjectName(QStringLiteral("SwitcherMixerWidget"));
    strip->resize(314, 153);
    strip->setMaximumHeight(237);
    // The strip takes the panel's free height up to its maximum, the T-bar most of it, and never
    // less than its form's height (the panel scrolls instead).
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    strip->setMinimumHeight(171);
    horizontalLayout = new QHBoxLayout(strip);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    dskContainer = new QFrame(strip);
    dskContainer->setObjectName(QStringLiteral("dskContainer"));
    gridLayout_10 = new QGridLayout(dskContainer);
    gridLayout_10->setObjectName(QStringLiteral("gridLayout_10"));
    gridLayout_10->setContentsMargins(0, 0, 0, 0);
    bkgdBusLabel = busLabel(dskContainer, "bkgdBusLabel");
    gridLayout_10->addWidget(bkgdBusLabel, 0, 0, 1, 2);
    bkgdTransitionWidget = new TransitionWidget(dskContainer);
    bkgdTransitionWidget->setObjectName(QStringLiteral("bkgdTransitionWidget"));
    bkgdTransitionWidget->setFixedWidth(170);
    gridLayout_10->addWidget(bkgdTransitionWidget, 1, 0, 1, 2);
    bkgd_take_btn = button(dskContainer, "bkgd_take_btn", false);
    gridLayout_10->addWidget(bkgd_take_btn, 2, 0);
    bkgd_auto_btn = button(dskContainer, "bkgd_auto_btn", true);
    gridLayout_10->addWidget(bkgd_auto_btn, 2, 1);
    horizontalLayout->addWidget(dskContainer);

    switcherContainer = new QWidget(strip);
    switcherContainer->setObjectName(QStringLiteral("switcherContainer"));
    gridLayout_2 = new QGridLayout(switcherContainer);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(6);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    takeBusLabel = busLabel(switcherContainer, "takeBusLabel");
    gridLayout_2->addWidget(takeBusLabel, 0, 0, 1, 2);
    switcher_bkgd_btn = button(switcherContainer, "switcher_bkgd_btn", true);
    // Checked before initModelBinding runs, so this toggled signal reaches no control value.
    switcher_bkgd_btn->setChecked(true);
    gridLayout_2->addWidget(switcher_bkgd_btn, 1, 0);
    switcher_ftb_btn = button(switcherContainer, "switcher_ftb_btn", true);
    gridLayout_2->addWidget(switcher_ftb_btn, 1, 1);
    widget_2 = new QWidget(switcherContainer);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    horizontalLayout_3 = new QHBoxLayout(widget_2);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    switcherSlider = new SwitcherSlider(widget_2);
    switcherSlider->setObjectName(QStringLiteral("switcherSlider"));
    switcherSlider->setOrientation(Qt::Vertical);
    // SwitcherSlider notes the ends by comparing with 0 and 100, so the range must keep exactly
    // these limits.
    switcherSlider->setRange(0, 100);
    switcherSlider->setFocusPolicy(Qt::NoFocus);
    horizontalLayout_3->addWidget(switcherSlider);
    gridLayout_2->addWidget(widget_2, 2, 0, 1, 2);
    switcher_take_btn = button(switcherContainer, "switcher_take_btn", false);
    gridLayout_2->addWidget(switcher_take_btn, 3, 0);
    switcher_auto_btn = button(switcherContainer, "switcher_auto_btn", true);
    gridLayout_2->addWidget(switcher_auto_btn, 3, 1);
    horizontalLayout->addWidget(switcherContainer);
    retranslateUi(strip);
}

// Needs the widgets to exist, so setupUi calls it last.
void Ui_SwitcherMixerWidget::retranslateUi(QWidget*)
{
    bkgdBusLabel->setText(tr("BKGD ALONE"));
    takeBusLabel->setText(tr("BKGD + SELECTED DSK"));
    bkgd_take_btn->setText(tr("TAKE"));
    bkgd_auto_btn->setText(tr("AUTO"));
    switcher_bkgd_btn->setText(tr("BKGD"));
    switcher_ftb_btn->setText(tr("FTB"));
    switcher_take_btn->setText(tr("TAKE"));
    switcher_auto_btn->setText(tr("AUTO"));
}

SwitcherMixerWidget::SwitcherMixerWidget(QWidget* parent) : QWidget(parent), ui(new Ui_SwitcherMixerWidget)
{
    ui->setupUi(this);
    initModelBinding();
}

// Frees only the struct of pointers. The widgets in it are children of this widget and are deleted
// by the QWidget base afterwards.
SwitcherMixerWidget::~SwitcherMixerWidget()
{
    delete ui;
}

// Connects each control with its Variant in both directions. Without a model it returns before
// m_bound is set, so a later call can still bind. Once bound it returns early, since a second set
// of connections would deliver each change twice. A command for which the model returns null
// leaves its control unconnected.
void SwitcherMixerWidget::initModelBinding()
{
    ModelManager* model = ModelManager::instance();
    if (m_bound || !model)
        return;
    m_bound = true;
    using namespace CommandType;
    auto v = [model](int command) { return model->variant(command, LayoutType::Switcher, 0); };
    // A click sets the value, whose valueChanged calls setChecked; that emits nothing when the
    // state is already the same, so the round trip ends there.
    auto toggle = [](QPushButton* b, Variant* value) {
        if (!value)
            return;
        connect(b, &QPushButton::toggled, value, qOverload<bool>(&Variant::setValue));
        connect(value, qOverload<bool>(&Variant::valueChanged), b, &QPushButton::setChecked);
    };
    // animateClick shows the press and then emits the button's own clicked, so a trigger from the
    // model also runs the first connection. The button is the lambda's context object, so the
    // connection ends with it.
    auto trigger = [](QPushButton* b, Variant* value) {
        if (!value)
            return;
        connect(b, &QPushButton::clicked, value, &Variant::click);
        connect(value, &Variant::clicked, b, [b] { b->animateClick(); });
    };
    TransitionWidget* transition = ui->bkgdTransitionWidget;
    if (Variant* select = v(DskSelectTransition)) {
        connect(transition, &TransitionWidget::valueChanged, select, qOverload<int>(&Variant::setValue));
        connect(select, qOverload<int>(&Variant::valueChanged), transition, &TransitionWidget::currentRowChange);
    }
    if (Variant* duration = v(DskDuration)) {
        connect(transition, &TransitionWidget::durationChanged, duration, qOverload<int>(&Variant::setValue));
        connect(duration, qOverload<int>(&Variant::valueChanged), transition, &TransitionWidget::durationChange);
    }
    trigger(ui->bkgd_take_btn, v(DskTake));
    toggle(ui->bkgd_auto_btn, v(DskAuto));
    toggle(ui->switcher_bkgd_btn, v(SwitcherBkgd));
    toggle(ui->switcher_ftb_btn, v(SwitcherFtb));
    trigger(ui->switcher_take_btn, v(SwitcherTake));
    toggle(ui->switcher_auto_btn, v(SwitcherAuto));
    // The qualified name picks the command, as SwitcherSlider is also the widget class.
    // valueChanged2 is connected because it carries the force flag along with the value. On the
    // way back QSlider::setValue ignores an equal value, which ends the echo.
    if (Variant* slider = v(CommandType::SwitcherSlider)) {
        connect(ui->switcherSlider, &SwitcherSlider::valueChanged2, slider, qOverload<int, bool>(&Variant::setValue));
        connect(slider, qOverload<int>(&Variant::valueChanged), ui->switcherSlider, &QSlider::setValue);
    }
}

// Not a plain getter: it sets the transition layer to 0 before it counts. loadItems passes no
// layer itself.
int SwitcherMixerWidget::itemCount()
{
    ui->bkgdTransitionWidget->setTransitionLayer(0);
    return ui->bkgdTransitionWidget->itemCount();
}

void SwitcherMixerWidget::loadItems()
{
    ui->bkgdTransitionWidget->loadItems();
}

void SwitcherMixerWidget::clearItems()
{
    ui->bkgdTransitionWidget->clearItems();
}

void SwitcherMixerWidget::resetItems()
{
    ui->bkgdTransitionWidget->resetItems();
}
