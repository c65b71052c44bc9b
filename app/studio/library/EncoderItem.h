#pragma once
// A list row that carries one encoder configuration by value, for lists whose rows stand for
// codec presets. It shows nothing of the preset itself: the list sets its text and icon.
//
// Thread: the user-interface thread. Owned by its list.

#include "libcommon/presets/CodecPreset.h"

#include <QListWidgetItem>

class EncoderItem : public QListWidgetItem {
public:
    // Appended to parent (no list when null), holding the default codec settings.
    explicit EncoderItem(QListWidget* parent = nullptr) : QListWidgetItem(parent, QListWidgetItem::Type) {}
    ~EncoderItem() override = default;

    // A copy of preset; text, icon and other data stay as they are.
    void setPreset(const CodecPreset& preset) { m_preset = preset; }
    CodecPreset* preset() { return &m_preset; }
    const CodecPreset* preset() const { return &m_preset; }

private:
    CodecPreset m_preset;
};
