#pragma once
// This test program's child processes, looked up by name (a helper a library starts, held or
// watched by the test).

#include <QByteArray>
#include <QtGlobal>

namespace tqtest {

// The process id of this program's running child named name (its /proc name; one that has
// ended is none); 0 when there is none, or more than one.
qint64 childProcessNamed(const QByteArray& name);

} // namespace tqtest
