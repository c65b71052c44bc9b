#pragma once
// The foldable editor of one effect object of a scene object: a header bar (fold, eye, title,
// reset, delete) over one row per parameter of the effect's model (numbers, switches, choices,
// colours, buttons) and the keyframe button of the effect channel. Every edit writes a new model
// into the effect object as a named undo step and keeps its keyframes up to date.
//
// Thread: the user-interface thread. Created and deleted by the effect stack; "Delete Effect"
// destroys the effect object, which takes this editor with it (deferred while its own slot runs).

#include "libeffect/model/EffectModel.h"

#include <QMap>
#include <QWidget>

class KeyframeButton;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace KStudio {
class BaseEditor;
class EffectEditor;
} // namespace KStudio

struct Ui_CollapsibleWidget {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* decoframe = nullptr;
    QGridLayout* Layout2 = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* collapseBtn = nullptr;
    QToolButton* enabledBtn = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QToolButton* resetBtn = nullptr;
    QToolButton* deleteBtn = nullptr;
    QFrame* widgetFrame = nullptr;
    void setupUi(QWidget* editor);
};

class CollapsibleWidget : public QWidget {
    Q_OBJECT
public:
    CollapsibleWidget(KStudio::EffectEditor* effect, const EffectModel& model, QWidget* parent = nullptr);
    ~CollapsibleWidget() override;

    KStudio::EffectEditor* effectEditor() const { return m_effect; }
    void updateObject();
    void updateKeyframeStatus(KStudio::BaseEditor* editor);
    void dragingStart();
    void dragingFinish();
    static void clearLayout(QLayout* layout);

    const EffectModel& model() const { return m_model; }
    Ui_CollapsibleWidget& form() { return ui; }
    QLabel* title() const { return m_title; }
    KeyframeButton* keyframeButton() const { return m_keyframe; }
    QWidget* row(const QString& name) const { return m_rows.value(name); }
    bool isUnfolded() const { return m_unfolded; }

signals:
    void collapseChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void visibleEffect(bool on);
    void resetEffect();
    void deleteEffect();
    void valueChanged(double value, bool firstValue);
    void valueChanged(double value);
    void valueChanged();
    void buttonClicked();
    void collapseChanged(bool value);
    void addKeyframe(int type);
    void removeKeyframe(int type);
    void previousKeyframe(int type);
    void nextKeyframe(int type);

private:
    Ui_CollapsibleWidget ui;
    QMap<QString, QWidget*> m_rows;
    QList<QObject*> m_rowObjects;
    QVBoxLayout* m_parameters = nullptr;
    QHBoxLayout* m_colourRow = nullptr;
    QLabel* m_title = nullptr;
    KeyframeButton* m_keyframe = nullptr;
    EffectModel m_model;
    KStudio::EffectEditor* m_effect = nullptr;
    bool m_unfolded = true;
};
