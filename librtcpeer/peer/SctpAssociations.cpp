#include "librtcpeer/peer/SctpAssociations.h"

#include <gst/gst.h>

#include <cstring>
#include <mutex>
#include <set>

namespace SctpAssociations {
namespace {

constexpr const char* kIdKey = "tornquil-sctp-association-id";

// The ids pipelines hold. Never destroyed: a pipeline finalized late in the program's exit
// still gives its id back.
struct Ids {
    std::mutex mutex;
    std::set<unsigned> held;
    unsigned last = 0; // the id given last: the next one is looked for after it
};

Ids& ids()
{
    static Ids* all = new Ids;
    return *all;
}

// The next id after the last one given that no pipeline holds, or 0.
unsigned take()
{
    Ids& all = ids();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (unsigned tried = 0; tried < kLastId; ++tried) {
        all.last = all.last % kLastId + 1;
        if (all.held.insert(all.last).second)
            return all.last;
    }
    return 0;
}

void giveBack(gpointer id)
{
    Ids& all = ids();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.held.erase(GPOINTER_TO_UINT(id));
}

bool isSctpElement(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
    return name && (std::strcmp(name, "sctpenc") == 0 || std::strcmp(name, "sctpdec") == 0);
}

// An element added inside the pipeline, on the adding thread: an SCTP element is still NULL
// here and looks its association up only when it starts.
void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer id)
{
    if (isSctpElement(element))
        g_object_set(element, "sctp-association-id", GPOINTER_TO_UINT(id), nullptr);
}

} // namespace

bool keepApart(GstElement* pipeline)
{
    if (!pipeline || !GST_IS_BIN(pipeline))
        return false;
    if (idOf(pipeline) != 0)
        return true;
    const unsigned id = take();
    if (id == 0)
        return false;
    g_object_set_data_full(G_OBJECT(pipeline), kIdKey, GUINT_TO_POINTER(id), giveBack);
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(onElementAdded), GUINT_TO_POINTER(id));
    return true;
}

unsigned idOf(GstElement* pipeline)
{
    return pipeline ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(pipeline), kIdKey)) : 0;
}

int inUse()
{
    Ids& all = ids();
    std::lock_guard<std::mutex> lock(all.mutex);
    return int(all.held.size());
}

} // namespace SctpAssociations
