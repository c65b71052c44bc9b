#pragma once
// Running time since a start moment as a text, days:hours:minutes:seconds or
// hours:minutes:seconds, or the current time of day; timeString() is emitted whenever the text
// changes. The owner either drives updateStopWatch() from its own tick (start(false, true)) or
// lets the stop watch tick itself every 100 ms (start(true, ...)). A GUI-thread object.

#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

class MonotonicClock;

class StopWatch : public QTimer {
    Q_OBJECT
public:
    // ElapsedHourMinSec: hours:minutes:seconds with the hours counting on past a day
    // ("00:00:41", "25:00:00"), a running time that cannot be read as a timecode.
    enum TimeFormat : int { DayHourMinSec = 0, HourMinSec = 1, ElapsedHourMinSec = 2 };

    StopWatch(StopWatch::TimeFormat format, QObject* parent = nullptr);

    // useTimer: tick every 100 ms into updateStopWatch() (stopWatchMode) or updatCurrentTime().
    // Either way the running time starts again, from now, or from sinceMs of the watch's clock
    // (not after now) for a run that began before it is shown.
    void start(bool useTimer, bool stopWatchMode, qint64 sinceMs = -1);
    void stop();

    QString toTimeString();
    static QString currentTime();

    // A duration as up to maxParts parts from the largest unit that fits, e.g. "1 days 01 01 01".
    static QString timeToDescriptiveString(unsigned long long ms, unsigned char maxParts,
                                           QString separator, bool allUnitWords);
    // The same with a caller's units (a text with one "%1", seconds per unit), largest first.
    static QString timeToDescriptiveString(QList<QPair<QString, unsigned int>>& units,
                                           unsigned long long ms, unsigned char maxParts,
                                           QString separator, bool allUnitWords);

    // Null restores the system clock, for the running time and the time of day. The clock must
    // outlive the stop watch.
    void setClock(const MonotonicClock* clock);

signals:
    void timeString(QString text);

public slots:
    void updateStopWatch();
    void updatCurrentTime();

private:
    void publish(const QString& text);

    qint64 startMomentMs = 0;
    bool started = false; // startMomentMs holds a start moment
    qint64 elapsedMs = 0;
    TimeFormat timeFormat;
    QString lastText;
    bool running = false;
    const MonotonicClock* clock;
};
