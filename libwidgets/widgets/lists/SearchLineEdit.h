#pragma once
// A search field with a clear button inside its right edge, shown while there is text; a click
// on the button empties the field and reports it. User-interface thread; owned by its Qt
// parent; the button is its child.

#include <QLabel>
#include <QLineEdit>

class LineEditButton : public QLabel {
    Q_OBJECT
public:
    LineEditButton();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class SearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchLineEdit(QWidget* parent = nullptr);
    ~SearchLineEdit() override;

    LineEditButton* clearButton() { return &m_clearButton; }

signals:
    void clearButtonClicked();

private slots:
    void textChanged(QString text);
    void clearText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool overClearButton(const QPoint& pos) const;

    LineEditButton m_clearButton;
};
