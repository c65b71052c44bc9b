/*
 * Holds one source function for the whole program; until one is set, current() returns null.
 */
#include "libkinetstudio/shapes/TextDefaults.h"

namespace KStudio {

namespace {
TextDefaults::Source g_source = nullptr;
} // namespace

void TextDefaults::setSource(Source source)
{
    g_source = source;
}

TextDefaults* TextDefaults::current()
{
    return g_source ? g_source() : nullptr;
}

} // namespace KStudio
