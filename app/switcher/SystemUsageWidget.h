#pragma once
// The "SYSTEM" tab: round gauges of CPU, memory, GPU, network and disk use, one per measurement
// the usage sampler really takes, fed once a second while the tab is shown, and the number of
// network connections of the input slots, counted every second.
//
// Thread: the user-interface thread; the sampler's values arrive queued from its pulse thread.

#include "app/system/SystemUsage.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

class Ui_SystemUsageWidget {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* container = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;

    void setupUi(QWidget* panel);
};

class SystemUsageWidget : public QWidget {
    Q_OBJECT
public:
    explicit SystemUsageWidget(QWidget* parent = nullptr);
    ~SystemUsageWidget() override;

    // Creates the sampler and the gauges of what it measures; once. root and periodMs as for
    // SystemUsage (tests read a fixed tree faster).
    void initialize(const QString& root = QStringLiteral("/"), unsigned int periodMs = 1000);
    // The gauges for the measurements in types, fed by sampler (which may be null).
    void buildGauges(SystemUsageTypes types, SystemUsage* sampler, int linkSpeed, const QString& renderer);
    SystemUsage* systemUsage() const { return m_systemUsage; }
    // The connections of the slots now: remote streams, NDI sources and "rtmp://" movies.
    static int connectionCount();

signals:
    void connectionChanged(int count);

public slots:
    void connectCheck();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui_SystemUsageWidget* ui;
    QTimer m_checkTimer;
    SystemUsage* m_systemUsage = nullptr;
};
