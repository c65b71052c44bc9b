#pragma once
// A list widget whose drags carry a picture of the selected rows. User-interface thread; owned
// by its Qt parent.

#include <QListWidget>

class SimpleListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit SimpleListWidget(QWidget* parent = nullptr);
    ~SimpleListWidget() override;

    // The picture a drag of the current selection shows.
    QPixmap dragPixmap() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
