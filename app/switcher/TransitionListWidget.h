#pragma once
// The transition browser beside the switcher panel. Until it is built it is an empty frame
// with no items.
//
// Thread: the user-interface thread.

#include <QWidget>

class TransitionListWidget : public QWidget {
    Q_OBJECT
public:
    explicit TransitionListWidget(QWidget* parent = nullptr);
    ~TransitionListWidget() override;

    int itemCount() const;
    void loadItems();
    void clearItems();
};
