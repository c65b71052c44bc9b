#pragma once
// One grab request of the mix pictures, answered once by the engine's grabChanged signal.

#include <QMetaType>
#include <QSize>
#include <QString>

struct Snapshot {
    enum Type { Program = 0, CleanProgram = 1, Preview = 2, CleanPreview = 3 };

    int type = Program;
    QSize size; // both sides above 0: scaled to this size; else the buffer's own size
    QString presetName;
    QString imageFormat;
    QString folder;
    QString fileTag;
};

Q_DECLARE_METATYPE(Snapshot)
