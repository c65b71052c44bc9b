/*
 * Finds entry points of the DeckLink runtime by name: both factories go through symbol(), which
 * gets the library from handle(). handle() loads it on first use and keeps the outcome together
 * with the folder it tried, under one mutex. Without a library, null is passed on up to the
 * factories' callers.
 */
#include "libingest/decklink/DecklinkApi.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <dlfcn.h>

#include <cstdlib>

namespace {

QMutex g_mutex;
QString g_folder;
bool g_folderSet = false;
bool g_tried = false;
QString g_loadedFrom;
void* g_handle = nullptr;

void* handle()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folderSet) {
        g_folder = QString::fromLocal8Bit(qgetenv("TQ_DECKLINK_DIR"));
        g_folderSet = true;
    }
    // A failed load is remembered too: null comes back without another dlopen until the folder
    // changes.
    if (g_tried && g_loadedFrom == g_folder)
        return g_handle;
    g_tried = true;
    g_loadedFrom = g_folder;
    const QString path = g_folder.isEmpty() ? QString(DecklinkApi::kLibraryName)
                                            : g_folder + QLatin1Char('/') + DecklinkApi::kLibraryName;
    void* h = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        qDebug().noquote() << "DeckLink runtime not loaded:" << dlerror();
    g_handle = h; // an earlier library stays loaded: its objects may still be in use
    return g_handle;
}

} // namespace

// Even an empty folder counts as set, so the environment variable is not read after this call.
void DecklinkApi::setLibraryFolder(const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_folder = folder;
    g_folderSet = true;
}

decklink::IDeckLinkIterator* DecklinkApi::createIterator()
{
    auto make = reinterpret_cast<TqCreateDeckLinkIterator>(symbol(TQ_DECKLINK_ITERATOR_ENTRY));
    return make ? make() : nullptr;
}

decklink::IDeckLinkDiscovery* DecklinkApi::createDiscovery()
{
    auto make = reinterpret_cast<TqCreateDeckLinkDiscovery>(symbol(TQ_DECKLINK_DISCOVERY_ENTRY));
    return make ? make() : nullptr;
}

void* DecklinkApi::symbol(const char* name)
{
    // The lock is already released when dlsym runs; the handle stays valid because nothing here
    // calls dlclose.
    void* h = handle();
    return h ? dlsym(h, name) : nullptr;
}

bool DecklinkApi::isLoaded()
{
    return handle() != nullptr;
}

QString DecklinkApi::takeText(const char* text)
{
    if (!text)
        return QString();
    const QString out = QString::fromUtf8(text);
    std::free(const_cast<char*>(text));
    return out;
}
