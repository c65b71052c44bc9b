/*
 * Asks the PulseAudio server for a sink's description and waits up to about two seconds for the
 * answer. sinkDescription drives its own main loop on the calling thread, so sinkInfo runs inside
 * the dispatch call and Lookup needs no lock. The result stays empty when no description arrives.
 */
#include "libingest/playout/linux/PulseDeviceNames.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace {

struct Lookup {
    QString description;
    bool done = false;
};

void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    auto* lookup = static_cast<Lookup*>(user);
    // PulseAudio calls once with the sink and again with eol set, positive at the end of the list
    // and negative on an error; either way the lookup is finished.
    if (eol || !info) {
        lookup->done = true;
        return;
    }
    if (info->description)
        lookup->description = QString::fromUtf8(info->description);
}

} // namespace

QString PulseDeviceNames::sinkDescription(const QString& sinkName)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return QString();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "device names");
    Lookup lookup;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The flag keeps a mere name lookup from starting a sound server.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_operation* op = nullptr;
        const QByteArray name = sinkName.toUtf8();
        while (std::chrono::steady_clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                break;
            // The query can be sent only when the context is ready, and the check on op sends it
            // just once.
            if (state == PA_CONTEXT_READY && !op)
                op = pa_context_get_sink_info_by_name(context, name.constData(), sinkInfo, &lookup);
            if (op && (lookup.done || pa_operation_get_state(op) != PA_OPERATION_RUNNING))
                break;
            // Wakes at least every 50 ms so the deadline holds.
            pa_mainloop_prepare(loop, 50000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
        // Released in the order operation, context, loop, since each relies on the one after it.
        if (op)
            pa_operation_unref(op);
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return lookup.description;
}
