#pragma once
// The transition browser beside the switcher panel. Until it is built it is an empty frame
// with no items.
//
// Thread: the user-interface thread.

#include "app/switcher/TransitionWidget.h"

#include <QPointer>
#include <QWidget>

class TransitionListWidget : public QWidget {
    Q_OBJECT
public:
    explicit TransitionListWidget(QWidget* parent = nullptr);
    ~TransitionListWidget() override;

    int itemCount() const;
    void loadItems();
    void clearItems();
    // Attaches the browser to the transition panel it browses for; flag is kept for it.
    void seCurrentItem(TransitionWidget* widget, bool flag);
    TransitionWidget* currentPanel() const { return m_panel; }
    bool currentFlag() const { return m_flag; }

private:
    QPointer<TransitionWidget> m_panel;
    bool m_flag = false;
};
