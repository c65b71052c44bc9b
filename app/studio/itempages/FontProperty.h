#pragma once
// The item page of text objects: the character format (family, size, bold, italic, underline,
// kerning, baseline, rotations) and the line format (alignment, leading), applied to the whole
// text, to the selected characters while the text is edited in place, or at the caret. Its
// family, size and style controls are also the studio's current text font, kept in the
// settings ("ks.font.*") on every change.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/FontForm.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
class TextEditor;
} // namespace KStudio
class PropertyView;
class QFont;

class FontProperty : public QWidget, public Ui::FontProperty {
    Q_OBJECT
public:
    // A text line's stored alignment.
    enum LineAlignment : int { AlignLeft = 1, AlignRight = 2, AlignCentre = 132 };

    explicit FontProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* editor);
    // Shows the font highlighted in the family list on the text, without an undo step.
    void fontChange(const QFont& font);
    void textChanged(qreal value = 0, bool firstValue = true);

private:
    // The family's font with the page's size, weight, style and underline.
    QFont pageFont(const QFont& family) const;
    void loadSettings();
    void storeSettings() const;
    // Changes the characters (and, for a real change, the lines) the edit reaches; preview uses
    // the highlighted font and leaves the lines.
    void apply(KStudio::TextEditor* editor, QObject* source, const QFont* preview);

    PropertyView* m_view = nullptr;
};
