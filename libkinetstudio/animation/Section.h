#pragma once
// The section of a frame between two keys: the keys that enclose the frame and the progress
// between them, eased by the start key's curve. Shared by the object, effect, camera and
// transition interpolators.

#include <QEasingCurve>
#include <QMap>

namespace KStudio {

// The value of the easing curve of that code at a linear progress, held in single precision
// as the interpolators use it. Codes that name no curve are linear.
inline double easedProgress(int easing, double linear)
{
    if (easing < 0 || easing > QEasingCurve::TCBSpline)
        easing = QEasingCurve::Linear;
    return double(float(QEasingCurve(QEasingCurve::Type(easing)).valueForProgress(linear)));
}

template <class Key>
struct KeySection {
    int index = 0;
    int startFrame = 0;
    int endFrame = 0;
    Key start{};
    Key end{};
    double linearProgress = 0;
    bool empty = true;
};

// The frame's section in keys (frame to key, ascending): the first key at or after the frame
// ends it, the key before that starts it (at or before the first key both are the first key);
// past the last key both ends are the last key. easingOf gives a key's easing code.
template <class Key, class Easing>
KeySection<Key> findSection(int frame, const QMap<int, Key>& keys, Easing easingOf, double* progress)
{
    KeySection<Key> s;
    *progress = 0;
    if (keys.isEmpty())
        return s;
    auto e = keys.lowerBound(frame);
    auto b = e;
    if (e != keys.begin())
        b = std::prev(e);
    if (e == keys.end()) {
        e = b;
        s.startFrame = b.key();
        s.endFrame = e.key();
        s.start = b.value();
        s.end = e.value();
    } else {
        s.startFrame = b.key();
        s.endFrame = e.key();
        s.start = b.value();
        s.end = e.value();
        if (s.endFrame != s.startFrame)
            s.linearProgress = double(frame - s.startFrame) / double(s.endFrame - s.startFrame);
        *progress = easedProgress(easingOf(s.start), s.linearProgress);
    }
    s.index = std::max(0, int(std::distance(keys.begin(), keys.find(s.startFrame))));
    s.empty = false;
    return s;
}

} // namespace KStudio
