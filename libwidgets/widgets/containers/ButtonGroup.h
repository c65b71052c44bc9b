#pragma once
// A button group that control values can drive: setValue(id) checks the button of that id.
// User-interface thread; owned by its Qt parent object.

#include <QButtonGroup>

class ButtonGroup : public QButtonGroup {
    Q_OBJECT
public:
    explicit ButtonGroup(QObject* parent = nullptr);

public slots:
    // Checks the button of the id; an unknown id changes nothing.
    void setValue(int id);
};
