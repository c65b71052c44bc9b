#pragma once
// The program's list widget: files dropped from outside are reported as local paths, an item
// dragged inside the list is reported as a move onto another item (the owner moves it), the
// background and soft top and bottom scroll shadows are painted by the list, a single-selection
// list never loses its selection, an item that changes its size (a new picture, another text)
// is laid out again so that all of it takes clicks, and the list remembers the input slot
// (layout type and index) it belongs to. User-interface thread; owned by its Qt parent.

#include <QListWidget>

class IListItem;

class ListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);
    ~ListWidget() override;

    // The first item in row order that carries media and has that identifier; null when none.
    IListItem* findItem(const QString& id) const;
    void setViewportMargins(int left, int top, int right, int bottom);
    void shadow(bool on) { m_shadow = on; }
    void setLayoutType(int type, int index);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    void dragDropFiles(QStringList files);
    void itemSelectionChanged(int idx);
    void itemMoved(QListWidgetItem* from, QListWidgetItem* to);

private slots:
    void itemSelectionChange();
    void setCurrentRowSlot(int idx);
    void itemClick(QListWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QSize viewportSizeHint() const override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

private:
    bool m_pressed = false;
    QPoint m_pressPos;
    bool m_shadow = true;
    QListWidgetItem* m_dragItem = nullptr;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
};
