#pragma once
// What a multiview shows: its tile count (the layout), the arrangement of the 10- and 13-tile
// layouts, the border (thin or thick, also the tile inset), where the titles go, the three
// options and the source of each tile. Kept in the project under "MULTIVIEW", one object
// "MULTIVIEW <tiles>" per layout that has been used.
//
// A plain value; the multiview's renderer guards its own copy (see MultiviewRenderer).

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

struct MultiviewSetting {
    enum Border { Thin = 1, Thick = 4 };

    int layout = 10;         // 4, 9, 10, 13 or 16 tiles; -1 stands for 10
    int layoutPosition = 0;  // 0..3, the arrangement of layouts 10 and 13
    int borderStyle = Thick; // also the tile inset in pixels
    int textPosition = 4;    // a BaseItem::TextPosition
    bool enableMouse = false;
    bool enableVolumeMeter = true;
    bool enableText = true;
    // One single-pair map per tile, layout type to slot index, in tile order.
    QList<QMap<int, int>> sources;

    // A new setting of a layout: every other field at its default.
    static MultiviewSetting defaults(int layout);

    // The project's "MULTIVIEW" object read into setting for setting->layout: unchanged when
    // the object or the layout's entry is missing or empty. Empty and missing "Sources" entries
    // take no place; a name that is no slot gives layout type -1 (skipped by the renderer).
    static void read(const QJsonObject& multiview, MultiviewSetting* setting);
    // The "MULTIVIEW" object with the layout's entry written: the six options and "Sources"
    // from tileNames (the tiles' slot names in tile order); other keys stay as they are.
    static QJsonObject write(QJsonObject multiview, const MultiviewSetting& setting, const QStringList& tileNames);
    static QString key(int layout);
};
