#pragma once
// The PTZ panel (pan, tilt, zoom and presets of the slot's camera). Until camera control is
// built it is an empty frame.
//
// Thread: the user-interface thread.

#include <QWidget>

class PTZWidget : public QWidget {
    Q_OBJECT
public:
    explicit PTZWidget(QWidget* parent = nullptr);
    ~PTZWidget() override;

    // Reads the camera slots' PTZ settings again (after a project's inputs were loaded).
    void initialize() { ++m_initializations; }
    int initializations() const { return m_initializations; }

private:
    int m_initializations = 0;

};
