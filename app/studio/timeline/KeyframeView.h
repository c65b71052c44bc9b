#pragma once
// The keyframe panel: a foldable "Animation" section with the easing curves (each drawn as a
// small graph), the closed path, section and trail boxes, and the "Easing" group with In, Out
// and Duration. It reloads itself when a property of the keyframe it listens to changes and
// writes the chosen easing back to its keyframe as one undo step.
//
// Nothing places the panel yet and nothing makes a keyframe current: setKeyframe() is where a
// host hands it one. Thread: the user-interface thread; the keyframe is not owned.

#include "libkinetstudio/model/PropertySetListener.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QStackedWidget;
class QToolButton;
class SpinBox;

namespace KStudio {
class BaseEditor;
}

class KeyframeView : public QWidget, public KStudio::PropertySetListener {
    Q_OBJECT
public:
    explicit KeyframeView(QWidget* parent = nullptr);

    // Fills the easing list afresh and makes its connections (once each, however often called).
    void initialize();
    void presentView(KStudio::BaseEditor*) {}
    void updateChanged(KStudio::BaseEditor* keyframe);
    void onPropertyChanged(KStudio::PropertySet* set, KStudio::PropertyBase* property) override;
    void blockSignal(bool block);

    // The keyframe the panel edits (none by default).
    void setKeyframe(KStudio::BaseEditor* keyframe) { m_keyframe = keyframe; }
    KStudio::BaseEditor* keyframe() const { return m_keyframe; }

    QToolButton* animationButton() const { return m_toolButton; }
    QFrame* animationFrame() const { return m_animationFrame; }
    QComboBox* easing() const { return m_easing; }
    QCheckBox* closedCurve() const { return m_closedCurve; }
    QCheckBox* section() const { return m_section; }
    QCheckBox* trail() const { return m_trail; }
    SpinBox* startFrame() const { return m_startFrame; }
    SpinBox* endFrame() const { return m_endFrame; }
    SpinBox* duration() const { return m_duration; }

public slots:
    void changed();

private:
    void createCurveIcons();

    KStudio::BaseEditor* m_keyframe = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QToolButton* m_toolButton = nullptr;
    QFrame* m_animationFrame = nullptr;
    QComboBox* m_easing = nullptr;
    QCheckBox* m_closedCurve = nullptr;
    QCheckBox* m_section = nullptr;
    QCheckBox* m_trail = nullptr;
    SpinBox* m_startFrame = nullptr;
    SpinBox* m_endFrame = nullptr;
    SpinBox* m_duration = nullptr;
};
