#pragma once
// The program-output delay dialog. It keeps the layout type and index of the source chosen in
// its source list, which "DELAY SWITCH" puts on the delayed output. Until the dialog is built
// its list is empty and no source is chosen (-1, -1).
//
// Thread: the user-interface thread.

#include <QDialog>

class OutputDelaySetup : public QDialog {
    Q_OBJECT
public:
    explicit OutputDelaySetup(QWidget* parent = nullptr);
    ~OutputDelaySetup() override;

    void initModelBinding();
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    // The delay of the delayed output in seconds; 0 while no delay is set up.
    int duration() const { return m_duration; }
    // Test seam: the source as if the operator had chosen it.
    void choose(int layoutType, int layoutIndex)
    {
        m_layoutType = layoutType;
        m_layoutIndex = layoutIndex;
    }

private:
    int m_layoutType = -1;
    int m_layoutIndex = -1;
    int m_duration = 0;
};
