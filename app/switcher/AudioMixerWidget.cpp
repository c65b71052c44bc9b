/*
 * Implements one mixer strip: sliders and buttons for a single AudioMonitor, with a two-channel
 * level meter and its dB scale. Control edits go to the model's Variants and are then mirrored to
 * the other strips showing the same monitor, while values arriving from the model move the
 * controls without being written back. The meters work the other way round: refreshing them pulls
 * levels from the monitor, turns them into pixel heights with the strip's scale and repaints on a
 * change. That scale and the gradient behind the bars follow the height of levelMeter and are
 * rebuilt on a resize; the colours are shared by all strips.
 */
#include "app/switcher/AudioMixerWidget.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/audio/MeterScale.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSpacerItem>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// An entry's position is the index passed to color() and defaultColor(), so reordering the list
// reassigns the colours.
const std::array<QColor, AudioMixerWidget::ColorCount> kDefaultColors = {
    QColor(240, 0, 20),   QColor(240, 160, 20), QColor(220, 220, 20), QColor(160, 220, 20),
    QColor(40, 160, 40),  QColor(22, 22, 22),   QColor(80, 80, 80)};

// The working palette, copied from the defaults on the first call and shared by all strips in the
// process; there is no lock around it.
std::array<QColor, AudioMixerWidget::ColorCount>& currentColors()
{
    static std::array<QColor, AudioMixerWidget::ColorCount> colors = kDefaultColors;
    return colors;
}

QToolButton* toggle(QWidget* parent, const char* name, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tip);
    return button;
}

} // namespace

// ---- form ----

void Ui_AudioMixerWidget::setupUi(QWidget* strip)
{
    if (strip->objectName().isEmpty())
        strip->setObjectName(QStringLiteral("AudioMixerWidget"));
    strip->resize(85, 351);
    gridLayout = new QGridLayout(strip);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(4);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    name = new QLabel(strip);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(name, 0, 0, 1, 2);

    panSlider = new Slider(Qt::Horizontal, strip);
    panSlider->setObjectName(QStringLiteral("panSlider"));
    panSlider->setTickPosition(QSlider::NoTicks);
    // Hundredths of the monitor's panning: panningChanged() multiplies by 0.01, so the ends are
    // -1.0 and 1.0 and the centre is 0.
    panSlider->setRange(-100, 100);
    panSlider->setPageStep(10);
    panSlider->setSingleStep(1);
    panSlider->setEnableDirectJump(false);
    panSlider->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(panSlider, 1, 0, 1, 2);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    gainSlider = new Slider(Qt::Vertical, strip);
    gainSlider->setObjectName(QStringLiteral("gainSlider"));
    gainSlider->setTickPosition(QSlider::NoTicks);
    // A slider scale, not a gain factor: gainChanged() converts a position with
    // AudioMonitor::valueFromScale(). The initial 10000 is also where resetValue() returns to.
    gainSlider->setRange(0, 11500);
    gainSlider->setPageStep(1000);
    gainSlider->setSingleStep(100);
    gainSlider->setValue(10000);
    gainSlider->setEnableDirectJump(false);
    gainSlider->setFocusPolicy(Qt::NoFocus);
    horizontalLayout_2->addWidget(gainSlider);
    gridLayout->addLayout(horizontalLayout_2, 2, 0);

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    levelMeter = new QWidget(strip);
    levelMeter->setObjectName(QStringLiteral("levelMeter"));
    // Expanding lets the meter area take the spare height of the strip; updateScale() derives the
    // pixel scale from that height.
    levelMeter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    horizontalLayout_3->addWidget(levelMeter);
    horizontalLayout_3->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout_3, 2, 1);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mixerOutput = toggle(strip, "mixerOutput", QObject::tr("Mixer Output"));
    mixerOutput->setIcon(QIcon(QStringLiteral(":/resources/appicons/speaker.png")));
    headphone = toggle(strip, "headphone", QObject::tr("Headphone Output"));
    headphone->setIcon(QIcon(QStringLiteral(":/resources/appicons/headphone.png")));
    forcePgm = toggle(strip, "forcePgm", QObject::tr("Force Program Output"));
    forcePgm->setText(QStringLiteral("F"));
    horizontalLayout->addWidget(mixerOutput);
    horizontalLayout->addWidget(headphone);
    horizontalLayout->addWidget(forcePgm);
    gridLayout->addLayout(horizontalLayout, 3, 0, 1, 2);
}

// ---- strip ----

AudioMixerWidget::AudioMixerWidget(int layoutType, int layoutIndex, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_AudioMixerWidget>()), m_layoutType(layoutType), m_layoutIndex(layoutIndex)
{
    // The form comes first because the calls below reach through ui. bindControls() comes last, so
    // nothing set up before it is sent to the model.
    ui->setupUi(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto* area = new QVBoxLayout(ui->levelMeter);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(2);
    m_meterRow = new QWidget(ui->levelMeter);
    auto* row = new QHBoxLayout(m_meterRow);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    area->addWidget(m_meterRow);
    // Added to the row before reset() appends the meters, which places the scale ahead of the
    // bars.
    m_label = new AudioLevelMeterLabel(this, m_meterRow);
    row->addWidget(m_label);
    // Stays hidden unless bindControls() finds a Variant for this command.
    ui->forcePgm->hide();

    reset();
    updatePanning();
    updateGain();
    updateScale();
    bindControls();
}

AudioMixerWidget::~AudioMixerWidget() = default;

// Links the controls to the Variants for this strip's layout type and index. Without a model
// manager, or without a Variant for a command, the control keeps its link to mixerChangeSync() and
// so still drives the other strips.
void AudioMixerWidget::bindControls()
{
    ModelManager* model = ModelManager::instance();
    auto variant = [&](int command) { return model ? model->variant(command, m_layoutType, m_layoutIndex) : nullptr; };
    auto bindSlider = [&](Slider* slider, int command) {
        if (Variant* v = variant(command)) {
            // A value that arrives is shown, not written back (a slider clamping it would echo).
            connect(slider, &QSlider::valueChanged, v, [this, v](int value) {
                if (!m_following)
                    v->setValue(value, false);
            });
            // An incoming gain of 12000 stops at the slider's 11500. The slider emits during
            // setValue(), so the flag, set around that call, keeps 11500 from going back to the
            // Variant; mixerChangeSync() still runs for it.
            connect(v, QOverload<int>::of(&Variant::valueChanged), slider, [this, slider](int value) {
                m_following = true;
                slider->setValue(value);
                m_following = false;
            });
        }
        // Connected after the Variant: Qt calls slots in connection order, so the model has the
        // new value before the other strips and the tip are brought up to date.
        connect(slider, &QSlider::valueChanged, this, &AudioMixerWidget::mixerChangeSync);
        connect(slider, &Slider::mouseDoubleClick, this, &AudioMixerWidget::resetValue);
    };
    auto bindButton = [&](QToolButton* button, int command) {
        if (Variant* v = variant(command)) {
            // Needs no flag like the sliders: setChecked() with the state the button already has
            // emits no toggled(), which ends the round trip.
            connect(button, &QToolButton::toggled, v, QOverload<bool>::of(&Variant::setValue));
            connect(v, QOverload<bool>::of(&Variant::valueChanged), button, &QToolButton::setChecked);
        }
        connect(button, &QToolButton::toggled, this, &AudioMixerWidget::mixerChangeSync);
    };
    bindSlider(ui->panSlider, CommandType::AudioPanning);
    bindSlider(ui->gainSlider, CommandType::AudioVolume);
    bindButton(ui->mixerOutput, CommandType::AudioMixing);
    bindButton(ui->headphone, CommandType::AudioHeadphone);
    if (variant(CommandType::AudioForcePgm)) {
        ui->forcePgm->show();
        bindButton(ui->forcePgm, CommandType::AudioForcePgm);
    }
}

// A strip has one source at a time, so setting a group clears a directly set monitor, and
// setAudioMonitor() does the reverse.
void AudioMixerWidget::setMediaGroup(const QString& title, MediaGroup* group)
{
    ui->name->setText(title);
    m_group = group;
    m_monitor = nullptr;
    reset();
}

void AudioMixerWidget::setAudioMonitor(const QString& title, AudioMonitor* monitor)
{
    ui->name->setText(title);
    m_group = nullptr;
    m_monitor = monitor;
    reset();
}

QString AudioMixerWidget::title() const
{
    return ui->name->text();
}

// Creates the two channel meters. Once they exist a call returns at once, so changing the source
// keeps the widgets along with the levels they show. m_meterRow and its layout must exist before
// the first call.
void AudioMixerWidget::reset()
{
    if (m_channels == 2)
        return;
    // Iterates by reference so that the null lands in the array and no deleted meter stays
    // reachable through it.
    for (AudioLevelMeterWidget*& meter : m_meters) {
        delete meter;
        meter = nullptr;
    }
    for (unsigned short channel = 0; channel < 2; ++channel) {
        m_meters[channel] = new AudioLevelMeterWidget(this, channel, m_meterRow);
        m_meterRow->layout()->addWidget(m_meters[channel]);
        m_meters[channel]->show();
    }
    m_channels = 2;
    ui->gainSlider->setEnabled(true);
}

// Asks the group anew on each call, so a monitor the group changes is picked up without telling
// the strip. Callers must expect null.
AudioMonitor* AudioMixerWidget::audioMonitor() const
{
    if (m_group)
        return m_group->audioMonitor();
    return m_monitor;
}

// Writes straight to the monitor rather than through a Variant: a slider value of 50 sets a
// panning of 0.5. Without a monitor nothing happens.
void AudioMixerWidget::panningChanged(int value)
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    monitor->setPanning(float(value) * 0.01f);
    monitor->update();
    updatePanning();
}

void AudioMixerWidget::gainChanged(int value)
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    monitor->setGain(AudioMonitor::valueFromScale(float(value)));
    monitor->update();
    updateGain();
}

void AudioMixerWidget::mixerOutputChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEnableMixer(on);
}

void AudioMixerWidget::headphoneChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEenableHeadphone(on);
}

void AudioMixerWidget::forcePgmChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEnableForcePgm(on);
}

// Takes the panning in the monitor's own unit, not the slider's. This method refreshes the tip but
// does not itself move the slider; setGain() works the same way.
void AudioMixerWidget::setPanning(float panning)
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    monitor->setPanning(panning);
    monitor->update();
    updatePanning();
}

void AudioMixerWidget::setGain(float gain)
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    monitor->setGain(gain);
    monitor->update();
    updateGain();
}

float AudioMixerWidget::panning() const
{
    AudioMonitor* monitor = audioMonitor();
    return monitor ? monitor->panning() : 0.0f;
}

// Without a monitor this reports 1.0, which is 0 dB, while panning() reports the centre.
float AudioMixerWidget::gain() const
{
    AudioMonitor* monitor = audioMonitor();
    return monitor ? monitor->gain() : 1.0f;
}

// Reads the value back from the monitor, so the tip tells what is in effect rather than where the
// slider stands. While the mouse is down it is also shown at once, as an ordinary tip waits for
// the pointer to rest.
void AudioMixerWidget::updatePanning()
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    const QString text = tr("Pan: %1").arg(double(monitor->panning()), 0, 'g', 2);
    ui->panSlider->setToolTip(text);
    if (ui->panSlider->isMousePressed())
        QToolTip::showText(QCursor::pos(), text, ui->panSlider);
}

void AudioMixerWidget::updateGain()
{
    AudioMonitor* monitor = audioMonitor();
    if (!monitor)
        return;
    const float g = monitor->gain();
    // A gain of 0.5 gives about -6.02 dB. Zero has no logarithm, so zero and below are shown as
    // -60.
    const double dB = g > 0.0f ? 20.0 * std::log10(double(g)) : -60.0;
    const QString text = tr("Gain: %1 dB").arg(dB, 0, 'g', 3);
    ui->gainSlider->setToolTip(text);
    if (ui->gainSlider->isMousePressed())
        QToolTip::showText(QCursor::pos(), text, ui->gainSlider);
}

// Copies all five control states to the other strips on the same monitor, then refreshes the tip
// of the slider that sent the signal.
void AudioMixerWidget::mixerChangeSync()
{
    AudioMonitor* mine = audioMonitor();
    ProgramWindow* window = ProgramWindow::instance();
    if (mine && window) {
        for (AudioMixerWidget* other : window->audioMixerList()) {
            // Compares monitors, not groups, so strips reaching one monitor by different routes
            // still match. Strips without a monitor are left out because mine is not null here.
            if (other == this || other->audioMonitor() != mine)
                continue;
            Ui_AudioMixerWidget* o = other->ui.get();
            const QList<QWidget*> controls{o->panSlider, o->gainSlider, o->mixerOutput, o->headphone, o->forcePgm};
            // Blocked so that the copied values neither reach the Variants again nor start
            // mixerChangeSync() in the other strip, which would copy back to this one.
            for (QWidget* control : controls)
                control->blockSignals(true);
            o->panSlider->setValue(ui->panSlider->value());
            o->gainSlider->setValue(ui->gainSlider->value());
            o->mixerOutput->setChecked(ui->mixerOutput->isChecked());
            o->headphone->setChecked(ui->headphone->isChecked());
            o->forcePgm->setChecked(ui->forcePgm->isChecked());
            for (QWidget* control : controls)
                control->blockSignals(false);
        }
    }
    // Relies on sender(): called outside a signal, the method still mirrors the controls but
    // refreshes neither tip.
    QObject* from = sender();
    if (from == ui->panSlider)
        updatePanning();
    else if (from == ui->gainSlider)
        updateGain();
}

// Puts the double-clicked slider back to its starting position. setValue() emits valueChanged(),
// so a reset takes the same path as a drag: model, other strips, tip.
void AudioMixerWidget::resetValue()
{
    QObject* from = sender();
    if (from == ui->panSlider)
        ui->panSlider->setValue(0);
    else if (from == ui->gainSlider)
        ui->gainSlider->setValue(10000);
}

// Without a monitor the bars stay as they are, whereas refresh() passes the call on and the meters
// then drop to zero.
void AudioMixerWidget::renderVolumeMeter()
{
    if (!audioMonitor())
        return;
    for (AudioLevelMeterWidget* meter : m_meters)
        if (meter)
            meter->refresh();
}

void AudioMixerWidget::refresh()
{
    for (AudioLevelMeterWidget* meter : m_meters)
        if (meter)
            meter->refresh();
}

void AudioMixerWidget::valueReset()
{
    for (AudioLevelMeterWidget* meter : m_meters)
        if (meter)
            meter->setValue(0);
}

void AudioMixerWidget::peakReset()
{
    for (AudioLevelMeterWidget* meter : m_meters)
        if (meter)
            meter->setPeak(0);
}

// Gives a height in pixels counted from the bottom of the meter, the unit of m_value, m_peak and
// the iec_level() thresholds.
int AudioMixerWidget::iec_scale(float dB) const
{
    return int(m_scale * MeterScale::fractionFromDb(dB));
}

// Index 0 is the bottom; 1 to 4 are the heights of the 0, -3, -6 and -10 marks, highest first.
// Other indexes give 0.
int AudioMixerWidget::iec_level(int index) const
{
    return index >= 0 && index < 5 ? m_levels[index] : 0;
}

AudioLevelMeterWidget* AudioMixerWidget::audioLevelMeter(int channel) const
{
    return channel >= 0 && channel < m_channels ? m_meters[channel] : nullptr;
}

QColor AudioMixerWidget::color(int index)
{
    return index >= 0 && index < ColorCount ? currentColors()[size_t(index)] : QColor();
}

// An index out of range is ignored. The bars are copied from a prepared pixmap, so they take on a
// new colour at the next updatePixmap().
void AudioMixerWidget::setColor(int index, const QColor& color)
{
    if (index >= 0 && index < ColorCount)
        currentColors()[size_t(index)] = color;
}

QColor AudioMixerWidget::defaultColor(int index)
{
    return index >= 0 && index < ColorCount ? kDefaultColors[size_t(index)] : QColor();
}

void AudioMixerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateScale();
}

void AudioMixerWidget::updateScale()
{
    // The 0 mark sits at 82 % of the height and leaves the rest for louder levels. At a height of
    // 200 the scale is 164, and the thresholds from 1 to 4 are 164, 151, 139 and 123.
    m_scale = 0.82f * float(ui->levelMeter->height());
    m_levels[0] = 0;
    m_levels[1] = int(m_scale);
    m_levels[2] = int(0.925f * m_scale);
    m_levels[3] = int(0.85f * m_scale);
    m_levels[4] = int(0.75f * m_scale);
    updatePixmap();
}

void AudioMixerWidget::updatePixmap()
{
    const QSize size = ui->levelMeter->size();
    // A painter cannot work on an empty pixmap, so without an area the pixmap is left null.
    if (size.isEmpty()) {
        m_pixmap = QPixmap();
        return;
    }
    m_pixmap = QPixmap(size);
    // Runs from top to bottom over the whole area, which ties a colour to a height: a bar uncovers
    // more of the gradient as it grows instead of stretching it.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0.1, color(Over));
    gradient.setColorAt(0.2, color(ZeroDb));
    gradient.setColorAt(0.3, color(Minus3Db));
    gradient.setColorAt(0.4, color(Minus6Db));
    gradient.setColorAt(0.8, color(Minus10Db));
    QPainter painter(&m_pixmap);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

// ---- meter ----

AudioLevelMeterWidget::AudioLevelMeterWidget(AudioMixerWidget* strip, unsigned short channel, QWidget* parent)
    : QWidget(parent), m_strip(strip), m_channel(channel)
{
    setFixedWidth(6);
    setAttribute(Qt::WA_StaticContents);
    // Promises Qt that paintEvent() covers the whole widget, so its full background fill must stay
    // or old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::NoRole);
}

AudioLevelMeterWidget::~AudioLevelMeterWidget() = default;

// Takes one reading and moves bar and peak by one step. Rises show at once, falls are damped per
// call, so how fast they look depends on how often this is called.
void AudioLevelMeterWidget::refresh()
{
    AudioMonitor* monitor = m_strip->audioMonitor();
    const float level = monitor ? monitor->value(m_channel) : 0.0f;
    // Exact silence, like a missing monitor, clears bar and peak immediately, without the gradual
    // fall.
    if (!monitor || level == 0.0f) {
        m_value = 0;
        m_peak = 0;
        if (isVisible())
            update();
        return;
    }
    float dB = level > 0.0f ? 20.0f * std::log10(level) : -60.0f;
    if (!(dB >= -60.0f)) // also an undefined level
        dB = -60.0f;
    if (dB > 6.0f)
        dB = 6.0f;
    int value = m_strip->iec_scale(dB);
    // While the reading lies below the bar, the bar falls by a factor that is squared on each
    // call: from 100 it goes to 99, 97, then 93. Once the reading reaches the bar again, the
    // factor returns to 0.99.
    if (value < m_value) {
        value = int(float(m_value) * m_valueDecay);
        m_valueDecay *= m_valueDecay;
    } else {
        m_valueDecay = 0.99f;
    }
    int peak = m_peak;
    if (value > m_peak) {
        peak = value;
        m_peakHoldCount = 0;
        m_peakDecay = 0.999999f;
        // The thresholds are tested from low to high and the last match wins: with 123, 139, 151
        // and 164, a peak of 160 ends as ZeroDb.
        m_peakColor = AudioMixerWidget::Minus10Db;
        if (value >= m_strip->iec_level(4))
            m_peakColor = AudioMixerWidget::Minus6Db;
        if (value >= m_strip->iec_level(3))
            m_peakColor = AudioMixerWidget::Minus3Db;
        if (value >= m_strip->iec_level(2))
            m_peakColor = AudioMixerWidget::ZeroDb;
        if (value >= m_strip->iec_level(1))
            m_peakColor = AudioMixerWidget::Over;
    } else if (m_peakHoldCount++ >= m_strip->peakHold()) {
        // Reached after peakHold() calls without a new peak. Truncation takes at least a pixel
        // even though the factor is close to 1, so 100 becomes 99; squaring the factor speeds up
        // later steps. The peak never drops below the bar.
        const int decayed = int(float(m_peak) * m_peakDecay);
        if (value > decayed) {
            peak = value;
        } else {
            peak = decayed;
            m_peakDecay *= m_peakDecay;
        }
    }
    // The decay factors and hold count above have already advanced, so only the repaint is skipped
    // here.
    if (value == m_value && peak == m_peak)
        return;
    m_value = value;
    m_peak = peak;
    if (isVisible())
        update();
}

void AudioLevelMeterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), AudioMixerWidget::color(AudioMixerWidget::Background));
    if (isEnabled()) {
        painter.setPen(AudioMixerWidget::color(AudioMixerWidget::Foreground));
        const int y = h - m_strip->iec_level(1);
        painter.drawLine(0, y, w, y);
    }
    AudioMonitor* monitor = m_strip->audioMonitor();
    const bool mixed = monitor && monitor->enableMixer();
    // Source and target use the same rows, which keeps the gradient in place: at a height of 200,
    // a value of 50 copies rows 150 to 199. With the mixer output off, the bar is plain grey.
    if (m_value > 0) {
        if (mixed)
            painter.drawPixmap(QPoint(0, h - m_value), m_strip->pixmap(), QRect(0, h - m_value, w, m_value));
        else
            painter.fillRect(QRect(0, h - m_value, w, m_value), Qt::darkGray);
    }
    painter.setPen(mixed ? Qt::red : Qt::darkGray);
    if (m_peak > 0)
        painter.drawLine(0, h - m_peak, w, h - m_peak);
}

void AudioLevelMeterWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The peak is stored in pixels of the old height and would mark a wrong level on the new
    // scale.
    m_peak = 0;
}

// ---- scale ----

AudioLevelMeterLabel::AudioLevelMeterLabel(AudioMixerWidget* strip, QWidget* parent) : QFrame(parent), m_strip(strip)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumWidth(16);
}

AudioLevelMeterLabel::~AudioLevelMeterLabel() = default;

void AudioLevelMeterLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.setPen(Qt::darkGray);
    // drawLabel() compares with the labels of the current pass, so those of the previous paint
    // must go first.
    m_drawn.clear();
    const char* marks[] = {"0", "-3", "-6", "-10"};
    // Labels go from top to bottom, as drawLabel() checks only against the last one drawn. The + 1
    // skips level 0, the bottom.
    for (int i = 0; i < 4; ++i)
        drawLabel(painter, m_strip->iec_level(i + 1), QLatin1String(marks[i]));
    for (int dB : {20, 30, 40, 50})
        drawLabel(painter, m_strip->iec_scale(-float(dB)), QStringLiteral("-") + QString::number(dB));
}

// Draws a label centred on a height counted from the bottom, or drops it when there is no room. A
// dropped label is not recorded, so the next one is measured against the last one visible.
void AudioLevelMeterLabel::drawLabel(QPainter& painter, int y, const QString& text)
{
    const int fontHeight = painter.fontMetrics().height();
    // With a height of 200 and a font height of 16, the 0 mark at 164 covers rows 28 to 43. The -3
    // mark at 151 would start at row 41 and is dropped; the -6 mark at 139 starts at 53 and is
    // drawn.
    const QRect place(0, height() - y - fontHeight / 2, width() - 3, fontHeight);
    // Below the text above it, with a pixel between, and inside the scale.
    if ((!m_drawn.isEmpty() && place.top() <= m_drawn.last().second.bottom() + 1) || place.top() < 0
        || place.bottom() >= height())
        return;
    painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter, text);
    m_drawn.append({text, place});
}
