#pragma once
// The keyframe button of a property page: left arrow, diamond, right arrow for one keyframe
// kind (302 to 317), with three indicator flags (a key before, at and after the current frame).
//
// The arrows and the diamond come with the timeline proper; until then the button is one
// press area: a press adds the keyframe, or removes it when one lies at the current frame.
//
// Thread: the user-interface thread. Owned by its page.

#include <QWidget>

class KeyframeButton : public QWidget {
    Q_OBJECT
public:
    explicit KeyframeButton(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(48, 16); }

    void setKeyframeType(int type) { m_type = type; }
    int keyframeType() const { return m_type; }
    void keyframeStatus(bool previous, bool current, bool next)
    {
        m_previous = previous;
        m_current = current;
        m_next = next;
        update();
    }
    bool hasPrevious() const { return m_previous; }
    bool hasCurrent() const { return m_current; }
    bool hasNext() const { return m_next; }

signals:
    void addKeyframe(int type);
    void removeKeyframe(int type);
    void previousKeyframe(int type);
    void nextKeyframe(int type);

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_current)
            emit removeKeyframe(m_type);
        else
            emit addKeyframe(m_type);
        m_current = !m_current;
        update();
    }

private:
    int m_type = 0;
    bool m_previous = false;
    bool m_current = false;
    bool m_next = false;
};
