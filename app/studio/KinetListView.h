#pragma once
// The studio window's list of the camera views of the scene it edits. It follows the live
// panel's choice for the same scene, and tells the panel when the operator picks a view or the
// views change. The views themselves (rows, previews) come with the camera list proper; until
// then it relays and rebuilds nothing.
//
// Thread: the user-interface thread. Owned by the studio window (a tab of its left panel).

#include "app/studio/panels/ListViewInterfaces.h"

#include <QString>
#include <QWidget>

class KinetListView : public QWidget, public IKinetListView {
    Q_OBJECT
public:
    explicit KinetListView(QWidget* parent = nullptr) : QWidget(parent) {}

    void initialize() override { ++m_initializations; }
    // How often the list was rebuilt for a newly opened scene.
    int initializations() const { return m_initializations; }

signals:
    // A view was picked (reload false), or the views changed (row 0, reload true).
    void kinetChanged(const QString& sceneName, int row, bool reload);

public slots:
    // Makes the row current when the studio's scene has that name.
    void kinetChange(const QString&, int) {}

private:
    int m_initializations = 0;
};
