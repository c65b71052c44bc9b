/*
 * Edits the output delay and the switch media, and carries both to and from their control values.
 * The slider and the seconds field mirror each other. A change of the field reaches valueChange(),
 * which arms Apply while the dialog is visible and goes straight to delayChange() while it is
 * hidden. delayChange() hands the seconds to the delay source and starts the timer whose ticks run
 * buffering() until the source reports a full buffer. initModelBinding() has to run once after
 * construction, because it connects that timer and the control values.
 */
#include "app/config/OutputDelaySetup.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>

namespace {

// Looked up anew on each use and null while there is no engine, so callers test the result.
OutputDelay* delaySource()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->outputDelay() : nullptr;
}

// Falls back to 30 when there is no source or its rate is zero or negative, so the bar's maximum
// stays above zero for a delay of one second or more.
double delayFrameRate(OutputDelay* delay)
{
    const double fps = delay ? delay->mediaPreset()->videoOutput()->frameRate : 0.0;
    return fps > 0.0 ? fps : 30.0;
}

} // namespace

void Ui_OutputDelaySetup::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("OutputDelaySetup"));
    dialog->resize(367, 127);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label, 0, 0);
    delaySlider = new QSlider(Qt::Horizontal, dialog);
    delaySlider->setObjectName(QStringLiteral("delaySlider"));
    delaySlider->setRange(0, 60);
    gridLayout->addWidget(delaySlider, 0, 1);
    delayTime = new QSpinBox(dialog);
    delayTime->setObjectName(QStringLiteral("delayTime"));
    // The same range as the slider: the two copy each other's value, and a wider range on one side
    // would be clamped by the other.
    delayTime->setRange(0, 60);
    gridLayout->addWidget(delayTime, 0, 2);
    bufferingLabel = new QLabel(dialog);
    bufferingLabel->setObjectName(QStringLiteral("bufferingLabel"));
    bufferingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(bufferingLabel, 1, 0);
    buffering = new QProgressBar(dialog);
    buffering->setObjectName(QStringLiteral("buffering"));
    gridLayout->addWidget(buffering, 1, 1);
    apply = new QPushButton(dialog);
    apply->setObjectName(QStringLiteral("apply"));
    gridLayout->addWidget(apply, 1, 2);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label_2, 2, 0);
    switchMedia = new ComboBox(dialog);
    switchMedia->setObjectName(QStringLiteral("switchMedia"));
    switchMedia->setFocusPolicy(Qt::NoFocus);
    switchMedia->setMaxVisibleItems(20);
    gridLayout->addWidget(switchMedia, 2, 1, 1, 2);
    // Why the last apply was refused; hidden while there is nothing to tell.
    error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("error"));
    error->setWordWrap(true);
    error->hide();
    gridLayout->addWidget(error, 3, 1, 1, 2);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
    buttonBox = new QDialogButtonBox(Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    gridLayout->addWidget(buttonBox, 5, 0, 1, 3);
    retranslateUi(dialog);
    // The two links form a loop that ends by itself, since setting a value a control already holds
    // emits nothing.
    QObject::connect(delaySlider, &QSlider::valueChanged, delayTime, &QSpinBox::setValue);
    QObject::connect(delayTime, QOverload<int>::of(&QSpinBox::valueChanged), delaySlider, &QSlider::setValue);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // The Close button has the reject role, so a click on it arrives here.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_OutputDelaySetup::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("OutputDelaySetup", "Output Delay"));
    label->setText(QCoreApplication::translate("OutputDelaySetup", "Delay:"));
    delayTime->setSuffix(QCoreApplication::translate("OutputDelaySetup", " sec"));
    bufferingLabel->setText(QCoreApplication::translate("OutputDelaySetup", "Buffering:"));
    apply->setText(QCoreApplication::translate("OutputDelaySetup", "Apply"));
    label_2->setText(QCoreApplication::translate("OutputDelaySetup", "Switch Media:"));
}

OutputDelaySetup::OutputDelaySetup(QWidget* parent) : QDialog(parent), ui(new Ui_OutputDelaySetup)
{
    ui->setupUi(this);
    ui->apply->setEnabled(false);
    // Filled before the connections below are made, so building the list does not count as a
    // choice of media.
    fillMedia();
    connect(ui->switchMedia, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { currentIndexChange(ui->switchMedia->itemText(index)); });
    connect(ui->apply, &QPushButton::clicked, this, &OutputDelaySetup::delayChange);
    connect(ui->delayTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputDelaySetup::valueChange);
}

OutputDelaySetup::~OutputDelaySetup()
{
    delete ui;
}

// Lists NONE first, then the slots grouped by type in the order of the inner list, and within a
// type in the order of mediaItems(). The entry data is a running number: with two CAM slots and
// one clip, NONE has 0, the cameras 1 and 2, the clip 3.
void OutputDelaySetup::fillMedia()
{
    const QSignalBlocker blocker(ui->switchMedia);
    ui->switchMedia->clear();
    ui->switchMedia->addItem(ModelManager::DisplayLayoutNameTr(LayoutType::None, 0, true, false), 0);
    int number = 1;
    if (MediaManager* inputs = MediaManager::instance())
        for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)})
            for (MediaGroup* group : inputs->mediaItems())
                if (group->layoutType() == type)
                    ui->switchMedia->addItem(ModelManager::DisplayLayoutNameTr(type, group->layoutIndex(), true, true),
                                             number++);
    ui->switchMedia->setCurrentIndex(0);
}

// Ties the dialog to its control values in both directions. Call it once, as a second call would
// double the connections. Nothing is copied here: field and control value meet at the next change
// of either.
void OutputDelaySetup::initModelBinding()
{
    if (ModelManager* model = ModelManager::instance()) {
        if (Variant* duration = model->variant(CommandType::DelayDuration, LayoutType::ProgramDelay, 0)) {
            connect(ui->delayTime, QOverload<int>::of(&QSpinBox::valueChanged), duration,
                    QOverload<int>::of(&Variant::setValue));
            connect(duration, QOverload<int>::of(&Variant::valueChanged), ui->delayTime, &QSpinBox::setValue);
        }
        if (Variant* media = model->variant(CommandType::DelayMedia, LayoutType::ProgramDelay, 0)) {
            connect(this, &OutputDelaySetup::currentIndexChanged, media, QOverload<QString>::of(&Variant::setValue));
            connect(media, QOverload<QString>::of(&Variant::valueChanged), this, &OutputDelaySetup::setCurrentText);
        }
    }
    // Until this interval and connection are set, a started timer moves no bar.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &OutputDelaySetup::buffering);
    ui->buffering->hide();
    ui->bufferingLabel->hide();
}

int OutputDelaySetup::duration() const
{
    return ui->delayTime->value();
}

// Turns the translated text of the picked entry into type and index, and emits the untranslated
// name, so the control value does not depend on the interface language.
void OutputDelaySetup::currentIndexChange(QString text)
{
    m_layoutType = ModelManager::layoutTypeFromStringTranslation(text);
    m_layoutIndex = ModelManager::layoutIndexFromString(text);
    // Text that names no slot becomes NONE with index 0, so a stray index is not kept beside it.
    if (m_layoutType <= LayoutType::None) {
        m_layoutType = LayoutType::None;
        m_layoutIndex = 0;
    }
    emit currentIndexChanged(ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true));
}

// The way back from the control value: takes the untranslated name and selects the entry by its
// translated one. If that moves the selection, currentIndexChange() runs and emits the name again;
// the round ends once the selection no longer changes.
void OutputDelaySetup::setCurrentText(QString text)
{
    m_layoutType = ModelManager::layoutTypeFromString(text);
    m_layoutIndex = ModelManager::layoutIndexFromString(text);
    if (m_layoutType <= LayoutType::None) {
        m_layoutType = LayoutType::None;
        m_layoutIndex = 0;
    }
    ui->switchMedia->setCurrentText(ModelManager::DisplayLayoutNameTr(m_layoutType, m_layoutIndex, true, true));
}

// Applies the field's seconds, from the Apply button or from valueChange() while hidden. A refusal
// restores the field and returns before the timer or the bar is touched, so a fill already in
// progress goes on being shown.
void OutputDelaySetup::delayChange()
{
    OutputDelay* delay = delaySource();
    const int seconds = ui->delayTime->value();
    if (delay && !delay->trySetDuration(seconds)) {
        // The source keeps the delay it had: so do the field, the control value and the bar.
        const QString why = delay->lastError();
        qWarning().noquote() << "Output delay of" << seconds << "s refused:" << why;
        ui->error->setText(tr("The delay of %1 seconds was not applied: %2").arg(seconds).arg(why));
        ui->error->show();
        // Blocks the signals of the dialog itself, not those of the field. The field still reports
        // the restored value, which is how the slider and the bound control value follow it.
        const QSignalBlocker blocker(this);
        ui->delayTime->setValue(int(delay->duration()));
        ui->apply->setEnabled(false);
        return;
    }
    ui->error->hide();
    m_timer.stop();
    ui->apply->setEnabled(false);
    ui->delaySlider->setFocus(Qt::OtherFocusReason);
    ui->buffering->setValue(0);
    // Zero seconds leaves nothing to fill, so the bar stays hidden and the timer stopped.
    if (seconds < 1) {
        ui->buffering->hide();
        ui->bufferingLabel->hide();
        return;
    }
    // The bar counts frames, rounded to the nearest: 5 seconds at 29.97 give 149.85, hence 150.
    // Without a source the rate is 30, and the first tick hides the bar again.
    ui->buffering->setMaximum(int(std::floor(seconds * delayFrameRate(delay) + 0.5)));
    ui->buffering->show();
    ui->bufferingLabel->show();
    m_timer.start();
}

// One tick of the poll: moves the bar to the source's buffer index, or puts the bar away and stops
// the timer when the buffer is full or the source has gone.
void OutputDelaySetup::buffering()
{
    OutputDelay* delay = delaySource();
    if (!delay || delay->isBufferFull()) {
        ui->buffering->setValue(0);
        ui->buffering->hide();
        ui->bufferingLabel->hide();
        m_timer.stop();
        // The field may have been edited during the fill, so Apply is armed again if it now
        // differs from the delay in force.
        if (delay)
            ui->apply->setEnabled(delay->duration() != ui->delayTime->value());
        return;
    }
    // Clamped because the index comes from the source while the maximum was worked out here from
    // seconds and rate.
    ui->buffering->setValue(qBound(0, delay->bufferIndex(), ui->buffering->maximum()));
}

// While the dialog is visible a new value waits for Apply. While it is hidden nobody can press the
// button, so a value from the control side is applied at once, unless it equals the current delay.
// With 5 seconds in force, 5 does nothing and 8 calls delayChange().
void OutputDelaySetup::valueChange(int value)
{
    OutputDelay* delay = delaySource();
    const double current = delay ? delay->duration() : 0.0;
    if (isVisible()) {
        ui->apply->setEnabled(value != current);
        return;
    }
    if (value != current)
        delayChange();
}

// Drops an edit that was not applied by putting the source's delay back into the controls.
void OutputDelaySetup::hideEvent(QHideEvent* event)
{
    if (OutputDelay* delay = delaySource()) {
        const QSignalBlocker blocker(ui->delayTime);
        ui->delayTime->setValue(int(delay->duration()));
        // The blocked field does not pass its value on, so the slider has to be set separately.
        ui->delaySlider->setValue(int(delay->duration()));
    }
    ui->apply->setEnabled(false);
    QDialog::hideEvent(event);
}
