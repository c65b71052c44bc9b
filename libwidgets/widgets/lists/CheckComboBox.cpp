/*
 * The check states live in the items of a standard model, and the closed box only shows a text
 * derived from them. A press on a row toggles its item, the model reports the change, and
 * modelDataChanged() rewrites the text and then emits the global state. Adding an item or setting
 * one of the texts refreshes the display directly, without that signal.
 */
#include "libwidgets/widgets/lists/CheckComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStandardItemModel>

CheckComboBox::QCheckListStyledItemDelegate::QCheckListStyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

CheckComboBox::QCheckListStyledItemDelegate::~QCheckListStyledItemDelegate() = default;

void CheckComboBox::QCheckListStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const
{
    // The option is const, so the flag is cleared on a copy; the selection highlight then leaves
    // the decoration out.
    QStyleOptionViewItem plain = option;
    plain.showDecorationSelected = false;
    QStyledItemDelegate::paint(painter, plain, index);
}

CheckComboBox::CheckComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel())
{
    setModel(m_model);
    // Only an editable combo box has a line edit, which is needed to show a text that belongs to
    // no single row. Read-only keeps the user from typing into it.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    setItemDelegate(new QCheckListStyledItemDelegate(this));
    // Clears a selection as soon as it is made, so the summary never stays highlighted.
    connect(lineEdit(), &QLineEdit::selectionChanged, lineEdit(), &QLineEdit::deselect);
    // Connected by name at run time: renaming the slot still compiles but breaks the toggling. It
    // is tied to the view that exists now.
    connect(view(), SIGNAL(pressed(QModelIndex)), this, SLOT(itemPressed(QModelIndex)));
    connect(m_model, &QStandardItemModel::dataChanged, this, &CheckComboBox::modelDataChanged);
}

CheckComboBox::~CheckComboBox()
{
    // The model has no parent: hand the views an empty model of the box's own before freeing it.
    setModel(new QStandardItemModel(this));
    delete m_model;
}

QStandardItem* CheckComboBox::addCheckItem(const QString& label, const QVariant& data, Qt::CheckState checkState)
{
    auto* item = new QStandardItem(label);
    item->setCheckState(checkState);
    // This is the default role of QStandardItem::data(), not the Qt::UserRole that
    // QComboBox::currentData() reads by default.
    item->setData(data, Qt::UserRole + 1);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    m_model->appendRow(item);
    // Appending a row does not emit dataChanged, so the text must be refreshed here.
    updateText();
    return item;
}

void CheckComboBox::setNoneCheckedText(const QString& text)
{
    m_noneCheckedText = text;
    updateText();
}

void CheckComboBox::setAllCheckedText(const QString& text)
{
    m_allCheckedText = text;
    updateText();
}

void CheckComboBox::setUnknownlyCheckedText(const QString& text)
{
    m_unknownText = text;
    updateText();
}

// Counts checked and unchecked rows and compares each count with the total: two checked of three
// give SomeChecked. An empty list or a single partly checked row gives UnknownChecked.
int CheckComboBox::globalCheckState() const
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return UnknownChecked;
    int checked = 0;
    int unchecked = 0;
    for (int row = 0; row < rows; ++row) {
        // A row that has no check state yields 0 here, which equals Qt::Unchecked.
        const int state = m_model->item(row)->data(Qt::CheckStateRole).toInt();
        if (state == Qt::Checked)
            ++checked;
        else if (state == Qt::Unchecked)
            ++unchecked;
        else
            return UnknownChecked;
    }
    if (checked == rows)
        return AllChecked;
    if (unchecked == rows)
        return NoneChecked;
    return SomeChecked;
}

void CheckComboBox::updateText()
{
    QString text;
    switch (globalCheckState()) {
    case NoneChecked:
        text = m_noneCheckedText;
        break;
    case AllChecked:
        text = m_allCheckedText;
        break;
    case UnknownChecked:
        text = m_unknownText;
        break;
    // Some but not all rows are checked: their texts are joined in row order, such as "Red, Blue".
    default: {
        QStringList texts;
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->item(row)->checkState() == Qt::Checked)
                texts << m_model->item(row)->text();
        text = texts.join(QStringLiteral(", "));
        break;
    }
    }
    lineEdit()->setText(text);
}

void CheckComboBox::modelDataChanged()
{
    updateText();
    // Sent after the text is updated, and on each data change, even when the global state stays
    // the same.
    emit globalCheckStateChanged(globalCheckState());
}

void CheckComboBox::itemPressed(QModelIndex index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!item)
        return;
    // A partly checked row becomes checked. The change comes back through the model's dataChanged
    // signal, so nothing else needs updating here.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        showPopup();
        // The press is consumed, so the line edit never handles it and a click on the text only
        // opens the list.
        return true;
    }
    return false;
}
