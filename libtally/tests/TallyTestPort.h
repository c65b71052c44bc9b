#pragma once
// Points the tally server of this test program at a port of 127.0.0.1 nobody listens on
// (TQ_TALLY_PORT) and answers it.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QtGlobal>

namespace tallytest {

inline quint16 useFreeTallyPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("TQ_TALLY_PORT", QByteArray::number(port));
    return port;
}

} // namespace tallytest
