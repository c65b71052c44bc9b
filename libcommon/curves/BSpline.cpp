/*
 * Solves and evaluates a one-dimensional cubic spline held in four parallel arrays. Points go in
 * through init() and add_point(), prepare() turns them into second derivatives, and get() or
 * get_stateful() finds the interval of x and evaluates it, or continues in a straight line outside
 * the samples. No read triggers a solve, so prepare() has to run after the last point is added.
 * get_stateful() is const but still writes the remembered interval.
 */
#include "libcommon/curves/BSpline.h"

#include <QtGlobal>

#include <algorithm>

namespace {
// Quotient that reads a zero divisor as "no contribution", so repeated positions give finite
// slopes instead of infinities.
double quotient(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}
}

BSpline::BSpline() = default;

BSpline::BSpline(int n)
{
    init(n);
}

BSpline::BSpline(int n, const double* x, const double* y)
{
    init(n, x, y);
}

void BSpline::init(int n)
{
    // Capacity only grows. On a fresh object init(2) leaves it at 0, and add_point() then ignores
    // every point.
    if (n > 2 && capacity < n) {
        xs.assign(n, 0.0);
        ys.assign(n, 0.0);
        secondDerivatives.assign(n, 0.0);
        weights.assign(n, 0.0);
        capacity = n;
    }
    count = 0;
    lastInterval = -1;
}

void BSpline::init(int n, const double* x, const double* y)
{
    if (n > 2 && (!x || !y)) {
        qWarning("BSpline::init: no sample arrays given for %d points", n);
        lastInterval = -1;
        return;
    }
    if (n <= 2) {
        lastInterval = -1;
        return;
    }
    init(n);
    for (int i = 0; i < n; ++i)
        add_point(x[i], y[i], 10.0);
    prepare();
}

void BSpline::add_point(double x, double y, double weight)
{
    if (count >= capacity)
        return;
    // The negated test catches NaN as well. The point is stored all the same, because
    // interpolation() has its own branch for such weights.
    if (!(weight > 0.0))
        qWarning("BSpline::add_point: weight %g carries no curvature; the interval stays straight",
                 weight);
    xs[count] = x;
    ys[count] = y;
    weights[count] = weight;
    ++count;
}

void BSpline::prepare()
{
    lastInterval = -1;
    const int n = count;
    if (n < 3)
        return;

    std::fill(secondDerivatives.begin(), secondDerivatives.begin() + n, 0.0);

    // Tridiagonal system mu(i) M(i-1) + 2 M(i) + lambda(i) M(i+1) = d(i), M(0) = M(n-1) = 0,
    // solved by a forward pass (c, e) and back substitution.
    std::vector<double> c(n - 1, 0.0);
    std::vector<double> e(n - 1, 0.0);
    for (int i = 1; i <= n - 2; ++i) {
        const double hPrev = xs[i] - xs[i - 1];
        const double h = xs[i + 1] - xs[i];
        const double span = hPrev + h;
        // When three positions coincide the span is 0; an even split keeps lambda + mu = 1, and d
        // becomes 0 through quotient().
        const double lambda = span == 0.0 ? 0.5 : h / span;
        const double mu = 1.0 - lambda;
        const double slope = quotient(ys[i + 1] - ys[i], h);
        const double slopePrev = quotient(ys[i] - ys[i - 1], hPrev);
        // For the samples (0,0), (1,1), (2,0) the slopes are 1 and -1, so d = 6 * -2 / 2 = -6, p =
        // 0.5 and M(1) = e[1] = -3.
        const double d = quotient(6.0 * (slope - slopePrev), span);
        const double p = quotient(1.0, mu * c[i - 1] + 2.0);
        c[i] = -lambda * p;
        e[i] = (d - mu * e[i - 1]) * p;
    }
    // M(n-1) = 0 removes the c term here. c[0] and e[0] are still 0 from their construction, so
    // the last step of the loop yields M(0) = 0.
    secondDerivatives[n - 2] = e[n - 2];
    for (int i = n - 3; i >= 0; --i)
        secondDerivatives[i] = c[i] * secondDerivatives[i + 1] + e[i];
}

void BSpline::bsearch(int n, const double* positions, double x, int* index)
{
    if (!index)
        return;
    if (n < 3 || !positions) {
        *index = 0;
        return;
    }
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        // An equal position moves lo, so the last of several repeated positions wins: 0, 1, 1, 2
        // with x = 1 gives index 2.
        if (x < positions[mid])
            hi = mid;
        else
            lo = mid;
    }
    *index = lo;
}

double BSpline::interpolation(double x, int i, double) const
{
    if (i < 0 || i > count - 2)
        return 0.0;
    const double h = xs[i + 1] - xs[i];
    if (h == 0.0)
        return ys[i + 1];
    const double p = xs[i + 1] - x;
    const double q = x - xs[i];
    const double mLeft = secondDerivatives[i];
    const double mRight = secondDerivatives[i + 1];
    const double weight = weights[i];
    if (!(weight > 0.0))
        return (p * ys[i] + q * ys[i + 1]) / h;
    const double w = 6.0 * weight;
    // With the samples above and x = 0.5, weight 1 gives 0.75 - 0.0625 = 0.6875, while weight 10
    // gives 0.525 - 0.00625 = 0.51875, close to the 0.5 of the straight line.
    return (p * (ys[i] - h * h * mLeft / w) + q * (ys[i + 1] - h * h * mRight / w)) / h
        + (p * p * p * mLeft + q * q * q * mRight) / (w * h);
}

double BSpline::extrapolation_left(double x) const
{
    if (count < 2)
        return 0.0;
    const double h = xs[1] - xs[0];
    // End slope of the undamped spline, whose M(0) term is zero. In the same example it is 1 + 0.5
    // = 1.5, so x = -1 reads -1.5.
    const double slope = quotient(ys[1] - ys[0], h) - secondDerivatives[1] * h / 6.0;
    return ys[0] + (x - xs[0]) * slope;
}

double BSpline::extrapolation_right(double x) const
{
    if (count < 2)
        return 0.0;
    const int last = count - 1;
    const double h = xs[last] - xs[last - 1];
    const double slope =
        quotient(ys[last] - ys[last - 1], h) + secondDerivatives[last - 1] * h / 6.0;
    return ys[last] + (x - xs[last]) * slope;
}

double BSpline::get(double x) const
{
    if (count < 3)
        return 0.0;
    if (x < xs[0])
        return extrapolation_left(x);
    // The last position itself is handled here too; the offset is 0 there, so the last sample is
    // returned exactly.
    if (x >= xs[count - 1])
        return extrapolation_right(x);
    return interpolation(x, findInterval(x), 0.0);
}

double BSpline::get_stateful(double x) const
{
    if (count < 3)
        return 0.0;
    if (x < xs[0])
        return extrapolation_left(x);
    if (x >= xs[count - 1])
        return extrapolation_right(x);
    const int i = findIntervalFrom(x, lastInterval);
    lastInterval = i;
    return interpolation(x, i, 0.0);
}

int BSpline::findInterval(double x) const
{
    int i = 0;
    bsearch(count, xs.data(), x, &i);
    return i;
}

int BSpline::findIntervalFrom(double x, int k) const
{
    const int n = count;
    if (k < 0 || k > n - 2)
        return findInterval(x);
    // Both ends count as inside, so on a shared sample this may keep k where bisection would
    // return k + 1. Both intervals evaluate to that sample there, so the result agrees.
    if (xs[k] <= x && x <= xs[k + 1])
        return k;
    if (k < n - 2 && xs[k + 1] <= x && x <= xs[k + 2])
        return k + 1;
    if (k > 0 && xs[k - 1] <= x && x <= xs[k])
        return k - 1;
    return findInterval(x);
}

double BSpline::positionAt(int i) const
{
    return i >= 0 && i < count ? xs[i] : 0.0;
}

double BSpline::valueAt(int i) const
{
    return i >= 0 && i < count ? ys[i] : 0.0;
}

double BSpline::weightAt(int i) const
{
    return i >= 0 && i < count ? weights[i] : 0.0;
}

double BSpline::secondDerivativeAt(int i) const
{
    return i >= 0 && i < count ? secondDerivatives[i] : 0.0;
}
