/*
 * Keeps sources opened ahead of a canvas lock until createMedia needs them, and holds back the
 * closing of released ones until the swap ends. Swaps nest per thread as a linked chain, innermost
 * first, and must end in reverse order on the thread that made them. Lookups walk the chain but
 * use only swaps of the same registry.
 */
#include "libkinetengine/sources/SourceSwap.h"

#include "libcommon/presets/MediaRecords.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/MediaRegistry.h"

#include <atomic>

namespace {

// This thread's innermost swap.
thread_local SourceSwap* t_current = nullptr;
std::atomic<SourceSwap::AfterCanvas> g_afterCanvas{nullptr};

MediaRegistry* engineRegistry()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->registry() : nullptr;
}

} // namespace

SourceSwap::SourceSwap(MediaRegistry* registry)
    : m_registry(registry ? registry : engineRegistry()), m_outer(t_current)
{
    t_current = this;
}

SourceSwap::~SourceSwap()
{
    t_current = m_outer;
    if (m_outer && m_outer->m_registry == m_registry) {
        // The outer swap ends after the outer lock: what is left goes to it.
        m_outer->m_opened.append(m_opened);
        m_outer->m_closing.append(m_closing);
        return;
    }
    // Sources that were opened but never taken are closed along with the released ones.
    QList<Media*> closing = m_closing;
    for (const Opened& opened : qAsConst(m_opened))
        closing.append(opened.media);
    if (closing.isEmpty() || !m_registry)
        return;
    MediaRegistry* registry = m_registry;
    // Captures copies because the call may run after this swap is gone; the registry must still
    // exist then.
    auto close = [registry, closing] {
        for (Media* media : closing)
            registry->closeMedia(media);
    };
    if (AfterCanvas after = g_afterCanvas.load())
        after(close);
    else
        close();
}

void SourceSwap::setAfterCanvas(AfterCanvas after)
{
    g_afterCanvas.store(after);
}

bool SourceSwap::holds(const MediaPreset& preset) const
{
    for (const SourceSwap* swap = this; swap; swap = swap->m_outer)
        if (swap->m_registry == m_registry)
            for (const Opened& opened : swap->m_opened)
                if (MediaRecords::sameSource(opened.preset, preset))
                    return true;
    return false;
}

void SourceSwap::open(const MediaPreset& preset)
{
    if (!m_registry || !MediaRegistry::opensAhead(preset) || holds(preset))
        return;
    // Opening may change its preset, so a copy is passed and the source is filed under the
    // settings asked for.
    MediaPreset made(preset);
    if (Media* media = m_registry->openMedia(made))
        m_opened.append({preset, media});
}

void SourceSwap::hold(const MediaPreset& preset, Media* opened)
{
    if (!opened)
        return;
    if (m_registry)
        m_opened.append({preset, opened});
    else
        delete opened;
}

Media* SourceSwap::take(MediaRegistry* registry, const MediaPreset& preset)
{
    for (SourceSwap* swap = t_current; swap; swap = swap->m_outer) {
        if (swap->m_registry != registry)
            continue;
        for (int i = 0; i < swap->m_opened.size(); ++i)
            if (MediaRecords::sameSource(swap->m_opened.at(i).preset, preset))
                return swap->m_opened.takeAt(i).media;
    }
    return nullptr;
}

// False means that no swap took the source and closing it remains with the caller.
bool SourceSwap::closeLater(MediaRegistry* registry, Media* media)
{
    MediaPreset* preset = media ? media->mediaPreset() : nullptr;
    if (!preset || !MediaRegistry::opensAhead(*preset))
        return false;
    for (SourceSwap* swap = t_current; swap; swap = swap->m_outer)
        if (swap->m_registry == registry) {
            swap->m_closing.append(media);
            return true;
        }
    return false;
}
