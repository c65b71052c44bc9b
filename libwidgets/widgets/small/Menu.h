#pragma once
// The program's pop-up menu: translucent background (the style paints rounded menus) and a
// signal when the pointer leaves. User-interface thread; owned by its Qt parent.

#include <QMenu>

class Menu : public QMenu {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);
    Menu(const QString& title, QWidget* parent = nullptr);

signals:
    void leaved();

protected:
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
