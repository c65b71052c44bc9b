/*
 * Keeps the page's controls, the canvas view's safe area and the user's settings in step. A change
 * in a control runs its slot, which copies the view's current SafeArea, alters its own fields,
 * hands the copy back and writes the settings. initialize connects the slots before it fills most
 * of the controls, so loading goes through the same slots as a user's edit. reset leaves the
 * chosen type as it is.
 */
#include "app/studio/propertypages/SafeAreaUi.h"

#include "app/studio/canvas/ViewManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

const QString kType = QStringLiteral("ks.safearea.type");
const QString kMagnet = QStringLiteral("ks.safearea.magnet");
const QString kWith43 = QStringLiteral("ks.safearea.with43");
const QString kTitleScale = QStringLiteral("ks.safearea.titlescale");
const QString kActionScale = QStringLiteral("ks.safearea.actionscale");
const QString kTitleColor = QStringLiteral("ks.safearea.titlecolor");
const QString kActionColor = QStringLiteral("ks.safearea.actioncolor");
constexpr int NoneWidth = 180;

// Without a view this gives a default SafeArea and apply() does nothing, but the slots still write
// the settings.
SafeArea current()
{
    ViewManager* view = ViewManager::instance();
    return view ? view->safeArea() : SafeArea();
}

void apply(const SafeArea& area)
{
    if (ViewManager* view = ViewManager::instance())
        view->setSafeArea(area);
}

void store(const QString& key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

SafeAreaUi::SafeAreaUi(QWidget* parent) : PropertyPage(parent)
{
    setupUi(this);
}

void SafeAreaUi::initialize(PropertyView* view)
{
    PropertyPage::initialize(view);
    // These values are read before the slots are connected, because filling the controls below
    // makes the slots write the same keys.
    QSettings settings;
    const int type = settings.value(kType, 0).toInt();
    const bool magnetOn = settings.value(kMagnet, 0).toBool();
    const bool with43On = settings.value(kWith43, 0).toBool();
    const QColor title = settings.value(kTitleColor, QColor(Qt::lightGray)).value<QColor>();
    const QColor action = settings.value(kActionColor, QColor(Qt::lightGray)).value<QColor>();

    // The index is used directly as the SafeArea type, so the entries must keep the order of its
    // values.
    safeAreaType->addItems({QStringLiteral("None"), QStringLiteral("SMPTE / EBU"), QStringLiteral("90% / 80%"),
                            QStringLiteral("Custom")});
    // addItems selects entry 0 in an empty box. Going back to -1 makes a stored type of 0 count as
    // a change, so safeAreaChange runs for None too and hides the guide controls.
    safeAreaType->setCurrentIndex(-1);
    connect(safeAreaType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SafeAreaUi::safeAreaChange);
    connect(magnet, &QAbstractButton::toggled, this, &SafeAreaUi::magnetChange);
    connect(with43, &QAbstractButton::toggled, this, &SafeAreaUi::with43Change);
    connect(safeAreaReset, &QToolButton::clicked, this, &SafeAreaUi::reset);
    connect(titleColor, &ColorButton::colorChanged, this, &SafeAreaUi::colorChange);
    connect(actionColor, &ColorButton::colorChanged, this, &SafeAreaUi::colorChange);
    connect(titleScale, QOverload<int>::of(&QSpinBox::valueChanged), this, &SafeAreaUi::valueChange);
    connect(actionScale, QOverload<int>::of(&QSpinBox::valueChanged), this, &SafeAreaUi::valueChange);

    if (type >= 0 && type < safeAreaType->count())
        safeAreaType->setCurrentIndex(type);
    magnet->setChecked(magnetOn);
    with43->setChecked(with43On);
    showScales(safeAreaType->currentIndex(), true);
    {
        // With signals blocked, colorChange cannot run between the two setColor calls and save the
        // new title colour together with the old action colour. The single call below passes on
        // both.
        const QSignalBlocker quietTitle(titleColor);
        const QSignalBlocker quietAction(actionColor);
        titleColor->setColor(title);
        actionColor->setColor(action);
    }
    colorChange();
    with43->hide();
}

void SafeAreaUi::showScales(int type, bool stored)
{
    switch (type) {
    case SafeArea::SmpteEbu:
        titleScale->setValue(90);
        actionScale->setValue(93);
        break;
    case SafeArea::NinetyEighty:
        titleScale->setValue(80);
        actionScale->setValue(90);
        break;
    case SafeArea::Custom: {
        if (!stored) {
            titleScale->setValue(100);
            actionScale->setValue(100);
            break;
        }
        QSettings settings;
        titleScale->setValue(qRound(settings.value(kTitleScale, 1.0).toDouble() * 100));
        actionScale->setValue(qRound(settings.value(kActionScale, 1.0).toDouble() * 100));
        break;
    }
    default:
        break;
    }
}

void SafeAreaUi::safeAreaChange(int idx)
{
    const bool shown = idx != SafeArea::None;
    safeAreaType->setMinimumWidth(shown ? 0 : NoneWidth);
    for (QWidget* control : std::initializer_list<QWidget*>{magnet, titleScale, actionScale, titleColor, actionColor,
                                                            titleLabel, actionLabel, titlePer, actionPer})
        control->setVisible(shown);
    titleScale->setEnabled(idx == SafeArea::Custom);
    actionScale->setEnabled(idx == SafeArea::Custom);
    // Must come before current(): a changed scale runs valueChange at once, which puts it in the
    // view. A copy taken earlier would bring the old scales back when applied, such as 0.8 and 0.9
    // after a switch from 90% / 80% to SMPTE / EBU.
    showScales(safeAreaType->currentIndex(), true);
    SafeArea area = current();
    area.type = idx;
    apply(area);
    store(kType, idx);
}

// Turns percent into fractions: 93 in the box reaches the view as 0.93. Only Custom also writes
// the scales to the settings.
void SafeAreaUi::valueChange()
{
    SafeArea area = current();
    area.titleScale = titleScale->value() / 100.0;
    area.actionScale = actionScale->value() / 100.0;
    apply(area);
    if (safeAreaType->currentIndex() == SafeArea::Custom) {
        QSettings settings;
        settings.setValue(kTitleScale, area.titleScale);
        settings.setValue(kActionScale, area.actionScale);
        settings.sync();
    }
}

void SafeAreaUi::magnetChange(bool value)
{
    SafeArea area = current();
    area.magnet = value;
    apply(area);
    store(kMagnet, value);
}

void SafeAreaUi::with43Change(bool value)
{
    SafeArea area = current();
    area.fourThree = value;
    apply(area);
    store(kWith43, value);
}

void SafeAreaUi::colorChange()
{
    SafeArea area = current();
    area.titleColor = titleColor->color();
    area.actionColor = actionColor->color();
    apply(area);
    QSettings settings;
    settings.setValue(kTitleColor, area.titleColor);
    settings.setValue(kActionColor, area.actionColor);
    settings.sync();
}

// The check boxes save themselves through their own slots if they were on. The scales go back to
// the type's numbers: 90 and 93 for SMPTE / EBU, 100 and 100 for Custom, and no change for None.
void SafeAreaUi::reset()
{
    magnet->setChecked(false);
    with43->setChecked(false);
    {
        const QSignalBlocker quietTitle(titleColor);
        const QSignalBlocker quietAction(actionColor);
        titleColor->setColor(Qt::lightGray);
        actionColor->setColor(Qt::lightGray);
    }
    colorChange();
    showScales(safeAreaType->currentIndex(), false);
}
