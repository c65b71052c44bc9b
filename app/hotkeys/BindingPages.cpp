/*
 * Builds the widget tree of the binding pages and takes its rows down again. buildBindingPages
 * returns one container per title; bindingColumn gives a container its layout, and addBindingRow
 * appends rows to that column. clearBindingPages leaves the containers standing without a layout,
 * so that bindingColumn can start afresh on them. No state is kept here: Qt's parent links hold
 * the ownership.
 */
#include "app/hotkeys/BindingPages.h"

#include "libwidgets/widgets/lists/ListWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Empties a layout and deletes its widgets, since a layout does not own them. A nested layout is
// its own item, so it is deleted once, as a layout; for other items the widget and the item go
// separately.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            delete nested;
        } else {
            delete item->widget();
            delete item;
        }
    }
}
} // namespace

// names must hold at least as many entries as titles. Row numbers are used directly as stack
// indexes, so list and stack should come in empty.
QList<QWidget*> buildBindingPages(QWidget* host, ListWidget* list, QStackedWidget* stack, const QStringList& titles,
                                  const BindingPageNames* names, const QRect& containerGeometry)
{
    auto* grid = new QGridLayout(host);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    list->setObjectName(QStringLiteral("listWidget"));
    list->setMaximumWidth(150);
    list->setFocusPolicy(Qt::NoFocus);
    stack->setObjectName(QStringLiteral("stackedWidget"));
    QList<QWidget*> containers;
    // Sorting is off while the items go in, because a sorting list could put a title on another
    // row than its page's index.
    const bool sorting = list->isSortingEnabled();
    list->setSortingEnabled(false);
    for (int i = 0; i < titles.size(); ++i) {
        list->addItem(titles.at(i));
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(names[i].page));
        auto* column = new QVBoxLayout(page);
        column->setObjectName(QString::fromLatin1(names[i].layout));
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(QString::fromLatin1(names[i].scroll));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The container follows the viewport's width, which matters as there is no horizontal
        // scroll bar to reach anything wider.
        scroll->setWidgetResizable(true);
        auto* container = new QWidget;
        container->setObjectName(QString::fromLatin1(names[i].container));
        if (containerGeometry.isValid())
            container->setGeometry(containerGeometry);
        scroll->setWidget(container);
        column->addWidget(scroll);
        stack->addWidget(page);
        containers.append(container);
    }
    list->setSortingEnabled(sorting);
    grid->addWidget(list, 0, 0);
    grid->addWidget(stack, 0, 1);
    QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    return containers;
}

// The container must not have a layout yet, as Qt does not replace an existing one.
QVBoxLayout* bindingColumn(QWidget* container)
{
    auto* column = new QVBoxLayout(container);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

void addBindingRow(QVBoxLayout* column, QWidget* row, QLabel* label, const QString& name, const QString& text,
                   int labelWidth)
{
    row->setObjectName(name);
    // One fixed width for a column's labels makes the fields beside them start at the same place.
    label->setFixedWidth(labelWidth);
    label->setText(text);
    column->addWidget(row);
}

// Adding the three widgets to the layout makes them children of row, so deleting the row later
// deletes them too.
void layOutBindingRow(QWidget* row, QLabel* label, QWidget* field, QToolButton* clear)
{
    auto* layout = new QHBoxLayout(row);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(row->style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0, 24, 0);
    label->setObjectName(QStringLiteral("nameLabel"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setObjectName(QStringLiteral("keySequence"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Label and button keep a stretch of 0, so the spare width goes to the field.
    policy.setHorizontalStretch(1);
    field->setSizePolicy(policy);
    field->setMinimumHeight(24);
    clear->setObjectName(QStringLiteral("clear"));
    clear->setIcon(QIcon(QStringLiteral(":/resources/appicons/deleffect.png")));
    clear->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(clear);
}

void clearBindingPages(const QList<QWidget*>& containers)
{
    for (QWidget* container : containers)
        if (QLayout* layout = container->layout()) {
            // The rows go first, as deleting the layout alone would leave them as visible children
            // of the container.
            clearLayout(layout);
            delete layout;
        }
}
