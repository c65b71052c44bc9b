/*
 * Turns frame counts and times into timecode texts, and such texts back into frame counts.
 * setFormat() derives the whole-number rate and the drop-frame numbers once and the other methods
 * read them, so a change of rate has to go through it. Most layouts first cut a time to whole
 * frames with framesOf() and then work on integers; the hundredths and seconds layouts use the
 * time itself. A fractional rate sends the frame-based layouts on to the drop-frame pair, which
 * share dropFrameLabel(). Texts built on nominalFps ask rateUsable() first, so a bad rate gives an
 * empty text instead of a division by zero.
 */
#include "libcommon/timing/Timecode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Callers pass a magnitude and write the minus sign themselves, so the padding has no sign to deal
// with.
QString two(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Truncates towards zero into int; NaN gives 0 and values beyond the range are clamped.
int truncToInt(double value)
{
    // NaN compares false with both limits, so it has to be caught before the cast, which is
    // undefined for values int cannot hold.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// A position past the end of the text yields an empty piece, which fails to convert and counts as
// 0, so callers need no length check.
int field(const QString& text, int position, int length)
{
    bool ok = false;
    const int value = text.mid(position, length).toInt(&ok, 10);
    return ok ? value : 0;
}

QString trTimecode(const char* text)
{
    return QCoreApplication::translate("Timecode", text);
}

} // namespace

Timecode::Timecode(Timecode::Formats f, double rate)
{
    setFormat(rate, f);
}

// The derived numbers are cleared before the rate is checked, so a rejected rate cannot keep those
// of the previous one; nominalFps 0 then makes rateUsable() refuse. The layout is stored even in
// that case.
void Timecode::setFormat(double rate, Timecode::Formats f)
{
    format = f;
    exactFps = rate;
    droppedPerMinute = 0.0;
    framesPerTenMinutes = 0;
    if (!std::isfinite(rate) || rate <= 0.0) {
        qWarning() << "Timecode: invalid frame rate" << rate;
        dropFrame = false;
        nominalFps = 0;
        return;
    }
    // Any fraction turns drop-frame on: 29.97 does, 25.0 does not.
    dropFrame = std::floor(rate) != rate;
    nominalFps = truncToInt(rate + 0.5);
    if (dropFrame) {
        // 29.97 * 0.066666 + 0.5 is about 2.498, so 2 labels; 59.94 gives about 4.496, so 4.
        droppedPerMinute = std::floor(rate * 0.066666 + 0.5);
        framesPerTenMinutes = truncToInt(std::floor(rate * 600.0 + 0.5));
    }
}

// Checks the numbers that serve as divisors. A whole rate needs just nominalFps; a fractional one
// also needs a ten-minute length and a minute longer than its skipped labels. A rate of 0.3 passes
// the test in setFormat() but rounds to nominalFps 0 and is refused here.
bool Timecode::rateUsable(const char* what) const
{
    const bool usable = nominalFps > 0
        && (!dropFrame || (framesPerTenMinutes > 0 && nominalFps * 60 - droppedPerMinute > 0));
    if (!usable)
        qWarning("Timecode: no %s text at a frame rate of %g", what, exactFps);
    return usable;
}

int Timecode::framesOf(const GenTime& time) const
{
    return truncToInt(time.frames(exactFps));
}

// Layouts without a case here, such as Seconds, fall back to HH_MM_SS_FF, whereas getTimecode()
// has a case for each.
QString Timecode::getTimecodeFromFrames(int frames) const
{
    switch (format) {
    case MM_SS_FF:
        return getTimecodeMM_SS_FF(frames);
    case HH_MM_SS:
        return getTimecodeHH_MM_SS(frames);
    default:
        return getTimecodeHH_MM_SS_FF(frames);
    }
}

QString Timecode::getTimecode(const GenTime& time) const
{
    switch (format) {
    case MM_SS_FF:
        return getTimecodeMM_SS_FF(time);
    case HH_MM_SS_FF:
        return getTimecodeHH_MM_SS_FF(time);
    case HH_MM_SS:
        return getTimecodeHH_MM_SS(framesOf(time));
    case HH_MM_SS_HH:
        return getTimecodeHH_MM_SS_HH(time);
    case Frames:
        return getTimecodeFrames(time);
    case Seconds:
        return getTimecodeSeconds(time);
    }
    // Reached only with a value outside the enumerators, since each of them returns above.
    qWarning("Unknown timecode format specified, defaulting to HH_MM_SS_FF");
    return getTimecodeHH_MM_SS_FF(time);
}

QString Timecode::getTimecodeMM_SS_FF(const GenTime& time) const
{
    return getTimecodeMM_SS_FF(framesOf(time));
}

QString Timecode::getTimecodeMM_SS_FF(int frames) const
{
    if (dropFrame)
        return getTimecodeDropFrameMM_SS_FF(frames);
    if (!rateUsable("timecode"))
        return QString();
    // Widened first, because the magnitude of the smallest int does not fit an int. At 25 fps,
    // 1530 frames are 61 seconds and 5 frames, so 01:01:05. The modulo on the minutes drops whole
    // hours.
    const qint64 a = std::llabs(qint64(frames));
    const qint64 s = a / nominalFps;
    return (frames < 0 ? QStringLiteral("-") : QString()) + two((s / 60) % 60) + QLatin1Char(':')
        + two(s % 60) + QLatin1Char(':') + two(a % nominalFps);
}

QString Timecode::getTimecodeHH_MM_SS_FF(const GenTime& time) const
{
    return getTimecodeHH_MM_SS_FF(framesOf(time));
}

QString Timecode::getTimecodeHH_MM_SS_FF(int frames) const
{
    if (dropFrame)
        return getTimecodeDropFrame(frames);
    if (!rateUsable("timecode"))
        return QString();
    const qint64 a = std::llabs(qint64(frames));
    const qint64 s = a / nominalFps;
    return (frames < 0 ? QStringLiteral("-") : QString()) + two(s / 3600) + QLatin1Char(':')
        + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60) + QLatin1Char(':')
        + two(a % nominalFps);
}

QString Timecode::getTimecodeHH_MM_SS(int frames) const
{
    if (dropFrame)
        return getTimecodeDropFrame(frames);
    if (!rateUsable("timecode"))
        return QString();
    // Left-over frames are cut, not rounded: 49 frames at 25 fps read 00:00:01.
    const qint64 s = std::llabs(qint64(frames)) / nominalFps;
    return (frames < 0 ? QStringLiteral("-") : QString()) + two(s / 3600) + QLatin1Char(':')
        + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60);
}

namespace {

// minutes and seconds are running totals, not clock fields, so callers take them modulo 60. frames
// is already the remainder within its second.
struct DropFrameLabel {
    qint64 hours, minutes, seconds, frames;
};

// Drop-frame label of an absolute frame count: every minute but each tenth starts `dropped`
// labels late; `tenMinutes` real frames make ten minutes.
DropFrameLabel dropFrameLabel(qint64 a, int nominal, double dropped, int tenMinutes)
{
    // Real frames in a minute that skips labels: 30 * 60 - 2 = 1798 at 29.97.
    const double perMinute = nominal * 60 - dropped;
    const qint64 tens = a / tenMinutes;
    const qint64 r = a % tenMinutes;
    // Nine of the ten minutes in each full block skip labels.
    double skipped = double(tens) * 9.0 * dropped;
    // The first minute of a block keeps all its labels, so `dropped` is taken off before dividing.
    // At 29.97, frame 1799 adds nothing and reads 00:00:59,29; frame 1800 gives floor(1798 / 1798)
    // = 1, so t is 1802, which is 00:01:00,02. Without the test, remainders 0 and 1 would floor to
    // -1 and fall two labels back.
    if (r > dropped)
        skipped += std::floor((r - dropped) / perMinute) * dropped;
    const qint64 t = a + qint64(skipped);
    const qint64 s = t / nominal;
    const qint64 m = s / 60;
    return {m / 60, m, s, t % nominal};
}

} // namespace

QString Timecode::getTimecodeDropFrame(const GenTime& time) const
{
    return getTimecodeDropFrame(framesOf(time));
}

QString Timecode::getTimecodeDropFrame(int frames) const
{
    // A whole rate goes to the plain method, which does not come back here because dropFrame is
    // false. That test stands first, so rateUsable() logs nothing on this path.
    if (!dropFrame || !rateUsable("drop-frame"))
        return dropFrame ? QString() : getTimecodeHH_MM_SS_FF(frames);
    const DropFrameLabel l =
        dropFrameLabel(std::llabs(qint64(frames)), nominalFps, droppedPerMinute, framesPerTenMinutes);
    QString text = (frames < 0 ? QStringLiteral("-") : QString()) + two(l.hours) + QLatin1Char(':')
        + two(l.minutes % 60) + QLatin1Char(':') + two(l.seconds % 60);
    // getTimecodeHH_MM_SS() ends up here too, so the frames are added only for the layout
    // HH_MM_SS_FF.
    if (format == HH_MM_SS_FF)
        text += QLatin1Char(',') + two(l.frames);
    return text;
}

QString Timecode::getTimecodeDropFrameMM_SS_FF(const GenTime& time) const
{
    return getTimecodeDropFrameMM_SS_FF(framesOf(time));
}

QString Timecode::getTimecodeDropFrameMM_SS_FF(int frames) const
{
    if (!dropFrame || !rateUsable("drop-frame"))
        return dropFrame ? QString() : getTimecodeMM_SS_FF(frames);
    const DropFrameLabel l =
        dropFrameLabel(std::llabs(qint64(frames)), nominalFps, droppedPerMinute, framesPerTenMinutes);
    return (frames < 0 ? QStringLiteral("-") : QString()) + two(l.minutes % 60) + QLatin1Char(':')
        + two(l.seconds % 60) + QLatin1Char(',') + two(l.frames);
}

QString Timecode::getTimecodeHH_MM_SS_HH(const GenTime& time) const
{
    const double hundredths = time.seconds() * 100.0;
    // The bound keeps the cast within qint64, and within the range where a double still holds
    // every whole number. NaN and infinity give 0.
    const qint64 c = std::isfinite(hundredths)
        ? qint64(qBound(-9.0e15, hundredths, 9.0e15))
        : 0;
    const qint64 e = std::llabs(c);
    // Each field takes off the larger unit already written: 3661.25 s is e = 366125, giving 1, 61
    // - 60 = 1, 3661 - 3660 = 1 and 25, so 01:01:01:25. The frame rate decides nothing but the
    // last separator.
    return (c < 0 ? QStringLiteral("-") : QString()) + two(e / 360000) + QLatin1Char(':')
        + two(e / 6000 - (e / 360000) * 60) + QLatin1Char(':') + two(e / 100 - (e / 6000) * 60)
        + QLatin1Char(dropFrame ? ',' : ':') + two(e % 100);
}

QString Timecode::getTimecodeFrames(const GenTime& time) const
{
    return QString::number(framesOf(time));
}

// Six significant digits in the default locale's notation, so from a million seconds on the text
// turns to exponent form.
QString Timecode::getTimecodeSeconds(const GenTime& time) const
{
    return QLocale().toString(time.seconds(), 'g', 6);
}

QString Timecode::getDisplayTimecode(const GenTime& time, bool frameDisplay) const
{
    return frameDisplay ? QString::number(framesOf(time)) : getTimecode(time);
}

// Calls the HH_MM_SS_FF method whatever layout is set, whereas getDisplayTimecode() follows the
// layout.
QString Timecode::getDisplayTimecodeFromFrames(int frames, bool frameDisplay) const
{
    return frameDisplay ? QString::number(frames) : getTimecodeHH_MM_SS_FF(frames);
}

int Timecode::getFrameCount(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    if (!rateUsable("frame count from a"))
        return 0;
    int hours = 0, minutes = 0, seconds = 0;
    bool negative = false;
    if (format == MM_SS_FF) {
        minutes = field(text, 0, 2);
        seconds = field(text, 3, 2);
    } else {
        negative = text.startsWith(QLatin1Char('-'));
        // The minus sign shifts the three leading fields by one; the frames are read from the end
        // and need no shift.
        const int o = negative ? 1 : 0;
        hours = field(text, o, 2);
        minutes = field(text, o + 3, 2);
        seconds = field(text, o + 6, 2);
    }
    const int frames = field(text, text.size() - 2, 2);
    const double wholeSeconds = seconds + minutes * 60.0 + hours * 3600.0;
    double count;
    if (dropFrame) {
        // Undoes dropFrameLabel(): labels are counted at the nominal rate, then the skipped ones
        // come off for each minute but the tenths. At 29.97, 00:01:00,02 is 2 + 60 * 30 - 1 * 2 =
        // 1800, and 00:10:00,00 is 18000 - 9 * 2 = 17982.
        const qint64 m = qint64(hours) * 60 + minutes;
        count = frames + wholeSeconds * nominalFps - double(m - m / 10) * droppedPerMinute;
    } else {
        count = frames + wholeSeconds * exactFps;
    }
    const int result = truncToInt(count);
    return negative ? -result : result;
}

int Timecode::getDisplayFrameCount(const QString& text, bool frameDisplay) const
{
    if (!frameDisplay)
        return getFrameCount(text);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString Timecode::mask(GenTime time) const
{
    // s_delta keeps a time a hair below zero from counting as negative. In a Qt mask 9 demands a
    // digit while # also takes a sign, which makes room for the minus.
    const bool negative = 0.0 > time.seconds() + GenTime::s_delta;
    const bool threeGroups = format == MM_SS_FF || format == HH_MM_SS;
    QString m = threeGroups ? (dropFrame ? QStringLiteral("99:99,99") : QStringLiteral("99:99:99"))
                            : (dropFrame ? QStringLiteral("99:99:99,99") : QStringLiteral("99:99:99:99"));
    return negative ? QLatin1Char('#') + m : m;
}

QString Timecode::reformatSeparators(QString text) const
{
    // Index 8 is the character after HH:MM:SS; shorter texts have none and pass unchanged.
    if (text.size() > 8)
        text[8] = QLatin1Char(dropFrame ? ',' : ':');
    return text;
}

QString Timecode::getStringTimecode(int frames, const double& fps, bool showFrames)
{
    // nominal divides the frame field below, so rates under 0.5, which round to 0, are refused as
    // well.
    const int nominal = std::isfinite(fps) && fps > 0.0 ? truncToInt(fps + 0.5) : 0;
    if (nominal <= 0) {
        qWarning("Timecode: no timecode text at a frame rate of %g", fps);
        return QString();
    }
    const qint64 a = std::llabs(qint64(frames));
    // Seconds come from the exact rate: at 29.97, 1800 frames last 60.06 s and read 00:01:00.
    const qint64 s = qint64(a / fps);
    QString text = (frames < 0 ? QStringLiteral("-") : QString()) + two(s / 3600) + QLatin1Char(':')
        + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60);
    if (showFrames)
        text += QLatin1Char('.') + two(a % nominal);
    return text;
}

QString Timecode::getEasyTimecode(const GenTime& time, const double& fps)
{
    if (!std::isfinite(fps) || fps <= 0.0) {
        qWarning("Timecode: no duration text at a frame rate of %g", fps);
        return QString();
    }
    const int n = truncToInt(time.frames(fps));
    const qint64 a = std::llabs(qint64(n));
    const qint64 s = qint64(a / fps);
    const qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    const QString space = QStringLiteral(" ");
    // The largest unit that is not zero picks the wording, and frames appear only below one
    // second: 130 frames at 25 fps read "5 sec.".
    if (h > 0)
        return sign + two(h) + space + trTimecode("hour") + space + two(m) + space + trTimecode("min.")
            + space + two(sec) + space + trTimecode("sec.");
    if (m > 0)
        return sign + QString::number(m) + space + trTimecode("min.") + space + two(sec) + space
            + trTimecode("sec.");
    if (sec > 0)
        return sign + QString::number(sec) + space + trTimecode("sec.");
    return sign + QString::number(a) + space + trTimecode("frames");
}
