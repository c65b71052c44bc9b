/*
 * Makes the router value types known to Qt's meta-type system by name.
 */
#include "librouter/hub/VideohubTypes.h"

void registerVideohubTypes()
{
    qRegisterMetaType<VideohubInfo>("VideohubInfo");
    qRegisterMetaType<VideohubState>("VideohubState");
    qRegisterMetaType<QList<VideohubState>>("QList<VideohubState>");
}
