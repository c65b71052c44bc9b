#pragma once
#include <vector>

// One-dimensional cubic spline through sample points (x, y).
//
// A natural cubic spline (second derivative zero at both ends) whose curvature term is damped
// per interval by the weight of the interval's left point (weight 1 is the plain natural spline,
// weight 10 keeps a tenth of its curvature), with straight-line continuation outside the sampled
// range. Points are added one by one into arrays sized by init(), the spline is solved once by
// prepare(), then read with get() or, for runs of nearby ascending queries, get_stateful().
//
// Positions are expected in strictly increasing order; nothing enforces it, but repeated
// positions and zero weights still give finite values: a zero-width interval adds no slope and
// is read as its right-hand sample, a weight at or below zero reads the interval as the straight
// line between its samples.
//
// One object serves one thread at a time (get_stateful remembers the last interval).
class BSpline {
public:
    BSpline();
    explicit BSpline(int n);
    BSpline(int n, const double* x, const double* y);

    // Sizes the arrays for n points when n > 2 and the current capacity is smaller (a larger
    // capacity stays). Always drops the points held and forgets the remembered interval.
    void init(int n);
    // With n > 2: init(n), the n pairs added with weight 10, then prepare(). With n <= 2 (or
    // missing arrays) only the remembered interval is reset; the points held stay.
    void init(int n, const double* x, const double* y);

    // Appends a point while there is room; ignored when the arrays are full. Does not re-solve.
    void add_point(double x, double y, double weight);
    // Solves the second derivatives when at least three points are held; always forgets the
    // remembered interval.
    void prepare();

    // Spline value at x; 0.0 with fewer than three points.
    double get(double x) const;
    // Same value, searching from the interval of the previous call first.
    double get_stateful(double x) const;

    // Interval of x among the n sorted positions by bisection; 0 when n < 3.
    static void bsearch(int n, const double* xs, double x, int* index);

    // Value of interval i at x (the third argument is not used).
    double interpolation(double x, int i, double) const;
    double extrapolation_left(double x) const;
    double extrapolation_right(double x) const;

    int pointCapacity() const { return capacity; }
    int pointCount() const { return count; }
    // Sample i as held (0.0 outside the points held).
    double positionAt(int i) const;
    double valueAt(int i) const;
    double weightAt(int i) const;
    // Second derivative at sample i as solved by prepare(); 0.0 outside the points held.
    double secondDerivativeAt(int i) const;
    // Interval found by the last get_stateful(); -1 when none.
    int rememberedInterval() const { return lastInterval; }

private:
    int findInterval(double x) const;
    int findIntervalFrom(double x, int k) const;

    int capacity = 0;
    int count = 0;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> secondDerivatives;
    std::vector<double> weights;
    mutable int lastInterval = -1;
};
