#pragma once
// The program's tree: a darker background and soft shadows at the top and bottom while more
// content lies beyond the edge. User-interface thread; owned by its Qt parent.

#include <QTreeWidget>

class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(QWidget* parent = nullptr);
    ~TreeWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shadow = true;
};
