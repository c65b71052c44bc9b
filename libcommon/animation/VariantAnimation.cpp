/*
 * Holds values at steps between 0 and 1, sorted by step, and computes the value at a given
 * progress from the two that enclose it. Reading a value goes through recalculateCurrentInterval,
 * which keeps the last interval and searches again only when progress leaves it or a key value was
 * set. Each new interval makes updateInterpolator choose a function for the type of its two ends.
 * Those functions read the variants' raw data unchecked, so interval and interpolator must be
 * changed together.
 */
#include "libcommon/animation/VariantAnimation.h"

#include <QColor>
#include <QLine>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <QVector2D>
#include <QVector3D>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncation toward zero that stays defined for NaN and for values beyond the int range (far
// extrapolation): NaN gives 0, the rest is clamped.
int toIntTruncated(double d)
{
    // NaN has to be caught first: it fails both comparisons below, and converting it to int is
    // undefined.
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// to − from with 32-bit wrap-around.
int difference(int to, int from)
{
    // Unsigned subtraction is defined on overflow where the signed one is not: 2000000000 minus
    // -2000000000 gives -294967296.
    return static_cast<int>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

// Nearest integer with halves toward positive infinity.
double nearest(double d)
{
    // 2.5 becomes trunc(3.0) = 3.
    if (d >= 0.0)
        return std::trunc(d + 0.5);
    // For negative input i is a whole number below d, so d - i is positive and truncating it works
    // as a floor. For -2.5, i is -3 and trunc(1.0) - 3 gives -2; for -2.6, trunc(0.9) - 3 gives
    // -3.
    const double i = std::trunc(d - 1.0);
    return std::trunc(d - i + 0.5) + i;
}

// Drops the fraction of the finished sum: 10 to 15 at 0.5 is 12.5 and gives 12.
int lerpTruncated(int from, int to, double t)
{
    return toIntTruncated(static_cast<double>(difference(to, from)) * t + from);
}

// Rounds the distance travelled and then adds it to the start: 10 to 15 at 0.5 adds nearest(2.5) =
// 3 and gives 13, where lerpTruncated gives 12.
int lerpRounded(int from, int to, double t)
{
    return toIntTruncated(static_cast<double>(from)
                          + nearest(static_cast<double>(difference(to, from)) * t));
}

// t is not limited: values below 0 or above 1 continue the line past its ends.
double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

// Unchecked cast of a variant's data. The caller must have made sure that the variant holds
// exactly a T.
template <typename T>
const T& as(const void* data)
{
    return *static_cast<const T*>(data);
}

// Stands in where no interpolator fits. It does not look at its pointers, so ends of differing
// types or invalid ends can be passed to it.
QVariant defaultInterpolator(const void*, const void*, double)
{
    return QVariant();
}

QVariant interpolateInt(const void* f, const void* t, double p)
{
    return QVariant(lerpTruncated(as<int>(f), as<int>(t), p));
}

QVariant interpolateDouble(const void* f, const void* t, double p)
{
    return QVariant(lerp(as<double>(f), as<double>(t), p));
}

QVariant interpolateFloat(const void* f, const void* t, double p)
{
    const float from = as<float>(f);
    const float delta = as<float>(t) - from;
    // The product is formed in double and narrowed to float only at the end, unlike lerpF, which
    // works in float throughout.
    return QVariant(static_cast<float>(static_cast<double>(delta) * p + from));
}

// Interpolates the four edges, not position and size. From edges 0 and 9 to 5 and 14 at 0.5, left
// is 2 and right 11.
QVariant interpolateRect(const void* f, const void* t, double p)
{
    const QRect& a = as<QRect>(f);
    const QRect& b = as<QRect>(t);
    return QVariant(QRect(QPoint(lerpTruncated(a.left(), b.left(), p), lerpTruncated(a.top(), b.top(), p)),
                          QPoint(lerpTruncated(a.right(), b.right(), p),
                                 lerpTruncated(a.bottom(), b.bottom(), p))));
}

QVariant interpolateRectF(const void* f, const void* t, double p)
{
    const QRectF& a = as<QRectF>(f);
    const QRectF& b = as<QRectF>(t);
    return QVariant(QRectF(lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p),
                           lerp(a.width(), b.width(), p), lerp(a.height(), b.height(), p)));
}

// Rounds where interpolateRect truncates, so a width going from 10 to 15 is 13 halfway, not 12.
QVariant interpolateSize(const void* f, const void* t, double p)
{
    const QSize& a = as<QSize>(f);
    const QSize& b = as<QSize>(t);
    return QVariant(QSize(lerpRounded(a.width(), b.width(), p), lerpRounded(a.height(), b.height(), p)));
}

QVariant interpolateSizeF(const void* f, const void* t, double p)
{
    const QSizeF& a = as<QSizeF>(f);
    const QSizeF& b = as<QSizeF>(t);
    return QVariant(QSizeF(lerp(a.width(), b.width(), p), lerp(a.height(), b.height(), p)));
}

QVariant interpolateLine(const void* f, const void* t, double p)
{
    const QLine& a = as<QLine>(f);
    const QLine& b = as<QLine>(t);
    return QVariant(QLine(lerpRounded(a.x1(), b.x1(), p), lerpRounded(a.y1(), b.y1(), p),
                          lerpRounded(a.x2(), b.x2(), p), lerpRounded(a.y2(), b.y2(), p)));
}

QVariant interpolateLineF(const void* f, const void* t, double p)
{
    const QLineF& a = as<QLineF>(f);
    const QLineF& b = as<QLineF>(t);
    return QVariant(QLineF(lerp(a.x1(), b.x1(), p), lerp(a.y1(), b.y1(), p), lerp(a.x2(), b.x2(), p),
                           lerp(a.y2(), b.y2(), p)));
}

QVariant interpolatePoint(const void* f, const void* t, double p)
{
    const QPoint& a = as<QPoint>(f);
    const QPoint& b = as<QPoint>(t);
    return QVariant(QPoint(lerpRounded(a.x(), b.x(), p), lerpRounded(a.y(), b.y(), p)));
}

QVariant interpolatePointF(const void* f, const void* t, double p)
{
    const QPointF& a = as<QPointF>(f);
    const QPointF& b = as<QPointF>(t);
    return QVariant(QPointF(lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p)));
}

// Works on the red, green, blue and alpha values 0-255. The clamp matters when progress runs past
// the ends: 200 to 255 at 1.5 gives 282, and QColor treats a component above 255 as an invalid
// color.
QVariant interpolateColor(const void* f, const void* t, double p)
{
    const QColor& a = as<QColor>(f);
    const QColor& b = as<QColor>(t);
    auto channel = [p](int from, int to) { return qBound(0, lerpTruncated(from, to, p), 255); };
    return QVariant(QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                           channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha())));
}

// Blends the nine matrix elements one by one and does not split off rotation or scale. Halfway
// between rotations of 0 and 180 degrees m11 and m22 are therefore 0. In the constructor's order
// dx and dy stand before m33.
QVariant interpolateTransform(const void* f, const void* t, double p)
{
    const QTransform& a = as<QTransform>(f);
    const QTransform& b = as<QTransform>(t);
    return QVariant(QTransform(lerp(a.m11(), b.m11(), p), lerp(a.m12(), b.m12(), p),
                               lerp(a.m13(), b.m13(), p), lerp(a.m21(), b.m21(), p),
                               lerp(a.m22(), b.m22(), p), lerp(a.m23(), b.m23(), p),
                               lerp(a.dx(), b.dx(), p), lerp(a.dy(), b.dy(), p),
                               lerp(a.m33(), b.m33(), p)));
}

// Takes progress already narrowed to float, matching the float components of the vectors.
float lerpF(float from, float to, float t)
{
    return from + (to - from) * t;
}

QVariant interpolateVector2D(const void* f, const void* t, double p)
{
    const QVector2D& a = as<QVector2D>(f);
    const QVector2D& b = as<QVector2D>(t);
    const float tf = static_cast<float>(p);
    return QVariant(QVector2D(lerpF(a.x(), b.x(), tf), lerpF(a.y(), b.y(), tf)));
}

QVariant interpolateVector3D(const void* f, const void* t, double p)
{
    const QVector3D& a = as<QVector3D>(f);
    const QVector3D& b = as<QVector3D>(t);
    const float tf = static_cast<float>(p);
    return QVariant(
        QVector3D(lerpF(a.x(), b.x(), tf), lerpF(a.y(), b.y(), tf), lerpF(a.z(), b.z(), tf)));
}

} // namespace

// Starting with defaultInterpolator keeps the pointer callable from the beginning, as its users do
// not test it for null.
VariantAnimation::VariantAnimation()
    : interpolator_(&defaultInterpolator)
{
}

VariantAnimation::~VariantAnimation() = default;

// Null means that the type cannot be interpolated; updateInterpolator replaces it with
// defaultInterpolator. Each function returned here reads its data as the type of its case label,
// so the two must stay paired.
VariantAnimation::Interpolator VariantAnimation::getInterpolator(int type)
{
    switch (type) {
    case QMetaType::Int:
        return &interpolateInt;
    case QMetaType::Double:
        return &interpolateDouble;
    case QMetaType::Float:
        return &interpolateFloat;
    case QMetaType::QRect:
        return &interpolateRect;
    case QMetaType::QRectF:
        return &interpolateRectF;
    case QMetaType::QSize:
        return &interpolateSize;
    case QMetaType::QSizeF:
        return &interpolateSizeF;
    case QMetaType::QLine:
        return &interpolateLine;
    case QMetaType::QLineF:
        return &interpolateLineF;
    case QMetaType::QPoint:
        return &interpolatePoint;
    case QMetaType::QPointF:
        return &interpolatePointF;
    case QMetaType::QColor:
        return &interpolateColor;
    case QMetaType::QTransform:
        return &interpolateTransform;
    case QMetaType::QVector2D:
        return &interpolateVector2D;
    case QMetaType::QVector3D:
        return &interpolateVector3D;
    default:
        return nullptr;
    }
}

// Adds a key value at a new step. At a step already present a valid value replaces the old one and
// an invalid one removes the entry.
void VariantAnimation::setKeyValueAt(double step, const QVariant& value)
{
    // Written as a negated range check so that NaN, which fails every comparison, is refused as
    // well.
    if (!(step >= 0.0 && step <= 1.0)) {
        qWarning("VariantAnimation::setValueAt: invalid step = %f", step);
        return;
    }
    // Finds the first entry whose step is not below the new one. Inserting there keeps the list
    // sorted with each step present once, which the searches by step depend on.
    auto it = std::lower_bound(keyValues_.begin(), keyValues_.end(), step,
                               [](const KeyValue& kv, double s) { return kv.step < s; });
    if (it == keyValues_.end() || it->step != step) {
        keyValues_.insert(it, KeyValue{step, value});
    } else if (value.isValid()) {
        it->value = value;
    } else {
        keyValues_.erase(it);
    }
    // Forced, because the cached interval holds copies of its ends and one of them may just have
    // changed. The current value is then the one at progress 0.
    recalculateCurrentInterval(0.0, true);
}

// Matches the stored step exactly and does not interpolate; between two key values the result is
// invalid.
QVariant VariantAnimation::keyValueAt(double step) const
{
    auto it = std::lower_bound(keyValues_.cbegin(), keyValues_.cend(), step,
                               [](const KeyValue& kv, double s) { return kv.step < s; });
    if (it != keyValues_.cend() && it->step == step)
        return it->value;
    return QVariant();
}

// Not const, since asking for a value may move the cached interval and stores the result. The
// answer is invalid with fewer than two values to work with, or when the ends of the interval have
// no common interpolator.
QVariant VariantAnimation::currentValue2(double progress)
{
    if (recalculateCurrentInterval(progress, false))
        return currentValue_;
    return QVariant();
}

void VariantAnimation::setDefaultStartEndValue(const QVariant& value)
{
    defaultStartEndValue_ = value;
    recalculateCurrentInterval(1.0, false);
}

// Returns false, leaving interval and current value as they were, when fewer than two values are
// available; otherwise it brings both up to date for this progress.
bool VariantAnimation::recalculateCurrentInterval(double progress, bool force)
{
    // The default counts once even though it can stand at both ends: one key value at 0.5 plus a
    // default gives the intervals 0-0.5 and 0.5-1.
    const int available = keyValues_.size() + (defaultStartEndValue_.isValid() ? 1 : 0);
    if (available < 2)
        return false;

    // An interval that starts at 0 or ends at 1 is open on that side, so progress of -0.2 or 1.2
    // stays in it and is extrapolated.
    const bool outside = (currentInterval_.start.step > 0.0 && progress < currentInterval_.start.step)
        || (currentInterval_.end.step < 1.0 && progress > currentInterval_.end.step);
    if (force || outside) {
        // With two or more values available there is at least one key value.
        auto it = std::lower_bound(keyValues_.cbegin(), keyValues_.cend(), progress,
                                   [](const KeyValue& kv, double p) { return kv.step < p; });
        // Progress is at or before the first key value. Unless that key value is at 0 and has a
        // successor, the default value is placed at step 0. Without a default this end is an
        // invalid variant, and updateInterpolator falls back to defaultInterpolator.
        if (it == keyValues_.cbegin()) {
            if (it->step == 0.0 && keyValues_.size() >= 2)
                currentInterval_ = Interval{*it, *(it + 1)};
            else
                currentInterval_ = Interval{KeyValue{0.0, defaultStartEndValue_}, *it};
        } else if (it == keyValues_.cend()) {
            auto last = it - 1;
            // Progress is past the last key value: a key value at 1 is paired with its
            // predecessor, and any other is followed by the default value at step 1.
            if (last->step == 1.0 && keyValues_.size() >= 2)
                currentInterval_ = Interval{*(last - 1), *last};
            else
                currentInterval_ = Interval{*last, KeyValue{1.0, defaultStartEndValue_}};
        } else {
            // Progress equal to a step belongs to the interval ending there: with steps 0, 0.4 and
            // 1, progress 0.4 selects 0-0.4.
            currentInterval_ = Interval{*(it - 1), *it};
        }
        // Must run before the value is computed, because the new ends may be of another type than
        // the old ones.
        updateInterpolator();
    }
    setCurrentValueForProgress(progress);
    return true;
}

void VariantAnimation::setCurrentValueForProgress(double progress)
{
    const double span = currentInterval_.end.step - currentInterval_.start.step;
    double local;
    if (span != 0.0) {
        // Rescales overall progress to the interval: 0.625 between steps 0.25 and 0.75 becomes
        // 0.75.
        local = (progress - currentInterval_.start.step) / span;
    } else {
        // A zero-width interval pairs a key value at 0 or at 1 with the default value at the same
        // step; it stands for the key value there.
        local = currentInterval_.start.step >= 1.0 ? 0.0 : 1.0;
    }
    currentValue_ = interpolator_(currentInterval_.start.value.constData(),
                                  currentInterval_.end.value.constData(), local);
}

// Applies the interpolator of the current interval to two values from outside, leaving the cached
// interval and current value untouched.
QVariant VariantAnimation::interpolated(const QVariant& from, const QVariant& to, double progress) const
{
    // An interpolator reads its values' data as its own type: other types would be misread.
    if (interpolatorType_ == QMetaType::UnknownType || from.userType() != interpolatorType_
        || to.userType() != interpolatorType_)
        return QVariant();
    return interpolator_(from.constData(), to.constData(), progress);
}

void VariantAnimation::updateInterpolator()
{
    const int startType = currentInterval_.start.value.userType();
    const int endType = currentInterval_.end.value.userType();
    // Both ends must have the same type; an int and a double are not converted to each other but
    // count as having no interpolator.
    Interpolator chosen = startType == endType ? getInterpolator(startType) : nullptr;
    interpolator_ = chosen ? chosen : &defaultInterpolator;
    // Kept in step with the function pointer, since interpolated() relies on it to tell which type
    // the function reads. UnknownType makes that method return an invalid variant.
    interpolatorType_ = chosen ? startType : int(QMetaType::UnknownType);
}

// Removes the key values only. A default value stays, but alone it is too few for an interval, so
// currentValue2 returns an invalid variant.
void VariantAnimation::clear()
{
    keyValues_.clear();
}
