#pragma once
// A plain container filled with the dark window colour. User-interface thread; owned by its Qt
// parent.

#include <QWidget>

class Widget : public QWidget {
    Q_OBJECT
public:
    explicit Widget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
