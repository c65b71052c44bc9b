#pragma once
// Interpolates a value held in a QVariant over a progress from 0 to 1. Key values are pinned at
// steps in 0..1; the value at a progress blends the two key values around it with an
// interpolator chosen by the values' type. No timer, no easing: the caller's progress is used
// as given. One object per animated property, used by one thread at a time.

#include <QVariant>
#include <QVector>

class VariantAnimation {
public:
    // Blends the raw data of two values (as QVariant::constData gives them) at a local progress.
    using Interpolator = QVariant (*)(const void* from, const void* to, double progress);

    struct KeyValue {
        double step = 0.0;
        QVariant value;
    };
    struct Interval {
        KeyValue start;
        KeyValue end;
    };
    using KeyValues = QVector<KeyValue>;

    VariantAnimation();
    ~VariantAnimation();

    // Inserts, replaces or (for an invalid value at an existing step) removes the key value at
    // step, then recomputes the interval for progress 0. A step outside 0..1 is refused with a
    // warning.
    void setKeyValueAt(double step, const QVariant& value);
    // The value stored at exactly this step; invalid when there is none.
    QVariant keyValueAt(double step) const;
    const KeyValues& keyValues() const { return keyValues_; }

    // The value at progress; invalid when fewer than two values are available or the interval's
    // values cannot be blended.
    QVariant currentValue2(double progress);

    // Stands in for a missing key value at step 0 or step 1.
    void setDefaultStartEndValue(const QVariant& value);
    QVariant defaultStartEndValue() const { return defaultStartEndValue_; }

    // Finds the interval around progress (kept unless progress leaves it, or force is set) and
    // computes the current value. False only when fewer than two values are available.
    bool recalculateCurrentInterval(double progress, bool force);
    // Computes the current value for progress within the current interval.
    void setCurrentValueForProgress(double progress);

    // Blends two values with the current interval's interpolator; invalid when their types are
    // not the ones that interpolator is for.
    QVariant interpolated(const QVariant& from, const QVariant& to, double progress) const;

    // Chooses the interpolator for the current interval's value types.
    void updateInterpolator();
    // The built-in interpolator for a QMetaType type id, or nullptr.
    static Interpolator getInterpolator(int type);

    void setCurrentTime(double time) { time_ = time; }
    double currentTime() const { return time_; }

    // Removes every key value; the current value, interval, interpolator and default stay.
    void clear();

    QVariant currentValue() const { return currentValue_; }
    const Interval& currentInterval() const { return currentInterval_; }

private:
    QVariant currentValue_;
    QVariant defaultStartEndValue_;
    Interval currentInterval_;
    KeyValues keyValues_;
    Interpolator interpolator_;
    int interpolatorType_ = QMetaType::UnknownType;
    double time_ = 0.0;
};
