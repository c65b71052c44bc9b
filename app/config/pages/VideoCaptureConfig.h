#pragma once
// The input page for camera, DeckLink and AJA inputs with connection, format, alpha and audio of a CAM slot in the input configuration
// dialog. For now it only remembers the slot it is bound to; choosing its input kind empties
// the slot and starts nothing.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include <QWidget>

class VideoCaptureConfig : public QWidget {
public:
    explicit VideoCaptureConfig(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("VideoCaptureConfig")); }

    void setLayoutType(int layoutType, int layoutIndex)
    {
        m_layoutType = layoutType;
        m_layoutIndex = layoutIndex;
    }
    // Starts the device of the list's entry; nothing yet.
    void videoDeviceChange(int) {}
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }

private:
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
