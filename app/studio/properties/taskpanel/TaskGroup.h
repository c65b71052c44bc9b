#pragma once
// The content area of a foldable group: a column of pages and action labels.

#include "libwidgets/widgets/small/Widget.h"

#include <QPixmap>

class ActionLabel;
class ActionPanelScheme;

class TaskGroup : public Widget {
    Q_OBJECT
public:
    TaskGroup(QWidget* parent, bool hasHeader);

    void setScheme(ActionPanelScheme* scheme);
    // Null gives false; with addToLayout false nothing is added (true all the same); with
    // addStretch the widget sits in a row with a stretch behind it.
    bool addActionLabel(ActionLabel* label, bool addToLayout, bool addStretch);
    bool addWidget(QWidget* widget, bool addToLayout, bool addStretch);
    // The content with its children on a transparent pixmap of its size.
    QPixmap transparentRender();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    ActionPanelScheme* m_scheme = nullptr;
    bool m_hasHeader = false;
};
