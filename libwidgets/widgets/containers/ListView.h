#pragma once
// A list view that shows only a rounded dark-grey panel (its items are not painted), used as a
// plain backdrop. User-interface thread; owned by its Qt parent.

#include <QListView>

class ListView : public QListView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
