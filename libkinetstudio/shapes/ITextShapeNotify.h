#pragma once
// What the owner of a text shape hears of its changes. The shape sends a notice only for a
// change that happened, so an owner repeating the edits on other copies of the text keeps them
// equal to the shape's.

#include "libkinetstudio/values/Text.h"

#include <QList>

namespace KStudio {

class TextRange;

class ITextShapeNotify {
public:
    virtual void textChanged() = 0;
    virtual void cursorPositionChanged() = 0;
    virtual void selectionChanged() = 0;
    virtual void removeIndex(int index) = 0;
    virtual void removeText(int position, int count) = 0;
    virtual void insertText(int position, const QList<Text::CharFormat>& formats) = 0;
    virtual void insertText(int position, const QList<TextRange>& ranges) = 0;
};

} // namespace KStudio
