/*
 * Builds a row of clock controls and turns each change of them into a call on one clock layer. The
 * three control signals end in one slot, which tells them apart by their sender and does nothing
 * until a clock layer is set. The layer reports its end through a listener pointer that the row
 * points at itself and takes away again. The drawing thread works on that pointer too, so the
 * callback changes it atomically and leaves the button to a queued call.
 */
#include "app/media/ClockItem.h"

#include "libkinetstudio/media/LiveLayers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

void Ui_ClockItem::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("ClockItem"));
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    name = new QLabel(root);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(true);
    gridLayout->addWidget(name, 0, 0, 1, 2);
    countdownContainer = new QWidget(root);
    countdownContainer->setObjectName(QStringLiteral("countdownContainer"));
    horizontalLayout = new QHBoxLayout(countdownContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    finishLabel_2 = new QLabel(countdownContainer);
    finishLabel_2->setObjectName(QStringLiteral("finishLabel_2"));
    finishLabel_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout->addWidget(finishLabel_2);
    duration = new QTimeEdit(countdownContainer);
    duration->setObjectName(QStringLiteral("duration"));
    horizontalLayout->addWidget(duration);
    gridLayout->addWidget(countdownContainer, 1, 0, 1, 2);
    play = new QToolButton(root);
    play->setObjectName(QStringLiteral("play"));
    play->setIcon(QIcon(QStringLiteral(":/resources/appicons/navi_next.png")));
    play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    play->setCheckable(true);
    gridLayout->addWidget(play, 2, 0);
    stop = new QToolButton(root);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setIcon(QIcon(QStringLiteral(":/resources/appicons/tool_rectangle.png")));
    stop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gridLayout->addWidget(stop, 2, 1);
}

void Ui_ClockItem::retranslateUi(QWidget*)
{
    finishLabel_2->setText(ClockItem::tr("Duration:"));
    duration->setDisplayFormat(ClockItem::tr("hh:mm:ss"));
    play->setText(ClockItem::tr("Start"));
    stop->setText(ClockItem::tr("Stop"));
}

ClockItem::ClockItem(QWidget* parent) : QWidget(parent), ui(new Ui_ClockItem)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    connect(ui->duration, &QTimeEdit::timeChanged, this, &ClockItem::valueChange);
    connect(ui->play, &QToolButton::toggled, this, &ClockItem::valueChange);
    connect(ui->stop, &QToolButton::clicked, this, &ClockItem::valueChange);
}

ClockItem::~ClockItem()
{
    // The layer outlives the row, so its listener pointer goes before the row does. Deleting ui
    // frees only the struct; the widgets in it are children that QWidget deletes.
    listen(false);
    delete ui;
}

KStudio::BaseLayer* ClockItem::layer() const
{
    return m_layer;
}

void ClockItem::setLayer(KStudio::BaseLayer* layer)
{
    m_layer = dynamic_cast<KStudio::ClockEditor*>(layer);
    // Hidden first, so a stopwatch, or a layer the cast turns into null, does not keep the field
    // shown for an earlier countdown.
    ui->countdownContainer->hide();
    if (m_layer && m_layer->clockType() == KStudio::ClockEditor::Countdown) {
        ui->countdownContainer->show();
        // A duration of 90000 shows as 00:01:30. A changed time emits timeChanged, so valueChange
        // writes it back; m_layer is already the new layer by then.
        ui->duration->setTime(QTime::fromMSecsSinceStartOfDay(m_layer->duration()));
    }
}

void ClockItem::listen(bool on)
{
    if (m_layer)
        m_layer->timerListener = on ? static_cast<TimerCallback*>(this) : nullptr;
}

void ClockItem::startOff()
{
    // Unblocked, setChecked(false) would emit toggled, and valueChange would pause the layer and
    // listen again. The former block state is restored, not simply cleared.
    const bool blocked = ui->play->blockSignals(true);
    ui->play->setChecked(false);
    ui->play->blockSignals(blocked);
}

void ClockItem::valueChange()
{
    if (!m_layer)
        return;
    QObject* from = sender();
    if (from == ui->play) {
        m_layer->play(ui->play->isChecked());
        listen(true);
    } else if (from == ui->stop) {
        m_layer->setStop(true);
        startOff();
        listen(false);
    } else if (from == ui->duration) {
        const QTime time = ui->duration->time();
        m_layer->setDuration(time.isValid() ? time.msecsSinceStartOfDay() : 0);
    }
}

void ClockItem::stopped()
{
    // On the drawing thread: stop listening at once, leave the button to the row's thread.
    if (m_layer) {
        TimerCallback* self = this;
        // Clears the pointer only while it still names this row. A failed exchange overwrites its
        // first argument, hence the local copy.
        m_layer->timerListener.compare_exchange_strong(self, nullptr);
    }
    // Queued with the row as context: dropped if the row goes first.
    QMetaObject::invokeMethod(this, [this] { startOff(); }, Qt::QueuedConnection);
}
