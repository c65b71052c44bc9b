#pragma once
// A file dragged onto the studio's canvas from outside the program and dropped there, as a file
// manager drops it: the canvas takes it as the operator's drop of that file.

#include "app/studio/canvas/GraphicsView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace studiotest {

// The file dropped with its top left at corner (scene coordinates).
inline void dropFile(GraphicsView* view, const QString& path, const QPointF& corner)
{
    QWidget* canvas = view->viewport();
    const QPoint at = view->mapFromScene(corner + QPointF(1, 1));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the canvas takes the file";
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
}

} // namespace studiotest
