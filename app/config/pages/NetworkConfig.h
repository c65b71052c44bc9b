#pragma once
// The input page for network streams, SRT, HLS and NDI sources of a CAM slot in the input configuration
// dialog. For now it only remembers the slot it is bound to; choosing its input kind empties
// the slot and starts nothing.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include <QWidget>

class NetworkConfig : public QWidget {
public:
    explicit NetworkConfig(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("NetworkConfig")); }

    void setLayoutType(int layoutType, int layoutIndex)
    {
        m_layoutType = layoutType;
        m_layoutIndex = layoutIndex;
    }
    // Opens the page's current choice; nothing yet.
    void ndiDeviceChange(void*) {}
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }

private:
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
