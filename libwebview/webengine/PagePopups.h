#pragma once
// The open popups of one page, such as a drop-down list's menu. Qt WebEngine shows each as a
// window of its own, a child of the page's view, instead of drawing it into the page: here
// they are kept off the screen (an off-screen page's list must not open over the operator's
// windows, nor take the program's keys and mouse as an application popup would), drawn over the page's picture at their place and size while they are open (kept
// within the page), and found under a point so that a click on the list in the picture
// reaches the list.
//
// Threads: user-interface thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <functional>

class QImage;
class QPointF;
class QQuickWidget;
class QWidget;

class PagePopups : public QObject {
    Q_OBJECT
public:
    // changed: called whenever a popup opens, closes, moves or draws something new.
    PagePopups(QWidget* view, std::function<void()> changed);
    ~PagePopups() override;

    // The open popups, the one opened last last, with their rectangles in the view's
    // coordinates: where the engine put them, moved back into the view where they run past
    // its right or bottom edge.
    struct Popup {
        QQuickWidget* widget;
        QRect rect;
    };
    QVector<Popup> open() const;
    // The topmost open popup under a point of the view, and the point in its coordinates.
    QWidget* at(const QPointF& viewPoint, QPointF* local) const;
    // Draws every open popup over a picture of the view (premultiplied ARGB at the view's
    // size); parts outside the view are cut off.
    void drawOver(QImage& picture) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opened(QWidget* popup);
    void closed(QWidget* popup);

    QWidget* m_view;
    std::function<void()> m_changed;
    QVector<QPointer<QQuickWidget>> m_open;
};
