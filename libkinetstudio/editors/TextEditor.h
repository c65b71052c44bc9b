#pragma once
// The Text kind: a layer whose content is a text shape of styled lines, typed and edited in place
// on the canvas through its own text tool. The "text" property and the shape are kept in step
// both ways; "cursor" mirrors the character before the text cursor so the host's text page can
// show the style being typed. While editing, the canvas item routes keyboard, mouse and
// input-method events to the text tool; otherwise to the tracker. Its painting draws the glyphs
// in two passes (strokes under the fill, then fills with the strokes over them).
//
// User-interface thread, except paint, which a rendering thread may also run: the text lock
// keeps it apart from replacing the text (setVirtualText, setPlainText).

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/values/Text.h"

#include <QMutex>
#include <memory>

namespace KStudio {

class BaseShape;
class TextShape;
class TextTool;
class TextRange;

class TextEditorFactory : public ShapeEditorFactory {
public:
    explicit TextEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class TextEditor : public ShapeEditor, public ITextShapeNotify {
public:
    explicit TextEditor(BaseEditorFactory* factory);
    ~TextEditor() override;

    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    // Resets the characters' channel values (the selected ones while editing, else all). Writes
    // no settings: the text page's own reset action stores the default text style.
    void reset(AnimationType channel) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The shape's notices.
    void textChanged() override;
    void cursorPositionChanged() override;
    void selectionChanged() override;
    void removeIndex(int index) override;
    void removeText(int position, int count) override;
    void insertText(int position, const QList<Text::CharFormat>& formats) override;
    void insertText(int position, const QList<TextRange>& ranges) override;

    // The canvas item's handlers.
    void draw(QPainter* painter) override;
    bool sceneEvent(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    Text text() const;
    void setText(const Text& text);
    int cursor() const;
    void setCursor(const int& cursor);
    Qt::TextInteractionFlags textInteractionFlags() const override { return m_interactionFlags; }
    // Non-zero enters text editing, 0 leaves it.
    void setTextInteractionFlags(Qt::TextInteractionFlags flags);
    TextShape* textShape() const { return m_textShape.get(); }
    TextTool* textTool() const { return m_textTool.get(); }
    QString toPlainText() const;
    void setPlainText(const QString& text);
    // Replaces the whole text by the string, every character in the look of the first one.
    void setVirtualText(const QString& text);
    Text copy();
    Text cut();
    // Pastes at the text cursor, replacing the selection.
    void past(const Text& text);
    void deleteText();
    void putOnPath(BaseShape* path);
    // The object's size follows the laid-out text.
    void nativeRectFromShape();
    // Makes the text shape and the tools, once.
    void createTextShape();
    void drawStroke(QPainter* painter);
    void drawFill(QPainter* painter);
    void debugKeyframes(const QString& label);
    // The text page's "reset text style": stores the default style of new text ("ks.font.*").
    static void storeDefaultTextStyle();

    virtual bool setText(PropertyBase* property, const Text& text);
    virtual bool setCursor(PropertyBase*, const int&) { return true; }
    using ShapeEditor::setFill;
    using ShapeEditor::setStroke;

    static Text toText(const QList<TextRange>& ranges);
    static QList<TextRange> toRanges(const Text& text);

protected:
    bool hasPathShape() const override { return false; }

private:
    // The glyph of a character: its outline placed and turned.
    QPainterPath glyphPath(int range, int index, int before) const;
    // Runs fn on every TextPreset keyframe's text, writing it back.
    template <class Fn>
    void editKeyframeTexts(const char* label, Fn fn);
    bool hasSelection() const;
    // Takes the selected characters out, the cursor moving to where they began; needs the tool.
    void removeSelectedText();

    Property<Text>* m_text = nullptr;
    Property<int>* m_cursor = nullptr;
    Qt::TextInteractionFlags m_interactionFlags;
    bool m_mouseToTracker = false;
    bool m_focusFromClick = false;
    std::unique_ptr<TextTool> m_textTool;
    std::unique_ptr<TextShape> m_textShape;
    bool m_applyingText = false;
    bool m_storingText = false;
    mutable QMutex m_textMutex;
};

} // namespace KStudio
