#pragma once
// A field that captures one key combination for a hot key: while it has focus every key press
// with its modifiers becomes the sequence (shown in portable text, so key files stay the same
// on every platform) and application shortcuts do not fire. It keeps the previous and a
// default sequence so editors can undo a capture or reset. User-interface thread; owned by its
// Qt parent.

#include <QKeySequence>
#include <QWidget>

class QKeyEvent;

class KeySequenceEdit : public QWidget {
    Q_OBJECT
public:
    explicit KeySequenceEdit(QWidget* parent = nullptr);
    ~KeySequenceEdit() override;

    QKeySequence keySequence() const { return m_keySequence; }
    QKeySequence oldKeySequence() const { return m_oldKeySequence; }
    // The label's text.
    QString text() const;

    static Qt::KeyboardModifiers translateModifiers(Qt::KeyboardModifiers state);
    // A macOS virtual key code of the ANSI keyboard as a Qt key; Qt::Key_unknown where none.
    static int convertToQtKey(int code);

signals:
    void keySequenceChanged(QKeySequence sequence);

public slots:
    void setKeySequence(const QKeySequence& sequence);
    void setOldKeySequence(const QKeySequence& sequence) { m_oldKeySequence = sequence; }
    void setDefaultKeySequence(const QKeySequence& sequence) { m_defaultKeySequence = sequence; }
    void clearKeySequence();
    void defaultKeySequence();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void processKeyPress(QKeyEvent* event);

    QKeySequence m_keySequence;
    QKeySequence m_oldKeySequence;
    QKeySequence m_defaultKeySequence;
};
