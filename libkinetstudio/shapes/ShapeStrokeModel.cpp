/*
 * Keeps the reference count that holders of a stroke share. It starts at 0, so a new model belongs
 * to nobody until the first ref(), and deref() only reports the last release; deleting is the
 * holder's task.
 */
#include "libkinetstudio/shapes/ShapeStrokeModel.h"

#include <QDebug>

namespace KStudio {

ShapeStrokeModel::ShapeStrokeModel() : m_refCount(new QAtomicInt(0)) {}

ShapeStrokeModel::~ShapeStrokeModel()
{
    delete m_refCount;
}

bool ShapeStrokeModel::ref()
{
    return m_refCount->ref();
}

bool ShapeStrokeModel::deref()
{
    return m_refCount->deref();
}

int ShapeStrokeModel::useCount() const
{
    return m_refCount->loadRelaxed();
}

} // namespace KStudio

QDebug operator<<(QDebug debug, const KStudio::Insets& insets)
{
    // nospace() keeps the pieces together; space() restores automatic spacing for whatever is
    // streamed next.
    debug.nospace() << "KoInsets [top=" << insets.top << ", left=" << insets.left << ", bottom=" << insets.bottom
                    << ", right=" << insets.right << "]";
    return debug.space();
}
