#pragma once
// The program's font list: previews the highlighted font through a signal (and the current one
// again when the pop-up closes, so a preview reverts) and never changes on the wheel.
// User-interface thread; owned by its Qt parent.

#include <QFontComboBox>

class FontComboBox : public QFontComboBox {
    Q_OBJECT
public:
    explicit FontComboBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void highlightFontChanged(QFont font);

private slots:
    void highlighted(QString value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
