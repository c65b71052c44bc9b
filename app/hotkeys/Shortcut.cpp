/*
 * Builds a shortcut that remembers its default key and, in the second constructor, turns a press
 * into setValue() with a fixed text.
 */
#include "app/hotkeys/Shortcut.h"

Shortcut::Shortcut(const QKeySequence& key, const QString& name, const QString& text, QWidget* parent)
    : QShortcut(key, parent, nullptr, nullptr, Qt::WindowShortcut), m_name(name), m_text(text), m_defaultKey(key)
{
    setAutoRepeat(false);
}

Shortcut::Shortcut(const QKeySequence& key, const QString& name, const QString& text, const QString& value,
                   QWidget* parent)
    : Shortcut(key, name, text, parent)
{
    m_value = value;
    // Only this constructor makes the connection, so a press on a row without a value does not
    // emit setValue().
    connect(this, &QShortcut::activated, this, &Shortcut::activate);
}

void Shortcut::activate()
{
    emit setValue(m_value);
}
