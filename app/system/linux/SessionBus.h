#pragma once
// The session bus connection libsecret shares (GLib's own, one per process). GLib ends the whole
// process when the bus of that connection closes (a session bus that stops or restarts): the
// program keeps the connection, once made, and tells it to close quietly instead, so that a
// secret service's bus that goes away leaves the store unreachable and the show running.
//
// Thread: the secret service's thread (SecretServiceThread), before each request.

namespace SessionBus {

// Makes (or finds) the shared connection and keeps it from ending the process; does nothing
// when it is kept already or when there is no bus (libsecret then fails on its own).
void keepFromEndingTheProgram();

} // namespace SessionBus
