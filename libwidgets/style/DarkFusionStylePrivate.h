#pragma once
// Private data of DarkFusionStyle: the tab close icon, made on first use. Owned by the style;
// user-interface thread only. Needs Qt's private headers (libwidgets only).

#include <QIcon>
#include <private/qcommonstyle_p.h>

class DarkFusionStylePrivate : public QCommonStylePrivate {
public:
    DarkFusionStylePrivate() = default;
    mutable QIcon tabCloseIcon;
};
