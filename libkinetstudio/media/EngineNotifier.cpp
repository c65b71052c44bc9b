#include "libkinetstudio/media/EngineNotifier.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace KStudio {

EngineNotifier::EngineNotifier() = default;

EngineNotifier::~EngineNotifier() = default;

void EngineNotifier::post(std::function<void()> call)
{
    if (!call)
        return;
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    ++m_pending;
    QPointer<EngineNotifier> guard(this);
    // Queued, never blocking: the sender may hold the canvas-change mutex. Events posted to
    // a deleted receiver are discarded by Qt; the guard covers a call that is being delivered
    // while its receiver goes.
    QMetaObject::invokeMethod(
        this,
        [guard, call = std::move(call)]() {
            if (!guard)
                return;
            --guard->m_pending;
            call();
        },
        Qt::QueuedConnection);
}

} // namespace KStudio
