#pragma once
// The local address the system would send from to reach a remote address (the route's source),
// found without sending anything. Null when there is no route.

#include <QHostAddress>

QHostAddress localAddressToward(const QHostAddress& remote, quint16 port);
