/*
 * Shows a row of gauges fed from two sources. Initializing creates the sampler, asks it what it
 * measures and builds gauges for that; the sampler's signals then set them. The connection gauge
 * is separate: a timer of this widget counts the input slots each second. Showing and hiding the
 * widget plays and pauses the sampler but leaves the timer running.
 */
#include "app/switcher/SystemUsageWidget.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

// The spacers share the spare height with container and keep it in the middle. horizontalLayout
// stays null here; buildGauges creates it on first use.
void Ui_SystemUsageWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("SystemUsageWidget"));
    panel->resize(1320, 182);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    container = new QWidget(panel);
    container->setObjectName(QStringLiteral("container"));
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout->addWidget(container);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

SystemUsageWidget::SystemUsageWidget(QWidget* parent) : QWidget(parent), ui(new Ui_SystemUsageWidget)
{
    ui->setupUi(this);
    connect(&m_checkTimer, &QTimer::timeout, this, &SystemUsageWidget::connectCheck);
    m_checkTimer.setInterval(1000);
    m_checkTimer.start();
}

SystemUsageWidget::~SystemUsageWidget()
{
    delete ui;
}

// A second call returns at once, as the sampler exists. Without an engine the vendor stays -1 and
// the renderer empty. The gauges come last because the usage types and the link speed are read
// from the sampler after its own initialize.
void SystemUsageWidget::initialize(const QString& root, unsigned int periodMs)
{
    if (m_systemUsage)
        return;
    int vendor = -1;
    QString renderer;
    if (KinetEngine* engine = KinetEngine::instance()) {
        vendor = engine->projectPreset()->deviceInfo()->gpuVendor;
        renderer = engine->projectPreset()->deviceInfo()->renderer;
    }
    m_systemUsage = new SystemUsage(this);
    m_systemUsage->setRoot(root);
    m_systemUsage->initialize(SystemUsageTypes(1023), vendor, renderer, periodMs);
    buildGauges(m_systemUsage->usageTypes(), m_systemUsage, m_systemUsage->networkLinkSpeed(), renderer);
}

// Adds gauges from left to right in the order of the add calls. A measurement absent from types
// gives a null gauge, which the helpers below accept and skip. With a null sampler the gauges
// still appear, but only the connection gauge gets values. Each call appends a new set to the same
// layout, so a widget needs just one call.
void SystemUsageWidget::buildGauges(SystemUsageTypes types, SystemUsage* sampler, int linkSpeed, const QString& renderer)
{
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(12);
    QFont valueFont(QStringLiteral("Arial"));
    valueFont.setPixelSize(30);
    if (!ui->horizontalLayout) {
        ui->horizontalLayout = new QHBoxLayout(ui->container);
        ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    }
    auto add = [&](SystemUsageType flag, const char* name, const char* title) -> RoundProgressBar* {
        if (!(types & flag))
            return nullptr;
        auto* gauge = new RoundProgressBar(ui->container);
        gauge->setObjectName(QLatin1String(name));
        gauge->setTitle(QLatin1String(title), titleFont, valueFont, 1.1, true);
        ui->horizontalLayout->addWidget(gauge);
        return gauge;
    };
    // Two feeds are needed because the member pointer's type fixes the signal's argument, and the
    // sampler has signals with double and with int.
    auto realFeed = [sampler](RoundProgressBar* gauge, void (SystemUsage::*signal)(double)) {
        if (gauge && sampler)
            connect(sampler, signal, gauge, qOverload<double>(&RoundProgressBar::setValue));
    };
    auto intFeed = [sampler](RoundProgressBar* gauge, void (SystemUsage::*signal)(int)) {
        if (gauge && sampler)
            connect(sampler, signal, gauge, qOverload<int>(&RoundProgressBar::setValue));
    };
    // The network gauges end at the link speed, the disk gauges at a fixed 100000000, so 25000000
    // lies at a quarter of the disk range.
    auto rate = [](RoundProgressBar* gauge, double maximum) {
        if (!gauge)
            return;
        gauge->setRange(0, maximum);
        gauge->setFormat(QStringLiteral("%byte"));
    };

    realFeed(add(UsageCpu, "cpuUsage", "CPU"), &SystemUsage::cpuUsage);
    realFeed(add(UsageMemory, "memUsage", "Memory"), &SystemUsage::memoryUsage);
    if (RoundProgressBar* gpu = add(UsageGpu, "gpuUsage", "GPU")) {
        gpu->setToolTip(renderer);
        realFeed(gpu, &SystemUsage::gpuUsage);
    }
    realFeed(add(UsageGpuMemory, "gpuMemoryUsage", "GPU Memory"), &SystemUsage::gpuMemoryUsage);
    realFeed(add(UsageGpuEngine, "gpuEngineUsage", "Video Engine"), &SystemUsage::gpuEngineUsage);
    if (RoundProgressBar* net = add(UsageNetwork, "netConnections", "Network")) {
        net->setRange(0, 10);
        net->setFormat(QStringLiteral("%connect"));
        net->setDecimals(0);
        connect(this, &SystemUsageWidget::connectionChanged, net, qOverload<int>(&RoundProgressBar::setValue));
    }
    RoundProgressBar* recv = add(UsageNetworkDownload, "netRecvUsage", "IP4 Receving");
    rate(recv, linkSpeed);
    intFeed(recv, &SystemUsage::networkDownloadUsage);
    RoundProgressBar* send = add(UsageNetworkUpload, "netSendUsage", "IP4 Sending");
    rate(send, linkSpeed);
    intFeed(send, &SystemUsage::networkUploadUsage);
    RoundProgressBar* read = add(UsageDiskRead, "diskReadUsage", "Disk Read");
    rate(read, 100000000);
    intFeed(read, &SystemUsage::diskReadUsage);
    RoundProgressBar* write = add(UsageDiskWrite, "diskWriteUsage", "Disk Write");
    rate(write, 100000000);
    intFeed(write, &SystemUsage::diskWriteUsage);
}

int SystemUsageWidget::connectionCount()
{
    MediaManager* inputs = MediaManager::instance();
    if (!inputs)
        return 0;
    int count = 0;
    for (MediaGroup* slot : inputs->mediaItems()) {
        if (!slot || !slot->media())
            continue;
        const MediaPreset* preset = slot->mediaPreset();
        if (!preset)
            continue;
        const int kind = preset->mediaInfo()->kind;
        if (kind == EnumType::MediaRemote || kind == EnumType::MediaNdi)
            ++count;
        else if (kind == EnumType::MediaStream && preset->mediaInfo()->url.contains(QLatin1String("rtmp://")))
            ++count;
    }
    return count;
}

// Emits on each tick, even when the count is unchanged, so a gauge built later gets its value
// within about a second.
void SystemUsageWidget::connectCheck()
{
    emit connectionChanged(connectionCount());
}

// Before initialize there is no sampler, so showing or hiding the tab then only runs the base
// handler.
void SystemUsageWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_systemUsage)
        m_systemUsage->play();
}

void SystemUsageWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_systemUsage)
        m_systemUsage->pause();
}
