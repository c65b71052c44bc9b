/*
 * Turns the time of day or a timer's milliseconds into text. The face holds one SimpleTimer,
 * replaced by rebuild() when a countdown or stopwatch is chosen, and passes play, pause and reset
 * on to it under the lock. text() picks the source by type, and durationText() does the
 * formatting. From 24 hours on, the format itself is rewritten, because a QTime cannot hold more
 * than a day.
 */
#include "libkinetstudio/media/ClockFace.h"

#include "libcommon/timing/MonotonicClock.h"

#include <QTime>

namespace KStudio {

namespace {

constexpr qint64 DayMs = 24LL * 60 * 60 * 1000;

// The format with its hour fields replaced by the quoted number of whole hours and its AM/PM
// fields dropped; a format without hour fields gets the hours in front.
QString withHours(const QString& format, qint64 hours)
{
    QString out;
    bool hadHours = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quoted text is copied with its quotes, so an h or a inside it is not taken for a field.
        // A quote that is never closed takes in the rest of the format.
        if (c == QLatin1Char('\'')) {
            const int end = format.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
            int n = 1;
            while (i + n < format.size() && format.at(i + n) == c)
                ++n;
            const int width = n >= 2 ? 2 : 1;
            // The number is quoted so that toString() prints it as it stands. The width is a
            // minimum: 100 hours stay three digits.
            out += QLatin1Char('\'') + QString::number(hours).rightJustified(width, QLatin1Char('0')) +
                   QLatin1Char('\'');
            hadHours = true;
            i += n;
            continue;
        }
        if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            int n = 1;
            if (i + 1 < format.size() && (format.at(i + 1) == QLatin1Char('P') || format.at(i + 1) == QLatin1Char('p')))
                n = 2;
            // The spaces before the AM/PM field go with it: at 25 hours "h:mm AP" becomes
            // "'25':mm".
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            i += n;
            continue;
        }
        out += c;
        ++i;
    }
    // At 25 hours "mm:ss" becomes "'25:'mm:ss", so the hours are not lost from the text.
    if (!hadHours)
        out.prepend(QLatin1Char('\'') + QString::number(hours) + QStringLiteral(":'"));
    return out;
}

} // namespace

// There is a timer from the start, so the other methods can use m_timer without a null test, also
// for a time-of-day clock.
ClockFace::ClockFace(TimerCallback* callback)
    : m_callback(callback), m_timer(std::make_unique<SimpleTimer>(callback, SimpleTimer::CountUp, 0))
{
}

ClockFace::~ClockFace() = default;

void ClockFace::setClock(const MonotonicClock* clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = clock;
    m_timer->setClock(clock);
}

void ClockFace::rebuild(int type, int durationMs)
{
    QMutexLocker lock(&m_mutex);
    if (type == Countdown)
        m_timer = std::make_unique<SimpleTimer>(m_callback, SimpleTimer::CountDown, durationMs);
    else if (type == Stopwatch)
        m_timer = std::make_unique<SimpleTimer>(m_callback, SimpleTimer::CountUp, 0);
    else
        return;
    // A new timer knows nothing of the clock set earlier, so it is handed over again.
    m_timer->setClock(m_clock);
}

void ClockFace::setDuration(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_timer->setDuration(ms);
}

void ClockFace::reset()
{
    QMutexLocker lock(&m_mutex);
    m_timer->reset();
}

void ClockFace::play(bool on)
{
    QMutexLocker lock(&m_mutex);
    if (!on)
        m_timer->pause();
    else if (m_timer->isRunning())
        m_timer->resume();
    else
        m_timer->start();
}

bool ClockFace::isRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_timer->isRunning();
}

qint64 ClockFace::timerValue()
{
    QMutexLocker lock(&m_mutex);
    return m_timer->getTime();
}

QString ClockFace::text(int type, const QString& format)
{
    if (type == TimeOfDay) {
        const MonotonicClock& clock = m_clock ? *m_clock : MonotonicClock::system();
        // Today's date is joined to the time so that date fields in the format are filled in too.
        return QDateTime(QDate::currentDate(), clock.timeOfDay()).toString(format);
    }
    if (type == Countdown || type == Stopwatch)
        return durationText(timerValue(), format);
    return QString();
}

QString ClockFace::durationText(qint64 ms, const QString& format)
{
    // QTime takes only milliseconds within a day, so a negative value is shown as 0.
    if (ms < 0)
        ms = 0;
    if (ms < DayMs)
        return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(format);
    // 90000000 ms are 25 hours: the remainder 3600000 supplies minutes and seconds, the hours come
    // from the full value, and "h:mm:ss" gives 25:00:00.
    return QTime::fromMSecsSinceStartOfDay(int(ms % DayMs)).toString(withHours(format, ms / (60LL * 60 * 1000)));
}

} // namespace KStudio
