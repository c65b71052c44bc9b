#pragma once
// The compact block of six round gauges in the switcher panel: CPU, memory, network send rate,
// GPU load, GPU memory and GPU video engine. It owns a SystemUsage and lets it sample only while
// the block is shown.
//
// Thread: the user-interface thread.

#include <QWidget>

class QGridLayout;
class RoundProgressBar;
class SystemUsage;

class SimpleSystemUsageWidget : public QWidget {
    Q_OBJECT
public:
    explicit SimpleSystemUsageWidget(QWidget* parent = nullptr);
    ~SimpleSystemUsageWidget() override;

    // Starts the sampler and wires it to the gauges; call once. root: the folder the kernel's
    // files are read under ("/" on a running system); periodMs: the sampling period.
    void initialize(const QString& root = QStringLiteral("/"), unsigned int periodMs = 1000);

    SystemUsage* usage() const { return m_usage; }
    RoundProgressBar* gauge(const char* objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QGridLayout* gridLayout;
    RoundProgressBar* cpuUsage;
    RoundProgressBar* memUsage;
    RoundProgressBar* netSendUsage;
    RoundProgressBar* gpuUsage;
    RoundProgressBar* gpuMemUsage;
    RoundProgressBar* videoEngineUsage;
    SystemUsage* m_usage = nullptr;
};
