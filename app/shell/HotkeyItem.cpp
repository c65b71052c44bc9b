/*
 * Creates the label, key field and clear button as children of the row, which deletes them with
 * it, and leaves their arrangement to layOutBindingRow().
 */
#include "app/shell/HotkeyItem.h"

#include "app/hotkeys/BindingPages.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"

#include <QLabel>
#include <QToolButton>

HotkeyItem::HotkeyItem(QWidget* parent)
    : QWidget(parent), m_nameLabel(new QLabel(this)), m_keySequence(new KeySequenceEdit(this)),
      m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("HotkeyItem"));
    resize(498, 24);
    layOutBindingRow(this, m_nameLabel, m_keySequence, m_clear);
}
