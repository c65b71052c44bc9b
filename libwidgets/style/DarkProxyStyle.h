#pragma once
// A proxy style over any style chosen by key: scroll bars become transient, the empty part of
// a menu is filled with a solid colour, and each menu item gets a small numbered badge taken
// from an "&<digit>;" marker at the start of its text, while the marker and the shortcut text
// are left out of what is shown. Nothing in the system creates one; it is offered beside
// DarkFusionStyle. Owned by whoever installs it; user-interface thread only.

#include <QProxyStyle>

class DarkProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit DarkProxyStyle(const QString& key);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
