/*
 * Hands out encoders from a replaceable maker function, kept behind one mutex so threads can make
 * encoders while another replaces the maker.
 */
#include "libkinetengine/outputs/EncoderMaker.h"

#include "libencoder/core/Encoder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& makerMutex()
{
    static QMutex mutex;
    return mutex;
}

EncoderMaker::Maker& currentMaker()
{
    static EncoderMaker::Maker maker;
    return maker;
}

} // namespace

IEncoder* EncoderMaker::make()
{
    // The copy is called outside the lock, so a maker may itself call setMaker() without deadlock.
    Maker maker;
    {
        QMutexLocker lock(&makerMutex());
        maker = currentMaker();
    }
    return maker ? maker() : new Encoder();
}

void EncoderMaker::setMaker(Maker maker)
{
    QMutexLocker lock(&makerMutex());
    currentMaker() = std::move(maker);
}
