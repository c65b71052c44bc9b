#pragma once
// The text style buttons of the Property page as a text is drawn: bold, italic and underline as
// its first characters are, and the alignment button of its line as the line is laid out (a
// value other than centre or right is drawn flush left).

#include "app/studio/itempages/FontProperty.h"
#include "libkinetstudio/values/Text.h"

#include <QFont>
#include <QToolButton>

#include <vector>

namespace apptest {

struct StyleButton {
    QToolButton* button;
    bool checked;
};

inline std::vector<StyleButton> styleButtonsOf(FontProperty* font, const KStudio::Text::CharFormat& drawn, int alignment)
{
    return {{font->buttonBold, drawn.font.weight() > QFont::Medium},
            {font->buttonItalic, drawn.font.style() != QFont::StyleNormal},
            {font->buttonUnder, drawn.font.underline()},
            {font->buttonAlignLeft, alignment != FontProperty::AlignCentre && alignment != FontProperty::AlignRight},
            {font->buttonAlignCenter, alignment == FontProperty::AlignCentre},
            {font->buttonAlignRight, alignment == FontProperty::AlignRight}};
}

} // namespace apptest
