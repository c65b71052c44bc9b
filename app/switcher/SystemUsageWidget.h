#pragma once
// The system-usage gauges (CPU, memory, GPU). Until they are built it is an empty frame.
//
// Thread: the user-interface thread.

#include <QWidget>

class SystemUsageWidget : public QWidget {
    Q_OBJECT
public:
    explicit SystemUsageWidget(QWidget* parent = nullptr);
    ~SystemUsageWidget() override;

    // Creates the usage sampler and the gauges.
    void initialize();
};
