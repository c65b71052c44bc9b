#pragma once
// A circular gauge: a disk with a blue wedge growing clockwise with the value, an inner disk,
// and centred text made from a format ("%v" value, "%p" percentage, "%connect" connection
// count, "%byte" byte rate), with an optional title above and a unit line below (title mode).
// A gauge that is not visible ignores new values. User-interface thread; owned by its Qt
// parent.

#include <QFont>
#include <QPair>
#include <QVector>
#include <QWidget>

class RoundProgressBar : public QWidget {
    Q_OBJECT
public:
    enum BarStyle { RingBar = 0, PieBar = 1, OutlineBar = 2 };
    enum FormatFlag { FormatValue = 1, FormatPercent = 2, FormatByte = 4, FormatConnect = 8 };

    explicit RoundProgressBar(QWidget* parent = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double value() const { return m_value; }
    void setNullPosition(double position);
    void setBarStyle(BarStyle style);
    void setOutlinePenWidth(double width);
    void setDataPenWidth(double width);
    void setDataColors(const QVector<QPair<double, QColor>>& stops);
    void setFormat(const QString& format);
    void resetFormat();
    void setDecimals(int count);
    int decimals() const { return m_decimals; }
    int formatFlags() const { return m_formatFlags; }
    void setTitle(const QString& title, const QFont& titleFont, const QFont& valueFont, double factor, bool titleMode);
    // The value line as drawn, and the unit line that goes with it.
    QString valueText(double value);
    QString unitText() const { return m_unit; }

public slots:
    void setRange(double min, double max);
    void setMinimum(double min);
    void setMaximum(double max);
    void setValue(double val);
    void setValue(int val);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void drawBackground(QPainter& p, const QRectF& baseRect);
    virtual void drawBase(QPainter& p, const QRectF& baseRect);
    virtual void drawValue(QPainter& p, const QRectF& baseRect, double value, double arcLength);
    virtual void calculateInnerRect(const QRectF& baseRect, double outerRadius, QRectF& innerRect, double& innerRadius);
    virtual void drawInnerBackground(QPainter& p, const QRectF& innerRect);
    virtual void drawText(QPainter& p, const QRectF& innerRect, double innerRadius, double value);
    virtual QString valueToText(double value) const;
    virtual void valueFormatChanged();

    void rebuildDataBrushIfNeeded();
    QString humanReadableSize(long long n) const;

private:
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    double m_nullPosition = 90;
    BarStyle m_barStyle = RingBar;
    double m_outlinePenWidth = 1;
    double m_dataPenWidth = 1;
    QVector<QPair<double, QColor>> m_gradientData;
    bool m_rebuildBrush = false;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
    int m_formatFlags = FormatPercent;
    QString m_title;
    mutable QString m_unit;
    QFont m_titleFont;
    QFont m_valueFont;
    // Title mode and spacing until setTitle gives them: the plain layout without a title.
    bool m_titleMode = false;
    double m_titleFactor = 1;
};
