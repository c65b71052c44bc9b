#pragma once
// The item pages of web-page and chat objects. The web page's address and low latency are
// written as one undo step when they change; Interact switches every web-page object that
// shows the same source, in any scene, without an undo step. The chat page writes the one field
// of its chat layout that its control changed, without an undo step.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/WebPageForms.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

class BrowserProperty : public QWidget, public Ui::BrowserProperty {
    Q_OBJECT
public:
    explicit BrowserProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};

class ChatProperty : public QWidget, public Ui::ChatProperty {
    Q_OBJECT
public:
    explicit ChatProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

    // Opacity in percent and alpha: percent x 2.55 truncated, alpha / 2.55 halves upward.
    static int alphaOf(int percent);
    static int percentOf(int alpha);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};
