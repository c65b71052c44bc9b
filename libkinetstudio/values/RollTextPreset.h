#pragma once
// Settings of a scrolling-text object: a rich-text document, or the texts of OSC messages in
// one font and colour.

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>

namespace KStudio {

struct RollTextPreset {
    RollTextPreset();

    bool operator==(const RollTextPreset& o) const
    {
        return direction == o.direction && speed == o.speed && color == o.color && html == o.html &&
               oscMode == o.oscMode && font == o.font && oscPort == o.oscPort && oscAddress == o.oscAddress;
    }
    bool operator!=(const RollTextPreset& o) const { return !(*this == o); }

    // The rich-text document a new scrolling text shows.
    static QString defaultHtml();

    int direction = 0;
    int speed = 1; // pixels per frame
    QColor color{Qt::white};
    QString html;
    int oscMode = 0; // 0 scroll html; otherwise the texts of OSC messages
    QFont font;
    int oscPort = 8000;
    QString oscAddress{"/text"};
};

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::RollTextPreset)
