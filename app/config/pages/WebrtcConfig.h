#pragma once
// The input page for guest calls of a CAM slot in the input configuration
// dialog. For now it only remembers the slot it is bound to; choosing its input kind empties
// the slot and starts nothing.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include <QWidget>

class WebrtcConfig : public QWidget {
public:
    explicit WebrtcConfig(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("WebrtcConfig")); }

    void setLayoutType(int layoutType, int layoutIndex)
    {
        m_layoutType = layoutType;
        m_layoutIndex = layoutIndex;
    }
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }

private:
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
