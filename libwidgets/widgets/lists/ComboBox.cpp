#include "libwidgets/widgets/lists/ComboBox.h"

#include "libwidgets/widgets/lists/ComboBoxDelegate.h"

#include <QStandardItemModel>
#include <QWheelEvent>

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

ComboBox::~ComboBox() = default;

QVariant ComboBox::currentData(int role) const
{
    return itemData(currentIndex(), role);
}

void ComboBox::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}

void ComboBox::ensureGroupedModel()
{
    if (m_model)
        return;
    // Both are children of the combo box, which frees them after its views.
    m_model = new QStandardItemModel(this);
    setModel(m_model);
    setItemDelegate(new ComboBoxDelegate(this));
}

void ComboBox::addParentItem(const QString& text)
{
    ensureGroupedModel();
    auto* item = new QStandardItem(text);
    item->setData(QStringLiteral("parent"), Qt::AccessibleDescriptionRole);
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    m_model->appendRow(item);
}

void ComboBox::addChildItem(const QString& text, const QVariant& data)
{
    // Without a heading first there is no grouped model yet: create it, so the row is kept.
    ensureGroupedModel();
    auto* item = new QStandardItem(text + QStringLiteral("    "));
    item->setData(QStringLiteral("child"), Qt::AccessibleDescriptionRole);
    item->setData(data, Qt::UserRole);
    m_model->appendRow(item);
}

ComboBoxListView::ComboBoxListView(QComboBox* combo)
    : QListView(nullptr)
    , m_combo(combo)
{
}

void ComboBoxListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
}
