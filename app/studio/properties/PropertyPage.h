#pragma once
// What every page of the property panel shares: the panel it serves, its keyframe buttons
// (whose presses it passes on as its own signals) and its reset buttons.
//
// Thread: the user-interface thread. Owned by the panel (Qt parent).

#include <QWidget>

class KeyframeButton;
class PropertyView;
class QToolButton;

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // Stores the panel, hides the keyframe buttons inside the live program and passes their
    // presses on.
    virtual void initialize(PropertyView* view);
    PropertyView* view() const { return m_view; }

signals:
    void addKeyframe(int type);
    void removeKeyframe(int type);
    void previousKeyframe(int type);
    void nextKeyframe(int type);

protected:
    // A keyframe button of the page for one keyframe kind.
    KeyframeButton* addKeyButton(QWidget* parent, const QString& name, int type);
    // A reset button ("Reset" as tool tip).
    QToolButton* addResetButton(QWidget* parent, const QString& name);

    PropertyView* m_view = nullptr;
    QList<KeyframeButton*> m_keyButtons;
};
