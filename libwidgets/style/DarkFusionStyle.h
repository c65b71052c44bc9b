#pragma once
// The application's QStyle: a flat, dark, Fusion-like look drawn by this library on top of
// QCommonStyle. The dark-look object (DarkUX) creates the one instance; start-up hands it to
// QApplication::setStyle, after which the application owns and deletes it. Styles derived
// from it (the switcher's) change single elements: every element is reached through proxy().
// User-interface thread only; cached painting goes through QPixmapCache.

#include <QCommonStyle>

class DarkFusionStylePrivate;
class QStyleOptionTitleBar;

class DarkFusionStyle : public QCommonStyle {
    Q_OBJECT
public:
    DarkFusionStyle();
    ~DarkFusionStyle() override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QPalette& palette) override;

    QRect itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int alignment, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                        const QPixmap& pixmap) const override;
    QPalette standardPalette() const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;

protected:
    // For styles with private data of their own; sets no object name.
    explicit DarkFusionStyle(DarkFusionStylePrivate& dd);

private:
    Q_DECLARE_PRIVATE(DarkFusionStyle)
    void drawPushButtonPanel(const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const;
    void drawArrow(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const;
    void drawTitleButtonFrame(QPainter* painter, const QStyleOptionTitleBar* option,
                              const QRect& rect, bool hover, bool sunken) const;
};
