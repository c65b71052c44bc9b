#pragma once
// Item delegate of the thumbnail lists: the item text below a top margin (orange when
// selected), a rounded orange frame around the selected item's image, and item sizes that make
// the columns fill the list's width. User-interface thread; owned by its Qt parent (normally
// the list).

#include <QItemDelegate>

class ItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ItemDelegate(QObject* parent = nullptr);

    void setRound(int round) { m_round = round; }
    void setTopMargin(int margin) { m_topMargin = margin; }
    void setEnableText(bool enable) { m_enableText = enable; }
    // Frame rectangle of the item image drawn last.
    QRect rect() const { return m_rect; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override;
    void drawDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                        const QPixmap& pixmap) const override;

private:
    mutable QRect m_rect;
    int m_topMargin = 5;
    int m_round = 5;
    bool m_enableText = true;
};
