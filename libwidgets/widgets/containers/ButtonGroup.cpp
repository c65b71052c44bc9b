/*
 * Looks a button up by id and checks it; Qt emits toggled, not clicked.
 */
#include "libwidgets/widgets/containers/ButtonGroup.h"

#include <QAbstractButton>

ButtonGroup::ButtonGroup(QObject* parent)
    : QButtonGroup(parent)
{
}

void ButtonGroup::setValue(int id)
{
    if (QAbstractButton* b = button(id))
        b->setChecked(true);
}
