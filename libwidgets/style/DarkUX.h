#pragma once
// The one object that owns the application's dark look: the dark palette handed to the
// application (Window and Base tinted to 8,500 K), an untinted copy of it, the two greys of
// transparency checkerboards (0 light, 1 dark; views tile a 16 x 16 pixmap of 8 x 8 squares)
// and the one DarkFusionStyle. Start-up creates it after the application object and hands
// style() to QApplication::setStyle (the application then owns and deletes the style; this
// object never does) and palette() to QApplication::setPalette; main deletes it at the end.
// Reached through Singleton<DarkUX>::instance(). User-interface thread only.

#include "libcommon/core/Singleton.h"

#include <QColor>
#include <QMap>
#include <QPalette>
#include <QString>

class DarkFusionStyle;

class DarkUX : public Singleton<DarkUX> {
public:
    DarkUX();
    virtual ~DarkUX();

    // (Re)builds the checkerboard colours and both palettes; the same result every time.
    void initialize();

    QPalette& palette() { return m_palette; }
    QPalette& defaultPalette() { return m_defaultPalette; }
    // Replaces the live palette; the flag has no effect and the default palette stays.
    void setPalette(const QPalette& palette, bool flag = false);
    DarkFusionStyle* style() const { return m_style; }
    // The checkerboard colour for key (0 light, 1 dark); invalid for any other key.
    QColor color(int key) const { return m_colors.value(key, QColor()); }

    // A grey multiplied per channel by the colour of a black body at kelvin; alpha 255.
    static QColor colorCalc(const QColor& color, int kelvin);
    // The black-body factors (0..255) for kelvin; green can be negative below 1,000 K.
    static void getRGBfromTemperature(int& red, int& green, int& blue, unsigned kelvin);

    QString moduleVersion() const;

private:
    QPalette m_palette;
    QPalette m_defaultPalette;
    DarkFusionStyle* m_style = nullptr;
    QMap<int, QColor> m_colors;
};
