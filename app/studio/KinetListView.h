#pragma once
// The studio window's list of the camera views of the scene it edits. It follows the live
// panel's choice for the same scene, and tells the panel when the operator picks a view or the
// views change. The list itself comes with the studio window; until then it only relays.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QObject>
#include <QString>

class KinetListView : public QObject {
    Q_OBJECT
public:
    explicit KinetListView(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // A view was picked (reload false), or the views changed (row 0, reload true).
    void kinetChanged(const QString& sceneName, int row, bool reload);

public slots:
    // Makes the row current when the studio's scene has that name.
    void kinetChange(const QString&, int) {}
};
