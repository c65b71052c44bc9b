#pragma once
// The page of the input kind "Delay Monitor": puts the engine's output-delay source into a CAM
// slot, so the delayed picture is switched like any input. The page itself is empty.
//
// Thread: the user-interface thread; lives in the input configuration dialog's form.

#include <QWidget>

class ConfigDialog;

class OutputDelayConfig : public QWidget {
    Q_OBJECT
public:
    explicit OutputDelayConfig(QWidget* parent = nullptr);
    ~OutputDelayConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);

public slots:
    // Empties the slot, gives it the delay source, stores it in "CAMERA" and shows the slot
    // again on the Input tab of the dialog.
    void open();

private:
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
