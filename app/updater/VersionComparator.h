#pragma once
// Compares dotted version texts part by part (numeric parts as numbers, text parts as
// strings). Stateless.

#include <QString>

class VersionComparator {
public:
    // 1 when a is the newer version, -1 when b is, 0 when they are equal.
    static int comparator(const QString& a, const QString& b);
    // The numeric value of the first part, 0 for an empty text.
    static int majorNumber(const QString& version);
};
