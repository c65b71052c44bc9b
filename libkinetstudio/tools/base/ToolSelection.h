#pragma once
// The base of a tool's selection object.

#include <QObject>

namespace KStudio {

class ToolSelection : public QObject {
    Q_OBJECT
public:
    explicit ToolSelection(QObject* parent = nullptr) : QObject(parent) {}
    virtual bool hasSelection() { return false; }
};

} // namespace KStudio
