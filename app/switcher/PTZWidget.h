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
    // Shows the camera of the CAM slot index (the tile the operator clicked).
    void cameraChange(int index) { m_camera = index; }
    int camera() const { return m_camera; }

private:
    int m_initializations = 0;
    int m_camera = 0;

};
