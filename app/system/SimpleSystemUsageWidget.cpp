/*
 * Lays out six gauges and feeds them from a SystemUsage that samples on its own thread. The
 * constructor builds only the gauges, so the widget can exist without a sampler; initialize()
 * creates the sampler and connects its signals. After that, showing and hiding the widget resumes
 * and pauses the sampling. Until initialize() has run, m_usage is null, which the show and hide
 * handlers allow for.
 */
#include "app/system/SimpleSystemUsageWidget.h"

#include "app/system/SystemUsage.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"

#include <QGridLayout>

namespace {
// The parent widget owns the gauge. The object name is the key by which gauge() finds it again, so
// renaming one breaks such lookups.
RoundProgressBar* makeGauge(QWidget* parent, QGridLayout* grid, const char* name, int row, int column)
{
    auto* gauge = new RoundProgressBar(parent);
    gauge->setObjectName(QLatin1String(name));
    gauge->setFixedSize(80, 80);
    grid->addWidget(gauge, row, column);
    return gauge;
}
} // namespace

SimpleSystemUsageWidget::SimpleSystemUsageWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SimpleSystemUsageWidget"));
    resize(284, 194);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    cpuUsage = makeGauge(this, gridLayout, "cpuUsage", 0, 0);
    memUsage = makeGauge(this, gridLayout, "memUsage", 0, 1);
    netSendUsage = makeGauge(this, gridLayout, "netSendUsage", 0, 2);
    gpuUsage = makeGauge(this, gridLayout, "gpuUsage", 1, 0);
    gpuMemUsage = makeGauge(this, gridLayout, "gpuMemUsage", 1, 1);
    videoEngineUsage = makeGauge(this, gridLayout, "videoEngineUsage", 1, 2);
}

// As a child object the sampler would otherwise be deleted by the base class, after the gauges,
// which were created earlier. Deleting it here also takes it off the child list, so it is not
// deleted twice.
SimpleSystemUsageWidget::~SimpleSystemUsageWidget()
{
    // The sampling thread ends before the gauges it feeds go.
    delete m_usage;
}

// Returns null for an unknown name.
RoundProgressBar* SimpleSystemUsageWidget::gauge(const char* objectName) const
{
    return findChild<RoundProgressBar*>(QLatin1String(objectName));
}

void SimpleSystemUsageWidget::initialize(const QString& root, unsigned int periodMs)
{
    // A second call would start another sampler and connect every gauge twice.
    if (m_usage)
        return;
    int vendor = 0;
    QString renderer;
    // Without an engine the GPU sampler gets vendor 0 and an empty name.
    if (KinetEngine* engine = KinetEngine::instance()) {
        vendor = engine->projectPreset()->deviceInfo()->gpuVendor;
        renderer = engine->projectPreset()->deviceInfo()->renderer;
    }
    m_usage = new SystemUsage(this);
    // Must come before initialize(), which hands the root to the samplers as it creates them.
    m_usage->setRoot(root);
    m_usage->initialize(UsageCpu | UsageMemory | UsageGpu | UsageGpuMemory | UsageGpuEngine | UsageNetwork, vendor, renderer, periodMs);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(8);
    QFont valueFont(QStringLiteral("Arial"));
    valueFont.setPixelSize(16);
    const std::pair<RoundProgressBar*, const char*> titles[] = {{cpuUsage, "CPU"},         {memUsage, "Memory"},
                                                               {netSendUsage, "Send"},     {gpuUsage, "GPU"},
                                                               {gpuMemUsage, "GPU Memory"}, {videoEngineUsage, "Video Engine"}};
    for (const auto& title : titles)
        title.first->setTitle(QLatin1String(title.second), titleFont, valueFont, 1.0, true);
    // The link speed is known only once the sampler is initialized; it is 0 when network sampling
    // could not start.
    netSendUsage->setRange(0.0, double(m_usage->networkLinkSpeed()));
    netSendUsage->setDecimals(0);
    netSendUsage->setFormat(QStringLiteral("%byte"));
    gpuUsage->setToolTip(renderer);

    // The signals are emitted on the sampling thread, while the gauges live on the user-interface
    // thread. Qt's default connection type therefore queues each value, and setValue runs on the
    // user-interface thread.
    connect(m_usage, &SystemUsage::cpuUsage, cpuUsage, qOverload<double>(&RoundProgressBar::setValue));
    connect(m_usage, &SystemUsage::memoryUsage, memUsage, qOverload<double>(&RoundProgressBar::setValue));
    connect(m_usage, &SystemUsage::gpuUsage, gpuUsage, qOverload<double>(&RoundProgressBar::setValue));
    connect(m_usage, &SystemUsage::gpuMemoryUsage, gpuMemUsage, qOverload<double>(&RoundProgressBar::setValue));
    connect(m_usage, &SystemUsage::gpuEngineUsage, videoEngineUsage, qOverload<double>(&RoundProgressBar::setValue));
    // This signal carries an int, hence the other overload.
    connect(m_usage, &SystemUsage::networkUploadUsage, netSendUsage, qOverload<int>(&RoundProgressBar::setValue));
}

void SimpleSystemUsageWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_usage)
        m_usage->play();
}

void SimpleSystemUsageWidget::hideEvent(QHideEvent* event)
{
    // A paused sampler keeps its thread, but its ticks return before reading anything.
    QWidget::hideEvent(event);
    if (m_usage)
        m_usage->pause();
}
