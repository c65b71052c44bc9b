#include "app/outputs/IsoCorderSetup.h"

IsoCorderSetup::IsoCorderSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
IsoCorderSetup::~IsoCorderSetup() = default;

void IsoCorderSetup::reloadPresets() {}

void IsoCorderSetup::setSources(const QMap<QString, Media*>& sources)
{
    m_offered = sources;
    // A chosen source that is no longer offered is no longer chosen.
    const QList<Media*> offered = sources.values();
    for (int i = m_chosen.size() - 1; i >= 0; --i)
        if (!offered.contains(m_chosen.at(i)))
            m_chosen.removeAt(i);
}

void IsoCorderSetup::choose(const QList<Media*>& sources, const CodecPreset& preset)
{
    m_chosen = sources;
    m_preset = preset;
}
