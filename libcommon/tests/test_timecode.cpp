/*
 * Pins down the conversions between frame counts, GenTime values and timecode texts, in both
 * directions and at whole and fractional rates. Most tests send a table of cases through a newly
 * built Timecode, whose format and rate decide the fields and the separator before the last one.
 * Drop-frame numbering is checked a second way, against a counter that steps label by label and
 * shares no arithmetic with the conversion. Tests of bad formats and rates capture the log as
 * well, because the warning is part of the expected result.
 */
#include "libcommon/timing/GenTime.h"
#include "libcommon/timing/Timecode.h"
#include "testsupport/LogCapture.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the default locale for one scope. The member is initialised before the constructor body
// runs, so a default-constructed QLocale still picks up the old default there. Scopes may nest,
// since they are undone in reverse order.
struct LocaleScope {
    QLocale previous;
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(previous); }
};

// Drop-frame labels built by counting, the way a deck's counter advances: one label per frame,
// and at the start of every minute not divisible by ten the first `dropped` labels are skipped.
class DropFrameCounter {
public:
    DropFrameCounter(int nominal, int dropped) : nominal(nominal), dropped(dropped) {}

    QString text() const
    {
        return QString::asprintf("%02d:%02d:%02d,%02d", h, m, s, f);
    }
    // Steps to the next label. With 30 and 2, 00:00:59,29 rolls over to minute 1 and f restarts at
    // 2, giving 00:01:00,02; from 00:09:59,29 it goes to 00:10:00,00 with nothing skipped. The
    // early returns matter: labels are skipped only on the step that begins a minute. Hours do not
    // wrap.
    void next()
    {
        if (++f < nominal)
            return;
        f = 0;
        if (++s < 60)
            return;
        s = 0;
        if (++m == 60) {
            m = 0;
            ++h;
        }
        // Read after the hour roll-over, so a new hour counts as minute 0 and skips nothing.
        const int minuteOfHour = m;
        if (minuteOfHour % 10 != 0)
            f = dropped;
    }

private:
    int nominal, dropped;
    int h = 0, m = 0, s = 0, f = 0;
};

QString tc(Timecode::Formats format, double fps, int frames)
{
    return Timecode(format, fps).getTimecodeFromFrames(frames);
}

} // namespace

TEST(GenTime, ValuesAndRounding)
{
    EXPECT_DOUBLE_EQ(GenTime().seconds(), 0.0);
    EXPECT_DOUBLE_EQ(GenTime(2.5).ms(), 2500.0);
    EXPECT_DOUBLE_EQ(GenTime(50, 25.0).seconds(), 2.0);
    EXPECT_DOUBLE_EQ(GenTime(50, 0.0).seconds(), 0.0); // no rate: no time, no infinity

    struct Case {
        double seconds, fps, frames, rounded;
    };
    // The expected frames follow floor(seconds * fps + 0.5), and the rounded time is that count
    // divided by the rate: 1.5 * 25 = 37.5 gives 38, and 38 / 25 = 1.52.
    const Case cases[] = {
        {1.5, 25.0, 38.0, 1.52},           // 37.5 rounds up
        {1.0 / 25.0 * 0.49, 25.0, 0.0, 0.0}, // below half a frame
        {-0.5, 25.0, -12.0, -0.48},        // -12.5 rounds upward, towards +inf
        {10.0, 29.97, 300.0, 300 / 29.97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(GenTime(c.seconds).frames(c.fps), c.frames);
        GenTime t(c.seconds);
        // The call rounds in place and returns the object itself, so calls can be chained.
        EXPECT_EQ(&t.roundNearestFrame(c.fps), &t);
        EXPECT_NEAR(t.seconds(), c.rounded, 1e-12);
    }
    // A zero rate has no frame grid to round to, so the value must stay as it was.
    GenTime keep(1.234);
    EXPECT_DOUBLE_EQ(keep.roundNearestFrame(0.0).seconds(), 1.234);

    EXPECT_EQ(GenTime(1.5).toString(), QStringLiteral("1.50 s"));
    // The sign survives although both printed decimals are zero.
    EXPECT_EQ(GenTime(-0.004).toString(), QStringLiteral("-0.00 s"));
    EXPECT_DOUBLE_EQ(GenTime::s_delta, 1e-05);
}

TEST(Timecode, RateDecidesDropFrame)
{
    struct Case {
        double fps;
        bool dropFrame;
    };
    // Among these rates the whole ones count plainly and the fractional ones drop labels, 23.976
    // included.
    const Case cases[] = {{30.0, false}, {25.0, false}, {29.97, true}, {59.94, true}, {23.976, true}};
    for (const Case& c : cases) {
        Timecode t(Timecode::HH_MM_SS_FF, c.fps);
        EXPECT_EQ(t.df(), c.dropFrame) << c.fps;
        EXPECT_DOUBLE_EQ(t.fps(), c.fps);
    }
    Timecode t(Timecode::MM_SS_FF, 25.0);
    // setFormat must decide drop-frame anew: this object began at 25, a plain rate.
    t.setFormat(29.97, Timecode::HH_MM_SS_FF);
    EXPECT_TRUE(t.df());
    EXPECT_EQ(t.getFormat(), Timecode::HH_MM_SS_FF);
}

TEST(Timecode, DropFrameFormsOfTimesAndPlainRates)
{
    // 1800 / 29.97 is about 60.06 s, which is frame 1800 again. That is the first frame of minute
    // 1, where labels 00 and 01 are skipped, hence ,02 in each of the three texts.
    const Timecode df(Timecode::HH_MM_SS_FF, 29.97);
    EXPECT_EQ(df.getTimecodeDropFrame(GenTime(1800 / 29.97)), QStringLiteral("00:01:00,02"));
    EXPECT_EQ(df.getTimecodeDropFrameMM_SS_FF(GenTime(1800 / 29.97)), QStringLiteral("01:00,02"));
    EXPECT_EQ(df.getTimecodeMM_SS_FF(GenTime(1800 / 29.97)), QStringLiteral("01:00,02"));
    // At a whole rate there is nothing to drop: the plain texts.
    const Timecode plain(Timecode::HH_MM_SS_FF, 30.0);
    EXPECT_EQ(plain.getTimecodeDropFrame(1800), QStringLiteral("00:01:00:00"));
    EXPECT_EQ(plain.getTimecodeDropFrameMM_SS_FF(1800), QStringLiteral("01:00:00"));
}

TEST(Timecode, TextsFromFrameCounts)
{
    struct Case {
        Timecode::Formats format;
        double fps;
        int frames;
        const char* text;
    };
    // 90061 = 3602 * 25 + 11, so 01:00:02:11. At 29.97 ten minutes hold 10 * 1800 - 9 * 2 = 17982
    // frames and an hour six times that, 107892; at 59.94 ten minutes hold 36000 - 9 * 4 = 35964.
    // A negative count gives the text of its absolute value with a minus in front.
    const Case cases[] = {
        // plain
        {Timecode::HH_MM_SS_FF, 25.0, 90061, "01:00:02:11"},
        {Timecode::MM_SS_FF, 25.0, 90061, "00:02:11"},
        {Timecode::HH_MM_SS, 25.0, 90061, "01:00:02"},
        {Timecode::HH_MM_SS_FF, 25.0, -25, "-00:00:01:00"},
        {Timecode::HH_MM_SS_FF, 25.0, 0, "00:00:00:00"},
        {Timecode::HH_MM_SS_FF, 25.0, 100 * 3600 * 25 + 3, "100:00:00:03"}, // hours never cut
        {Timecode::Frames, 25.0, 90061, "01:00:02:11"},                    // other formats: HH:MM:SS:FF
        {Timecode::HH_MM_SS_FF, 30.0, 1800, "00:01:00:00"},
        // drop frame at 29.97
        {Timecode::HH_MM_SS_FF, 29.97, 0, "00:00:00,00"},
        {Timecode::HH_MM_SS_FF, 29.97, 1799, "00:00:59,29"},
        {Timecode::HH_MM_SS_FF, 29.97, 1800, "00:01:00,02"},
        {Timecode::HH_MM_SS_FF, 29.97, 17982, "00:10:00,00"},
        {Timecode::HH_MM_SS_FF, 29.97, 107892, "01:00:00,00"},
        {Timecode::HH_MM_SS_FF, 29.97, -1800, "-00:01:00,02"},
        {Timecode::MM_SS_FF, 29.97, 1800, "01:00,02"},
        {Timecode::MM_SS_FF, 29.97, 107892 + 1800, "01:00,02"}, // minutes within the hour
        {Timecode::HH_MM_SS, 29.97, 1800, "00:01:00"},          // no frames field
        {Timecode::Seconds, 29.97, 1800, "00:01:00"},
        // drop frame at 59.94: four labels a minute
        {Timecode::HH_MM_SS_FF, 59.94, 3599, "00:00:59,59"},
        {Timecode::HH_MM_SS_FF, 59.94, 3600, "00:01:00,04"},
        {Timecode::HH_MM_SS_FF, 59.94, 35964, "00:10:00,00"},
        // 23.976: two labels a minute, 14386 frames per ten minutes; labels drift near ten minutes
        {Timecode::HH_MM_SS_FF, 23.976, 1439, "00:00:59,23"},
        {Timecode::HH_MM_SS_FF, 23.976, 1440, "00:01:00,02"},
        {Timecode::HH_MM_SS_FF, 23.976, 14385, "00:10:00,05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " @" << c.fps << " frame " << c.frames);
        EXPECT_EQ(tc(c.format, c.fps, c.frames), QString::fromLatin1(c.text));
    }
}

// Walks every frame of a little over an hour and compares three things: the text, the counting
// reference, and the frame number parsed back from the text. 23.976 cannot join this table: the
// tables of the neighbouring tests give frame 14385 the text 00:10:00,05, which parses to 14387.
TEST(Timecode, DropFrameTextsMatchACountingReferenceAndParseBack)
{
    struct Case {
        double fps;
        int nominal, dropped;
        int frames; // a little over an hour: every kind of minute and the hour roll-over
    };
    // The first part of each sum is one hour of frames; the rest is three nominal minutes, 3 *
    // 1800 or 3 * 3600, so the labels skipped after the roll-over are covered too.
    const Case cases[] = {{29.97, 30, 2, 107892 + 5400}, {59.94, 60, 4, 215784 + 10800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        const Timecode t(Timecode::HH_MM_SS_FF, c.fps);
        const Timecode mmss(Timecode::MM_SS_FF, c.fps);
        DropFrameCounter reference(c.nominal, c.dropped);
        // The reference starts at label zero and must step exactly once per frame, so both advance
        // in the loop header.
        for (int n = 0; n <= c.frames; ++n, reference.next()) {
            const QString text = t.getTimecodeFromFrames(n);
            // ASSERT stops at the first difference; a slip in the numbering would otherwise be
            // reported for many of the more than 100000 frames.
            ASSERT_EQ(text, reference.text()) << "frame " << n;
            ASSERT_EQ(t.getFrameCount(text), n) << text.toStdString();
            if (n < c.frames / 2) { // MM:SS,FF holds no hours: within the first hour only
                const QString shortText = mmss.getTimecodeFromFrames(n);
                // Cutting three characters removes the hours and their colon, leaving what the
                // shorter format should print.
                ASSERT_EQ(shortText, text.mid(3)) << "frame " << n;
                ASSERT_EQ(mmss.getFrameCount(shortText), n) << shortText.toStdString();
            }
        }
        // The loop covers no negative frames, so the sign is checked on its own.
        EXPECT_EQ(t.getFrameCount(t.getTimecodeFromFrames(-1801)), -1801);
    }
}

TEST(Timecode, ParsesTexts)
{
    struct Case {
        Timecode::Formats format;
        double fps;
        const char* text;
        int frames;
    };
    // Parsing numbers the label first and then takes off the skipped ones. 00:01:00,02 is label 60
    // * 30 + 2 = 1802, minus 2 for one minute, so 1800; 00:10:00,00 is 18000 - 9 * 2 = 17982. The
    // colon is accepted before the frames at 29.97 as well. With MM_SS_FF the first field is
    // minutes: 131 * 25 + 5 = 3280.
    const Case cases[] = {
        {Timecode::HH_MM_SS_FF, 25.0, "", 0},
        {Timecode::HH_MM_SS_FF, 25.0, "01:00:02:11", 90061},
        {Timecode::HH_MM_SS_FF, 25.0, "-00:00:01:00", -25},
        {Timecode::HH_MM_SS_FF, 25.0, "xx:00:02:11", 61}, // a field that is no number counts 0
        {Timecode::HH_MM_SS_FF, 29.97, "00:01:00,02", 1800},
        {Timecode::HH_MM_SS_FF, 29.97, "00:10:00,00", 17982},
        {Timecode::HH_MM_SS_FF, 29.97, "01:00:00,00", 107892},
        {Timecode::HH_MM_SS_FF, 29.97, "-00:01:00,02", -1800},
        {Timecode::HH_MM_SS, 29.97, "00:01:00:02", 1800}, // every format but MM_SS_FF reads hours
        {Timecode::MM_SS_FF, 25.0, "02:11:05", 3280},
        {Timecode::MM_SS_FF, 29.97, "01:00,02", 1800},
        {Timecode::HH_MM_SS_FF, 30.0, "00:01:00:00", 1800},
        {Timecode::HH_MM_SS_FF, 23.976, "00:10:00,05", 14387}, // 23.976 near ten minutes: off by two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Timecode(c.format, c.fps).getFrameCount(QString::fromLatin1(c.text)), c.frames);
    }

    const Timecode t(Timecode::HH_MM_SS_FF, 25.0);
    // With true the text is a plain frame number and with false a timecode. A text that is not
    // wholly a number gives 0, not its leading digits.
    EXPECT_EQ(t.getDisplayFrameCount(QStringLiteral("1234"), true), 1234);
    EXPECT_EQ(t.getDisplayFrameCount(QStringLiteral("12a"), true), 0);
    EXPECT_EQ(t.getDisplayFrameCount(QStringLiteral("01:00:02:11"), false), 90061);
}

TEST(Timecode, TextsOfTimesByFormat)
{
    // The Seconds format writes a decimal point taken from the default locale, so the locale is
    // fixed here; otherwise "1.5" would depend on the machine's settings.
    LocaleScope c(QLocale::c());
    struct Case {
        Timecode::Formats format;
        double fps;
        double seconds;
        const char* text;
    };
    // Formats with a frames field convert to frames first: 131.44 * 25 = 3286 = 131 * 25 + 11.
    // Hundredths are cut, not rounded, so .456 prints 45, and at 29.97 they only change the
    // separator. Seconds keeps six significant digits, which turns 3723.456 into 3723.46.
    const Case cases[] = {
        {Timecode::MM_SS_FF, 25.0, 131.44, "02:11:11"},
        {Timecode::HH_MM_SS_FF, 25.0, 3602.44, "01:00:02:11"},
        {Timecode::HH_MM_SS, 25.0, 3602.44, "01:00:02"},
        {Timecode::HH_MM_SS_HH, 25.0, 3723.456, "01:02:03:45"},
        {Timecode::HH_MM_SS_HH, 29.97, 3723.456, "01:02:03,45"},
        {Timecode::HH_MM_SS_HH, 25.0, -1.5, "-00:00:01:50"},
        {Timecode::Frames, 25.0, 1.5, "38"},
        {Timecode::Seconds, 25.0, 1.5, "1.5"},
        {Timecode::Seconds, 25.0, 3723.456, "3723.46"},
        {Timecode::HH_MM_SS_FF, 29.97, 1800 / 29.97, "00:01:00,02"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.format << " " << k.seconds);
        EXPECT_EQ(Timecode(k.format, k.fps).getTimecode(GenTime(k.seconds)), QString::fromLatin1(k.text));
    }
    {
        // Takes over from the C locale inside this block only, and shows that the separator really
        // follows the default.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(Timecode(Timecode::Seconds, 25.0).getTimecode(GenTime(1.5)), QStringLiteral("1,5"));
    }

    const Timecode mmss(Timecode::MM_SS_FF, 25.0);
    EXPECT_EQ(mmss.getDisplayTimecode(GenTime(1.5), true), QStringLiteral("38"));
    EXPECT_EQ(mmss.getDisplayTimecode(GenTime(131.44), false), QStringLiteral("02:11:11"));
    // Unlike getDisplayTimecode just before, the variant taking a frame count prints the hours
    // even though the object's format is MM_SS_FF.
    EXPECT_EQ(mmss.getDisplayTimecodeFromFrames(90061, false), QStringLiteral("01:00:02:11"));
    EXPECT_EQ(mmss.getDisplayTimecodeFromFrames(90061, true), QStringLiteral("90061"));
}

TEST(Timecode, UnknownFormatWarnsAndUsesHoursMinutesSecondsFrames)
{
    tqtest::LogCapture w;
    const Timecode t(static_cast<Timecode::Formats>(9), 25.0);
    EXPECT_EQ(t.getTimecode(GenTime(3602.44)), QStringLiteral("01:00:02:11"));
    // Exactly one warning is expected up to here, so constructing with the unknown format must
    // stay silent. The frame-count call comes after this check, which therefore says nothing about
    // its logging.
    EXPECT_EQ(w.warnings(), QStringList{QStringLiteral("Unknown timecode format specified, defaulting to HH_MM_SS_FF")});
    EXPECT_EQ(t.getTimecodeFromFrames(90061), QStringLiteral("01:00:02:11"));
}

TEST(Timecode, InputMasks)
{
    struct Case {
        Timecode::Formats format;
        double fps;
        double seconds;
        const char* mask;
    };
    // In a Qt input mask 9 stands for a digit and # also admits a sign, so # appears only for
    // negative times. A time of -0.000001 lies within GenTime::s_delta (1e-05) of zero and gets no
    // sign place. Formats without special treatment, such as Frames, use the four-field mask.
    const Case cases[] = {
        {Timecode::MM_SS_FF, 25.0, 1.0, "99:99:99"},
        {Timecode::HH_MM_SS, 25.0, -0.1, "#99:99:99"},
        {Timecode::MM_SS_FF, 29.97, 1.0, "99:99,99"},
        {Timecode::HH_MM_SS, 29.97, -0.1, "#99:99,99"},
        {Timecode::HH_MM_SS_FF, 25.0, -0.000001, "99:99:99:99"}, // within the tolerance
        {Timecode::HH_MM_SS_FF, 25.0, -0.1, "#99:99:99:99"},
        {Timecode::Frames, 29.97, 0.0, "99:99:99,99"},
        {Timecode::HH_MM_SS_HH, 29.97, -0.1, "#99:99:99,99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Timecode(c.format, c.fps).mask(GenTime(c.seconds)), QString::fromLatin1(c.mask));
    }
}

TEST(Timecode, ReformatsTheFramesSeparator)
{
    // Only the separator before the frames changes, to the one belonging to the rate; the other
    // colons stay.
    EXPECT_EQ(Timecode(Timecode::HH_MM_SS_FF, 29.97).reformatSeparators(QStringLiteral("01:02:03:04")),
              QStringLiteral("01:02:03,04"));
    EXPECT_EQ(Timecode(Timecode::HH_MM_SS_FF, 25.0).reformatSeparators(QStringLiteral("01:02:03,04")),
              QStringLiteral("01:02:03:04"));
    EXPECT_EQ(Timecode(Timecode::HH_MM_SS_FF, 29.97).reformatSeparators(QStringLiteral("01:02")),
              QStringLiteral("01:02")); // too short: unchanged
}

TEST(Timecode, StringTimecodeForAnyRate)
{
    struct Case {
        int frames;
        double fps;
        bool showFrames;
        const char* text;
    };
    // Seconds come from dividing by the exact rate: 3725 / 25 = 149 s, so 00:02:29. For 1799 at
    // 29.97 that is 60.03 s, already minute 1, while the last field is the remainder by 30, 1799 -
    // 59 * 30 = 29.
    const Case cases[] = {
        {3725, 25.0, true, "00:02:29.00"},
        {3725, 25.0, false, "00:02:29"},
        {-3726, 25.0, true, "-00:02:29.01"},
        {1800, 29.97, true, "00:01:00.00"},
        {1799, 29.97, true, "00:01:00.29"}, // no drop-frame numbering: seconds from the exact rate
        {360000, 25.0, false, "04:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Timecode::getStringTimecode(c.frames, c.fps, c.showFrames), QString::fromLatin1(c.text));
    }
}

TEST(Timecode, EasyTimecode)
{
    struct Case {
        double seconds, fps;
        const char* text;
    };
    // The text starts at the largest unit that is not zero, and frames appear only below one
    // second: 0.48 * 25 = 12. Leading hours are padded to two digits, leading minutes and seconds
    // are not. 396000 s makes 110 hours, so hours do not roll into days.
    const Case cases[] = {
        {3723.0, 25.0, "01 hour 02 min. 03 sec."},
        {125.0, 25.0, "2 min. 05 sec."},
        {9.0, 25.0, "9 sec."},
        {0.48, 25.0, "12 frames"},
        {0.0, 25.0, "0 frames"},
        {-9.0, 25.0, "-9 sec."},
        {36000.0 * 11, 30.0, "110 hour 00 min. 00 sec."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Timecode::getEasyTimecode(GenTime(c.seconds), c.fps), QString::fromLatin1(c.text));
    }
}

TEST(Timecode, RatesWithoutFramesGiveEmptyTextsAndWarnings)
{
    tqtest::LogCapture w;
    // NaN needs its own case because every ordered comparison with it is false, so a plain "fps <=
    // 0" test would let it through.
    for (double fps : {0.0, -25.0, std::nan("")}) {
        SCOPED_TRACE(fps);
        const Timecode t(Timecode::HH_MM_SS_FF, fps);
        EXPECT_TRUE(t.getTimecodeFromFrames(100).isEmpty());
        EXPECT_TRUE(Timecode(Timecode::MM_SS_FF, fps).getTimecodeFromFrames(100).isEmpty());
        EXPECT_TRUE(Timecode(Timecode::HH_MM_SS, fps).getTimecodeFromFrames(100).isEmpty());
        EXPECT_TRUE(Timecode::getStringTimecode(100, fps, true).isEmpty());
        EXPECT_TRUE(Timecode::getEasyTimecode(GenTime(3.0), fps).isEmpty());
        EXPECT_EQ(t.getFrameCount(QStringLiteral("00:00:01:00")), 0);
    }
    EXPECT_FALSE(w.warnings().isEmpty());
    // Frame counts at the ends of the int range are written whole.
    EXPECT_EQ(tc(Timecode::HH_MM_SS_FF, 25.0, INT_MIN), QStringLiteral("-23860:55:45:23"));
    // Both ends strain int arithmetic. INT_MIN has no positive int counterpart: 2147483648 =
    // 85899345 * 25 + 23, and 85899345 s is 23860:55:45. At 29.97 INT_MAX holds 119424 whole
    // ten-minute blocks, whose 18 skipped labels each push the label number past the int range.
    EXPECT_FALSE(tc(Timecode::HH_MM_SS_FF, 29.97, INT_MAX).isEmpty());
}
