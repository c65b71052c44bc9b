#include "libkinetstudio/editors/LiveLayers.h"

namespace KStudio {

TextEditor::TextEditor(BaseEditorFactory* factory, const KindTraits& traits) : ShapeEditor(factory, traits) {}

QString TextEditor::toPlainText() const
{
    QMutexLocker lock(&m_textMutex);
    return m_text;
}

void TextEditor::setVirtualText(const QString& text)
{
    QMutexLocker lock(&m_textMutex);
    m_text = text;
}

BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits)
{
    switch (traits.editorType) {
    case 100: // Media
    case 103: // Shape
    case 104: // RectangleShape
    case 105: // EllipseShape
    case 106: // PolygonShape
        return new ShapeEditor(factory, traits);
    case 107:
        return new TextEditor(factory, traits);
    default:
        return new KindEditor(factory, traits);
    }
}

} // namespace KStudio
