#pragma once
// A label that shows its text elided to the available width (the full text in the tool tip)
// and lets the user edit it in place: a click opens a line edit over it; Escape undoes and
// ends the edit; the finished text is cleaned of control characters and blanks around it.
// User-interface thread; owned by its Qt parent; owns its editor.

#include <QLabel>

class QLineEdit;

class CroppingLabel : public QLabel {
    Q_OBJECT
public:
    explicit CroppingLabel(QWidget* parent = nullptr);
    ~CroppingLabel() override;

    void setText(const QString& text);
    QString fullText() const { return m_fullText; }
    void setElideMode(Qt::TextElideMode mode) { m_elideMode = mode; }
    void setEditable(bool editable);
    bool isEditing() const { return m_editing; }
    void editBegin();
    void showTextEdit();
    void hideTextEdit();
    void setElidedText();
    QLineEdit* editor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editFinished(QString newText);
    void editRemoved();
    void clicked();

public slots:
    void minimizeMaximumWidth();

private slots:
    void editingFinished();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_lineEdit = nullptr;
    bool m_editing = false;
    bool m_editable = true;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    QString m_fullText;
};
