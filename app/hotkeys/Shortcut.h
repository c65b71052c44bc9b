#pragma once
// One keyboard hotkey of the main window: a window shortcut (it fires only while the main window
// is the active window) with its untranslated name, the text shown for it, the key it was built
// with and, for the shortcuts that set a control value, the value text it sends. Auto-repeat is
// off, so holding a key down fires once.
//
// Thread: the user-interface thread.

#include <QKeySequence>
#include <QShortcut>
#include <QString>

class Shortcut : public QShortcut {
    Q_OBJECT
public:
    Shortcut(const QKeySequence& key, const QString& name, const QString& text, QWidget* parent);
    // activated() emits setValue(value).
    Shortcut(const QKeySequence& key, const QString& name, const QString& text, const QString& value,
             QWidget* parent);

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    const QKeySequence& defaultKey() const { return m_defaultKey; }
    const QString& value() const { return m_value; }

signals:
    void setValue(QString value);

public slots:
    void activate();

private:
    QString m_name;
    QString m_text;
    QKeySequence m_defaultKey;
    QString m_value;
};
