#include "app/inputs/Kinet.h"

Kinet::Kinet(const MediaPreset& preset, bool editing) : m_preset(preset), m_editing(editing)
{
    m_typeName = QStringLiteral("MediaKinet");
}

Kinet::~Kinet() = default;

bool Kinet::loadMedia(bool)
{
    return false;
}
