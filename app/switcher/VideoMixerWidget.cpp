/*
 * Builds the switcher tab and ties its buttons, lists and panels to the Variants of the
 * ModelManager. The constructor creates the widgets; initModelBinding() afterwards connects the
 * strips' signals to their Variants and the Variants' changes back to the strips, so a click and a
 * change made elsewhere end in the same state. Transition thumbnails come in a step of their own:
 * itemCount() tells how many are due, loadItems() loads them once. isEnabled() and setEnabled()
 * translate command, layout and bus numbers into the container that is greyed out.
 */
#include "app/switcher/VideoMixerWidget.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_VideoMixerWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("VideoMixerWidget"));
    panel->resize(439, 398);
    verticalLayout_2 = new QVBoxLayout(panel);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    Switcher = new TabWidget(panel);
    Switcher->setObjectName(QStringLiteral("Switcher"));
    Switcher1 = new QWidget();
    Switcher1->setObjectName(QStringLiteral("Switcher1"));
    // The keyer strips scroll when the window's upper pane is lower than they are; the
    // background strip (TAKE, AUTO, the T-bar) stays below them in sight at any height.
    auto* pageLayout = new QVBoxLayout(Switcher1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(Switcher1);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(scrollArea, 1);
    QWidget* strips = new QWidget();
    strips->setObjectName(QStringLiteral("strips"));
    verticalLayout = new QVBoxLayout(strips);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    dskContainer = new QWidget(strips);
    dskContainer->setObjectName(QStringLiteral("dskContainer"));
    verticalLayout->addWidget(dskContainer);
    verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollArea->setWidget(strips);
    mixerContainer = new QWidget(Switcher1);
    mixerContainer->setObjectName(QStringLiteral("mixerContainer"));
    pageLayout->addWidget(mixerContainer);
    Switcher->addTab(Switcher1, QString());
    verticalLayout_2->addWidget(Switcher);
    // Must follow addTab(): retranslateUi() finds the tab by indexOf(Switcher1), which is -1 until
    // the page has been added.
    retranslateUi(panel);
    Switcher->setCurrentIndex(0);
}

void Ui_VideoMixerWidget::retranslateUi(QWidget*)
{
    Switcher->setTabText(Switcher->indexOf(Switcher1), tr("Switcher"));
}

VideoMixerWidget::VideoMixerWidget(QWidget* parent) : QWidget(parent), ui(new Ui_VideoMixerWidget)
{
    ui->setupUi(this);
    // The strips exist from the start (the hotkeys press their buttons); their control values
    // are bound by initModelBinding().
    auto* keyers = new QVBoxLayout(ui->dskContainer);
    keyers->setObjectName(QStringLiteral("verticalLayout"));
    keyers->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < KeyerStrips; ++i) {
        auto* dsk = new DskWidget(this);
        dsk->ui.dskPreview->setText(ModelManager::DisplayLayoutNameTr(LayoutType::Dsk, i, true, true));
        // Layers count from 1 here because 0 is the background bus: strip 0 drives layer 1, strip
        // 3 layer 4.
        dsk->ui.dskTransitionList->setTransitionLayer(i + 1);
        keyers->addWidget(dsk);
        m_dskWidgets.append(dsk);
    }
    // At least the first keyer strip whole above the background strip.
    ui->scrollArea->setMinimumHeight(m_dskWidgets.first()->sizeHint().height() + 2 * ui->scrollArea->frameWidth());
    auto* mixer = new QVBoxLayout(ui->mixerContainer);
    mixer->setObjectName(QStringLiteral("verticalLayout2"));
    mixer->setContentsMargins(0, 0, 0, 0);
    m_switcherMixer = new SwitcherMixerWidget(this);
    m_switcherMixer->setObjectName(QStringLiteral("switcherMixerWidget"));
    mixer->addWidget(m_switcherMixer);
}

VideoMixerWidget::~VideoMixerWidget()
{
    delete ui;
}

void VideoMixerWidget::initModelBinding()
{
    ModelManager* model = ModelManager::instance();
    // Without a ModelManager nothing is marked as bound, so a later call can still do the work;
    // once bound, a further call would double the connections and is turned away.
    if (m_bound || !model)
        return;
    m_bound = true;

    // The media lists before any binding: their first item becoming current reaches no value.
    MediaManager* inputs = MediaManager::instance();
    for (DskWidget* dsk : m_dskWidgets) {
        ComboBox* list = dsk->ui.dskMediaList;
        // Runs on across the four types, so no number repeats within a list: with 2 entries of Cam
        // and 3 of Clip, the Clip entries get 2, 3 and 4.
        int position = 0;
        for (int type : {LayoutType::Cam, LayoutType::Clip, LayoutType::Still, LayoutType::Me}) {
            // The slot count is used when there is no MediaManager; otherwise the items are
            // counted from index 0 up to the first index that has none.
            int count = SlotCount::of(type);
            if (inputs) {
                count = 0;
                while (inputs->itemOfType(type, count))
                    ++count;
            }
            for (int index = 0; index < count; ++index)
                list->addItem(ModelManager::DisplayLayoutNameTr(type, index, true, true), position++);
        }
    }
    m_switcherMixer->initModelBinding();

    using namespace CommandType;
    auto toggle = [](QPushButton* b, Variant* value) {
        connect(b, &QPushButton::toggled, value, qOverload<bool>(&Variant::setValue));
    };
    // Widget to Variant first; the loop below adds the way back. A strip that lacks one of its six
    // Variants is skipped by the same test in both loops, so it is not left bound in one
    // direction.
    for (int i = 0; i < m_dskWidgets.size(); ++i) {
        DskWidget* dsk = m_dskWidgets[i];
        auto v = [model, i](int command) { return model->variant(command, LayoutType::Dsk, i); };
        if (!v(DskSelectPreview) || !v(DskSelectMedia) || !v(DskSelectTransition) || !v(DskDuration) || !v(DskTake) ||
            !v(DskAuto))
            continue;
        toggle(dsk->ui.dskPreview, v(DskSelectPreview));
        connect(dsk, &DskWidget::currentIndexChanged, v(DskSelectMedia), qOverload<QString>(&Variant::setValue));
        connect(dsk->ui.dskTransitionList, &TransitionWidget::valueChanged, v(DskSelectTransition),
                qOverload<int>(&Variant::setValue));
        connect(dsk->ui.dskTransitionList, &TransitionWidget::durationChanged, v(DskDuration),
                qOverload<int>(&Variant::setValue));
        toggle(dsk->ui.dskTake, v(DskTake));
        toggle(dsk->ui.dskAuto, v(DskAuto));
    }
    for (int i = 0; i < m_dskWidgets.size(); ++i) {
        DskWidget* dsk = m_dskWidgets[i];
        auto v = [model, i](int command) { return model->variant(command, LayoutType::Dsk, i); };
        if (!v(DskSelectPreview) || !v(DskSelectMedia) || !v(DskSelectTransition) || !v(DskDuration) || !v(DskTake) ||
            !v(DskAuto))
            continue;
        // The circle ends at the button: when a click has set the Variant to true and the Variant
        // reports true, setChecked(true) meets a button already checked, and Qt emits toggled()
        // only on a change.
        connect(v(DskSelectPreview), qOverload<bool>(&Variant::valueChanged), dsk->ui.dskPreview,
                &QPushButton::setChecked);
        connect(v(DskSelectMedia), qOverload<QString>(&Variant::valueChanged), dsk, &DskWidget::setCurrentText);
        connect(v(DskSelectTransition), qOverload<int>(&Variant::valueChanged), dsk->ui.dskTransitionList,
                &TransitionWidget::currentRowChange);
        connect(v(DskDuration), qOverload<int>(&Variant::valueChanged), dsk->ui.dskTransitionList,
                &TransitionWidget::durationChange);
        connect(v(DskTake), qOverload<bool>(&Variant::valueChanged), dsk->ui.dskTake, &QPushButton::setChecked);
        connect(v(DskAuto), qOverload<bool>(&Variant::valueChanged), dsk->ui.dskAuto, &QPushButton::setChecked);
    }
}

// Sets the layers again before asking, because a panel's item count depends on its layer. With two
// thumbnails per keyer panel the four strips add up to 8, and the mixer's own count comes on top.
int VideoMixerWidget::itemCount()
{
    if (m_loaded)
        return 0;
    int count = 0;
    for (int i = 0; i < m_dskWidgets.size(); ++i) {
        TransitionWidget* panel = m_dskWidgets[i]->ui.dskTransitionList;
        panel->setTransitionLayer(i + 1);
        count += panel->itemCount();
    }
    return count + m_switcherMixer->itemCount();
}

// Ask itemCount() before this call, since it returns 0 once the load is done. m_loaded is set
// after the last panel has loaded.
void VideoMixerWidget::loadItems()
{
    if (m_loaded)
        return;
    for (DskWidget* dsk : m_dskWidgets)
        dsk->ui.dskTransitionList->loadItems();
    m_switcherMixer->loadItems();
    m_loaded = true;
}

// Calls resetItems(), which rebuilds the transitions for the current project format, instead of
// emptying the panels. m_loaded keeps its value, so this does not make loadItems() run again.
void VideoMixerWidget::clearItems()
{
    for (DskWidget* dsk : m_dskWidgets)
        dsk->ui.dskTransitionList->resetItems();
    m_switcherMixer->resetItems();
}

// Clamps index to the list the constructor filled: -1 gives strip 0 and 7 gives strip 3.
DskWidget* VideoMixerWidget::strip(int index) const
{
    return m_dskWidgets.value(qBound(0, index, int(m_dskWidgets.size()) - 1));
}

// For the DSK commands the layout picks the part: Switcher ignores index, Dsk asks the keyer strip
// itself. QWidget::isEnabled() is also false while a parent is disabled, so disabling the whole
// panel turns the answer to false for these parts too.
bool VideoMixerWidget::isEnabled(int commandType, int layoutType, int index) const
{
    switch (commandType) {
    case CommandType::SwitcherBkgd:
    case CommandType::SwitcherFtb:
    case CommandType::SwitcherTake:
    case CommandType::SwitcherAuto:
        return m_switcherMixer->switcherContainer()->isEnabled();
    case CommandType::DskSelectPreview:
    case CommandType::DskTake:
    case CommandType::DskAuto:
        if (layoutType == LayoutType::Switcher)
            return m_switcherMixer->dskContainer()->isEnabled();
        if (layoutType == LayoutType::Dsk)
            return strip(index)->isEnabled();
        return false;
    default:
        return false;
    }
}

void VideoMixerWidget::setEnabled(int layoutType, int bus, bool enabled)
{
    // Buses count from 1 for the keyers, so bus 1 is strip 0; bus 9 is cut to 4 and gives strip 3.
    // Bus 0 and negative numbers mean the mixer's DSK container.
    if (layoutType == LayoutType::Switcher)
        m_switcherMixer->switcherContainer()->setEnabled(enabled);
    else if (layoutType == LayoutType::Dsk && bus <= 0)
        m_switcherMixer->dskContainer()->setEnabled(enabled);
    else if (layoutType == LayoutType::Dsk)
        strip(qMin(bus, KeyerStrips) - 1)->setEnabled(enabled);
}

// Overwrites the state of the same parts setEnabled() handles one by one: passing true also frees
// a strip that was disabled on its own.
void VideoMixerWidget::setEnabledAll(bool enabled)
{
    m_switcherMixer->switcherContainer()->setEnabled(enabled);
    m_switcherMixer->dskContainer()->setEnabled(enabled);
    for (DskWidget* dsk : m_dskWidgets)
        dsk->setEnabled(enabled);
}
