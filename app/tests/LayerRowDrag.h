#pragma once
// The drag of a row of the studio timeline's layer list as the operator makes it: a press on the
// row's name and a move past the drag distance start the list's own drag; while it runs, the
// drag goes over `onto` and is let go there. Returns whether the drag started and dropped. The
// drag holds the display's pointer: tests using it are desktop tests, on an X server of their own.

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace layerdrag {

// How the press first moves away from the row's name: up or down, past the drag distance.
enum class Start { Up, Down };

inline bool dragRow(QWidget* layers, const QPoint& from, const QPoint& onto, Start start)
{
    int moves = 0;
    QTimer pointer;
    pointer.setInterval(30);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        auto* data = layers->findChild<QDrag*>();
        if (!data)
            return;
        const Qt::DropActions actions = Qt::MoveAction;
        if (moves++ == 0) {
            QDragEnterEvent enter(onto, actions, data->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(layers, &enter);
        }
        QDragMoveEvent move(onto, actions, data->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layers, &move);
        if (moves < 3)
            return;
        pointer.stop();
        QDropEvent drop(QPointF(onto), actions, data->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layers, &drop);
        QTest::keyClick(layers, Qt::Key_Escape); // ends the drag loop; the drop is done
    });
    pointer.start();
    QTest::mousePress(layers, Qt::LeftButton, Qt::NoModifier, from);
    const int distance = QApplication::startDragDistance() + 4;
    const QPoint away = from + QPoint(0, start == Start::Up ? -distance : distance);
    QMouseEvent drag(QEvent::MouseMove, away, layers->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(layers, &drag); // returns when the drag ends
    pointer.stop();
    return moves >= 3;
}

} // namespace layerdrag
