// Apart from every Qt header: GLib's D-Bus headers name members "signals".
#include "app/system/linux/SessionBus.h"

#include <gio/gio.h>

namespace {

// Held for the process's life: GLib keeps the shared connection only while someone holds it.
GDBusConnection* kept = nullptr;

} // namespace

void SessionBus::keepFromEndingTheProgram()
{
    if (kept && !g_dbus_connection_is_closed(kept))
        return;
    // A bus that stopped closed the last one: the next (a restarted bus) is kept the same way.
    if (kept)
        g_object_unref(kept);
    GError* error = nullptr;
    kept = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (kept)
        g_dbus_connection_set_exit_on_close(kept, FALSE);
}
