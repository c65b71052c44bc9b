#pragma once
// A combo box whose pop-up list holds check boxes; the closed box shows a summary of what is
// checked (the checked texts, or the none/all/unknown texts). User-interface thread; owned by
// its Qt parent; owns its model.

#include <QComboBox>
#include <QStyledItemDelegate>

class QStandardItem;
class QStandardItemModel;

class CheckComboBox : public QComboBox {
    Q_OBJECT
public:
    // What globalCheckState() reports.
    enum GlobalCheckState { NoneChecked = 0, SomeChecked = 1, AllChecked = 2, UnknownChecked = 3 };

    class QCheckListStyledItemDelegate : public QStyledItemDelegate {
    public:
        explicit QCheckListStyledItemDelegate(QObject* parent = nullptr);
        ~QCheckListStyledItemDelegate() override;
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    };

    explicit CheckComboBox(QWidget* parent = nullptr);
    ~CheckComboBox() override;

    QStandardItem* addCheckItem(const QString& label, const QVariant& data, Qt::CheckState checkState);
    void setNoneCheckedText(const QString& text);
    void setAllCheckedText(const QString& text);
    void setUnknownlyCheckedText(const QString& text);
    int globalCheckState() const;
    void updateText();
    QStandardItemModel* checkModel() const { return m_model; }

signals:
    void globalCheckStateChanged(int state);

private slots:
    void modelDataChanged();
    void itemPressed(QModelIndex index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItemModel* m_model = nullptr;
    QString m_noneCheckedText;
    QString m_allCheckedText;
    QString m_unknownText;
};
