#pragma once
// Texts of frame counts and times for the user interface: timecode in several layouts (with
// drop-frame numbering for rates that are not whole numbers), plain frame counts, seconds, a
// spoken-style duration and the input mask for editing; and timecode texts back to frame counts.
// A plain value; the rest of the system formats with getTimecodeFromFrames() and parses with
// getFrameCount().
//
// Every number is right-justified to two digits with leading zeros; three or more digits are
// written whole. A minus sign stands before the first field. Hours are never reduced modulo 24.
//
// Drop-frame numbering skips droppedPerMinute labels at the start of every minute except each
// tenth. At 29.97 (2 labels, 17982 frames per ten minutes) and 59.94 (4, 35964) every text
// parses back to its frame count. Any other fractional rate is drop-frame by the same rule:
// 23.976 gets 2 labels a minute and 14386 frames per ten minutes, although that numbering
// labels only 14382 frames in ten minutes; its texts therefore drift off by a few frames near
// ten-minute boundaries and do not round-trip there (frame 14385 reads "00:10:00,05", which
// parses as 14387). Stored texts depend on these labels, so the rule is kept as it is.

#include "libcommon/timing/GenTime.h"

#include <QString>

class Timecode {
public:
    enum Formats : int { MM_SS_FF = 0, HH_MM_SS_FF = 1, HH_MM_SS = 2, HH_MM_SS_HH = 3, Frames = 4, Seconds = 5 };

    Timecode(Timecode::Formats format, double fps);
    void setFormat(double fps, Timecode::Formats format);

    double fps() const { return exactFps; }
    bool df() const { return dropFrame; }
    Formats getFormat() const { return format; }

    QString getTimecodeFromFrames(int frames) const;
    QString getTimecode(const GenTime& time) const;

    QString getTimecodeMM_SS_FF(const GenTime& time) const;
    QString getTimecodeMM_SS_FF(int frames) const;
    QString getTimecodeHH_MM_SS_FF(const GenTime& time) const;
    QString getTimecodeHH_MM_SS_FF(int frames) const;
    QString getTimecodeDropFrameMM_SS_FF(const GenTime& time) const;
    QString getTimecodeDropFrameMM_SS_FF(int frames) const;
    QString getTimecodeDropFrame(const GenTime& time) const;
    QString getTimecodeDropFrame(int frames) const;
    QString getTimecodeHH_MM_SS(int frames) const;
    QString getTimecodeHH_MM_SS_HH(const GenTime& time) const;
    QString getTimecodeFrames(const GenTime& time) const;
    QString getTimecodeSeconds(const GenTime& time) const;

    QString getDisplayTimecode(const GenTime& time, bool frameDisplay) const;
    QString getDisplayTimecodeFromFrames(int frames, bool frameDisplay) const;

    // Fields are read at fixed positions; a field that is not a number counts as 0.
    int getFrameCount(const QString& text) const;
    int getDisplayFrameCount(const QString& text, bool frameDisplay) const;

    // The Qt input mask for editing a time in this format.
    QString mask(GenTime time) const;
    // Sets the separator before the frames of an HH:MM:SS:FF text to this rate's.
    QString reformatSeparators(QString text) const;

    // H:MM:SS[.FF] for any rate, without drop-frame numbering.
    static QString getStringTimecode(int frames, const double& fps, bool showFrames);
    // "01 hour 02 min. 03 sec.", "2 min. 05 sec.", "9 sec." or "12 frames".
    static QString getEasyTimecode(const GenTime& time, const double& fps);

private:
    int framesOf(const GenTime& time) const;
    bool rateUsable(const char* what) const;

    Formats format;
    bool dropFrame = false;
    int nominalFps = 0;
    double exactFps = 0.0;
    double droppedPerMinute = 0.0;
    int framesPerTenMinutes = 0;
};
