/*
 * Builds a mapping row from a label, a learn field and a clear button, and leaves their
 * arrangement and sizes to layOutBindingRow.
 */
#include "app/midi/MidiItem.h"

#include "app/hotkeys/BindingPages.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"

#include <QLabel>
#include <QToolButton>

MidiItem::MidiItem(QWidget* parent)
    : QWidget(parent), m_nameLabel(new QLabel(this)), m_keySequence(new MidiSequenceEdit(this)),
      m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("MidiItem"));
    resize(301, 24);
    layOutBindingRow(this, m_nameLabel, m_keySequence, m_clear);
}
