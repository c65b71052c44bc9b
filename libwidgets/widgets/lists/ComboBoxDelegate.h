#pragma once
// Item delegate of grouped combo-box lists: "separator" rows are a grey line 10 pixels high,
// "parent" rows enabled headings, "child" rows indented by four blanks (the row kind is the
// item's Qt::AccessibleDescriptionRole text). User-interface thread; owned by its Qt parent.

#include <QItemDelegate>

class ComboBoxDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ComboBoxDelegate(QObject* parent = nullptr);
    ~ComboBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
