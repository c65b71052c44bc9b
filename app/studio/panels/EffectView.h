#pragma once
// The studio's effect library panel as the window uses it: its effect stack (the effects of the
// presented object), the Effect menu's entries (an action's text names the effect, its data the
// effect's category) and "Remove Effect", and its registration as a drag source with the three
// drop targets.
//
// The effect tree, the drags and adding or removing effects come with the effect panel proper;
// until then the panel remembers the last request.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/facade/DragDropHandler.h"

#include <QString>
#include <QWidget>

class QAction;

class EffectStackView : public QWidget {
    Q_OBJECT
public:
    explicit EffectStackView(QWidget* parent = nullptr) : QWidget(parent) {}

    void presentView(KStudio::BaseEditor* object)
    {
        m_presented = object;
        ++m_presentations;
    }
    KStudio::BaseEditor* presented() const { return m_presented; }
    int presentations() const { return m_presentations; }

    // The object's effect page and its effect widgets, and their keyframe buttons at the
    // current frame; they come with the effect stack's pages.
    void keyframeStatus(KStudio::BaseEditor*) {}
    void addPageWidget(KStudio::BaseEditor*) {}
    void removePageWidget(KStudio::BaseEditor*) {}
    void addEffectWidget(KStudio::BaseEditor*) {}
    void removeEffectWidget(KStudio::BaseEditor*) {}
    void sortEffectWidget() {}

private:
    KStudio::BaseEditor* m_presented = nullptr;
    int m_presentations = 0;
};

class EffectView : public QWidget, public KStudio::DragDropHandler {
    Q_OBJECT
public:
    explicit EffectView(QWidget* parent = nullptr);

    // Registers the panel as a drag source with the canvas and the timeline's two areas.
    void initialize();
    EffectStackView* effectStackView() const { return m_stack; }

    // The last Effect menu request: the effect's name and its category.
    QString requestedEffect() const { return m_effect; }
    QString requestedCategory() const { return m_category; }
    int removals() const { return m_removals; }

    bool onDragEnter(QEvent*, QPointF&) override { return false; }
    void onDragLeave() override {}
    bool onDragMove(KStudio::HandlerType, unsigned int, QPointF&) override { return true; }
    void onDragDropped(KStudio::HandlerType, QPointF&) override {}

public slots:
    void setEffect(QAction* action);
    void removeEffect() { ++m_removals; }

private:
    EffectStackView* m_stack;
    QString m_effect;
    QString m_category;
    int m_removals = 0;
};
