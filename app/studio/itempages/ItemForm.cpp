/*
 * Builds the small widgets that page forms are put together from, each created under the given
 * parent, which then owns it, and given the object name that lookups by name rely on. resetButton
 * and styleButton start from iconButton and change what differs.
 */
#include "app/studio/itempages/ItemForm.h"

#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace itemform {

// page must not have a layout yet, because the column installs itself as its layout. The grid is
// handed back through grid, which is written without a test and so must point to a variable.
QWidget* groupWithGrid(QWidget* page, const char* groupName, const char* gridName, QGridLayout** grid)
{
    auto* column = new QVBoxLayout(page);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QWidget(page);
    group->setObjectName(QString::fromLatin1(groupName));
    column->addWidget(group);
    auto* layout = new QGridLayout(group);
    layout->setObjectName(QString::fromLatin1(gridName));
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    *grid = layout;
    return group;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return text;
}

SpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* box = new SpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range is set first, so that the value meets the page's limits and not the box's
    // defaults.
    box->setRange(minimum, maximum);
    box->setValue(double(value), false);
    return box;
}

KeyframeButton* keyButton(QWidget* parent, const char* name)
{
    auto* button = new KeyframeButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The fixed policy holds the button at its size hint; the minimum lifts a smaller hint to 50 x
    // 20.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(50, 20);
    return button;
}

QToolButton* resetButton(QWidget* parent, const char* name)
{
    QToolButton* button = iconButton(parent, name, "refresh.png", false);
    // A click leaves the focus in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QStringLiteral(":/resources/appicons/") + QString::fromLatin1(icon)));
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    return button;
}

QToolButton* styleButton(QWidget* parent, const char* name, const char* icon, const char* letter)
{
    QToolButton* button = iconButton(parent, name, icon, true);
    // Looks for the same resource path iconButton built: with the letter "B", the text is set only
    // if the picture is absent.
    if (!QFile::exists(QStringLiteral(":/resources/appicons/") + QString::fromLatin1(icon)))
        button->setText(QString::fromLatin1(letter));
    // Undoes the auto-raise from iconButton, so the frame shows without the mouse over it.
    button->setAutoRaise(false);
    button->setMinimumSize(26, 26);
    button->setIconSize(QSize(14, 14));
    return button;
}

} // namespace itemform
