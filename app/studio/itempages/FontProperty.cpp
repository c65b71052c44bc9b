/*
 * Shows the font and layout values at a text's caret and writes changes back to its characters and
 * lines. Controls call textChanged, or fontChange while a family is merely highlighted; both open
 * an EditTransaction limited to texts and pass the control to apply, which decides by it what to
 * change. updateObject loads the page from the shown text with signals blocked, so loading does
 * not count as an edit. The page's font choice is also kept in QSettings: loadSettings restores it
 * at the end of initialize, and textChanged stores it.
 */
#include "app/studio/itempages/FontProperty.h"

#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/EditTransaction.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QSet>
#include <QSettings>
#include <QToolButton>

namespace {

const QString kFamilyKey = QStringLiteral("ks.font.family");
const QString kSizeKey = QStringLiteral("ks.font.size");
const QString kBoldKey = QStringLiteral("ks.font.bold");
const QString kItalicKey = QStringLiteral("ks.font.italic");
const QString kUnderlineKey = QStringLiteral("ks.font.underline");
constexpr int kKindText = 107;
// Every character of a text that is not being edited.
constexpr int kWholeText = 100000;
constexpr int kDefaultSize = 100;
// Qt's weights: what the bold button sets, and the lightest weight that shows it checked.
constexpr int kWeightBold = 75;
constexpr int kWeightNormal = 50;
// Compared with "greater than": Qt's Medium, 57, shows as not bold, DemiBold, 63, as bold.
constexpr int kWeightShownBold = 57;

// Also the filter both edit slots hand to EditTransaction.
bool isText(KStudio::BaseEditor* object)
{
    return itempage::hasAnimation(object, KStudio::AnimationTextPreset) && object->editorType() == kKindText;
}

// The line and index of a caret position, the line kept inside the text.
QPair<int, int> caretPlace(KStudio::TextEditor* editor, const KStudio::Text& text)
{
    QPair<int, int> place = editor->textShape() ? editor->textShape()->indexOfChar(editor->cursor())
                                                : qMakePair(0, 0);
    place.first = qBound(0, place.first, text.lines.size() - 1);
    return place;
}

QString defaultFamily()
{
    // Prefers the host's interface font and falls back to the application font when there is no
    // library or system manager.
    LibKinetStudio* library = LibKinetStudio::instance();
    if (library && library->systemManager())
        return library->systemManager()->uiFont().family();
    return QApplication::font().family();
}

} // namespace

FontProperty::FontProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void FontProperty::initialize(PropertyView* view)
{
    m_view = view;
    // Highlighting a family in the open list previews it; the next connection handles the actual
    // choice.
    connect(fontFamily, &FontComboBox::highlightFontChanged, this, &FontProperty::fontChange);
    connect(fontFamily, &QFontComboBox::currentFontChanged, this, [this] { textChanged(); });
    // The signal's second argument arrives in textChanged as firstValue and is passed on to the
    // EditTransaction.
    for (SpinBox* box : {fontSize, fontKernning, fontLeading, fontBaseline, fontRotationX, fontRotationY, fontRotationZ})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &FontProperty::textChanged);
    // clicked rather than toggled: the setChecked calls in updateObject, and an alignment button
    // released by its neighbour, start no edit.
    for (QToolButton* button :
         {buttonBold, buttonItalic, buttonUnder, buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        connect(button, &QAbstractButton::clicked, this, [this] { textChanged(); });
    loadSettings();
}

void FontProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{
             fontFamily, fontSize, fontKernning, fontLeading, fontBaseline, fontRotationX, fontRotationY,
             fontRotationZ, buttonBold, buttonItalic, buttonUnder, buttonAlignLeft, buttonAlignCenter,
             buttonAlignRight})
        control->blockSignals(block);
}

void FontProperty::loadSettings()
{
    QSettings settings;
    const QString family = settings.value(kFamilyKey, defaultFamily()).toString();
    QFont font(family, -1, -1, false);
    font.setPointSize(settings.value(kSizeKey, kDefaultSize).toInt());
    font.setWeight(settings.value(kBoldKey, false).toBool() ? kWeightBold : kWeightNormal);
    font.setStyle(settings.value(kItalicKey, false).toBool() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(settings.value(kUnderlineKey, false).toBool());
    // Without the block the new family would reach textChanged, which would store the size and
    // styles the controls held before loading.
    blockSignal(true);
    fontFamily->setCurrentFont(font);
    fontSize->setValue(font.pointSize(), false);
    buttonBold->setChecked(font.weight() > kWeightShownBold);
    buttonItalic->setChecked(font.style() != QFont::StyleNormal);
    buttonUnder->setChecked(font.underline());
    blockSignal(false);
}

void FontProperty::storeSettings() const
{
    QSettings settings;
    settings.setValue(kFamilyKey, fontFamily->currentFont().family());
    settings.setValue(kSizeKey, fontSize->value());
    settings.setValue(kBoldKey, buttonBold->isChecked());
    settings.setValue(kItalicKey, buttonItalic->isChecked());
    settings.setValue(kUnderlineKey, buttonUnder->isChecked());
}

// Keeps the given font's family but takes size, weight, style and underline from the page.
// Choosing a family therefore evens out mixed characters: sizes 40 and 80 both become 60 when the
// size box shows 60.
QFont FontProperty::pageFont(const QFont& family) const
{
    QFont font = family;
    font.setPointSize(fontSize->value());
    font.setWeight(buttonBold->isChecked() ? kWeightBold : kWeightNormal);
    font.setStyle(buttonItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(buttonUnder->isChecked());
    return font;
}

void FontProperty::updateObject(KStudio::BaseEditor* editor)
{
    blockSignal(true);
    // For anything but a text the controls keep their last values.
    auto* text = editor && editor->editorType() == kKindText ? dynamic_cast<KStudio::TextEditor*>(editor) : nullptr;
    const KStudio::Text value = text ? text->text() : KStudio::Text();
    // A negative cursor gives no place to read from, so nothing is loaded then.
    if (text && !value.lines.isEmpty() && text->cursor() >= 0) {
        const QPair<int, int> place = caretPlace(text, value);
        const KStudio::Text::Line& line = value.lines.at(place.first);
        // The buttons show how the line is laid out: a value other than centre or right is
        // drawn flush left.
        if (line.alignment == AlignCentre)
            buttonAlignCenter->setChecked(true);
        else if (line.alignment == AlignRight)
            buttonAlignRight->setChecked(true);
        else
            buttonAlignLeft->setChecked(true);
        // An empty line has no character to read from: its alignment is shown, while the other
        // controls, leading included, stay as they were.
        if (!line.formats.isEmpty()) {
            // A caret behind the last of five characters has index 5 and shows the format at 4.
            const KStudio::Text::CharFormat& format =
                line.formats.at(qBound(0, place.second, line.formats.size() - 1));
            fontFamily->setCurrentFont(format.font);
            fontSize->setValue(format.font.pointSize(), false);
            buttonBold->setChecked(format.font.weight() > kWeightShownBold);
            buttonItalic->setChecked(format.font.style() != QFont::StyleNormal);
            buttonUnder->setChecked(format.font.underline());
            fontKernning->setValue(format.letterSpacing, false);
            fontBaseline->setValue(format.baselineShift, false);
            fontRotationX->setValue(format.rotation.x(), false);
            fontRotationY->setValue(format.rotation.y(), false);
            fontRotationZ->setValue(format.rotation.z(), false);
            fontLeading->setValue(line.leading, false);
            if (text->textShape())
                text->setBaseRect(text->textShape()->boundingRect());
        }
    }
    blockSignal(false);
}

void FontProperty::textChanged(qreal, bool firstValue)
{
    EditTransaction edit(m_view, firstValue, EditTransaction::ShownObject, isText);
    QObject* source = sender();
    // Runs before the check for a text, so a font chosen with no text shown is still remembered.
    storeSettings();
    if (edit.isEmpty())
        return;
    auto* editor = dynamic_cast<KStudio::TextEditor*>(edit.shown());
    if (!editor)
        return;
    // Begun after the cast, so an object that is no TextEditor gets no edit.
    edit.begin(QStringLiteral("text"));
    apply(editor, source, nullptr);
}

// Takes the highlighted font as an argument because the box's currentFont() need not be that font
// yet. Unlike textChanged it leaves the settings alone, so passing over a family in the list does
// not make it the remembered one.
void FontProperty::fontChange(const QFont& font)
{
    EditTransaction edit(m_view, false, EditTransaction::ShownObject, isText);
    if (edit.isEmpty())
        return;
    auto* editor = dynamic_cast<KStudio::TextEditor*>(edit.shown());
    if (!editor)
        return;
    edit.begin(QStringLiteral("text"));
    apply(editor, fontFamily, &font);
}

// Works on a local Text and sets it back as a whole. source selects the property to change;
// preview, when given, replaces the family box's current font. Character values go to the range
// from start up to but not including end, line values to the lines touched by it or to the caret's
// line.
void FontProperty::apply(KStudio::TextEditor* editor, QObject* source, const QFont* preview)
{
    KStudio::Text text = editor->text();
    const bool editing = editor->textInteractionFlags() != Qt::NoTextInteraction;
    auto* selection = editing && editor->textTool()
                          ? static_cast<KStudio::TextToolSelection*>(editor->textTool()->selection())
                          : nullptr;
    int start = 0;
    int end = kWholeText;
    // A selection drawn backwards has its start behind its end, hence qMin and qMax. With nothing
    // selected both are equal and the range is empty.
    if (selection) {
        start = qMin(selection->selectionStart(), selection->selectionEnd());
        end = qMax(selection->selectionStart(), selection->selectionEnd());
    } else if (editing) {
        // Editing without a selection object gives an empty range, so the loop changes no
        // character.
        start = end = 0;
    }

    // A family is one font for every character; a size or style is worked out once per distinct
    // font, and the characters that had one font share the changed one.
    const QFont family = source == fontFamily ? pageFont(preview ? *preview : fontFamily->currentFont()) : QFont();
    QFont changedFrom;
    QFont changedTo;
    bool changedOnce = false;
    // Remembers one pair, the latest font and its result. For characters with fonts A A B A the
    // second A reuses the result, while B and the last A are worked out anew; the outcome is the
    // same, and long runs of one font stay cheap.
    auto changeFont = [&](QFont& font) {
        if (changedOnce && font == changedFrom) {
            font = changedTo;
            return;
        }
        changedFrom = font;
        if (source == fontSize)
            font.setPointSize(fontSize->value());
        else if (source == buttonBold)
            font.setWeight(buttonBold->isChecked() ? kWeightBold : kWeightNormal);
        else if (source == buttonItalic)
            font.setStyle(buttonItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
        else if (source == buttonUnder)
            font.setUnderline(buttonUnder->isChecked());
        changedTo = font;
        changedOnce = true;
    };

    // Lines with at least one character in the range. A line counts even when it is partly
    // selected, as alignment and leading belong to the whole line.
    QSet<int> touched;
    // Counts characters and line breaks the way the selection does. With the lines "ab" and "cde",
    // a and b are 0 and 1, the break is 2 and c is 3; a selection from 1 to 4 changes b and c and
    // touches both lines.
    int position = 0;
    for (int l = 0; l < text.lines.size(); ++l) {
        QList<KStudio::Text::CharFormat>& formats = text.lines[l].formats;
        for (KStudio::Text::CharFormat& format : formats) {
            if (position >= start && position < end) {
                touched.insert(l);
                if (source == fontFamily) {
                    format.font = family;
                } else if (source == fontSize || source == buttonBold || source == buttonItalic ||
                           source == buttonUnder) {
                    changeFont(format.font);
                } else if (source == fontKernning) {
                    format.letterSpacing = fontKernning->value();
                } else if (source == fontBaseline) {
                    format.baselineShift = fontBaseline->value();
                } else if (source == fontRotationX) {
                    format.rotation.setX(float(fontRotationX->value()));
                } else if (source == fontRotationY) {
                    format.rotation.setY(float(fontRotationY->value()));
                } else if (source == fontRotationZ) {
                    format.rotation.setZ(float(fontRotationZ->value()));
                }
            }
            ++position;
        }
        ++position; // the line break
    }

    // Anything but the left and centre buttons gives AlignRight, so it is called only where
    // alignment is true.
    auto alignmentOf = [this](QObject* button) {
        return button == buttonAlignLeft ? AlignLeft : button == buttonAlignCenter ? AlignCentre : AlignRight;
    };
    const bool alignment = source == buttonAlignLeft || source == buttonAlignCenter || source == buttonAlignRight;
    // A preview changes the family alone, so line values are skipped.
    if (!preview) {
        if (!editing || (selection && selection->isSelection())) {
            for (int l : qAsConst(touched)) {
                if (alignment)
                    text.lines[l].alignment = alignmentOf(source);
                else if (source == fontLeading)
                    text.lines[l].leading = fontLeading->value();
            }
        } else if (editor->cursor() >= 0 && !text.lines.isEmpty()) {
            // Without a selection the caret decides: alignment and leading go to its line, kerning
            // to the single character at its index, or to the line's last one when the caret
            // stands behind it. Other properties change no character in this case.
            const QPair<int, int> place = caretPlace(editor, text);
            KStudio::Text::Line& line = text.lines[place.first];
            if (alignment)
                line.alignment = alignmentOf(source);
            else if (source == fontLeading)
                line.leading = fontLeading->value();
            else if (source == fontKernning && !line.formats.isEmpty())
                line.formats[qBound(0, place.second, line.formats.size() - 1)].letterSpacing = fontKernning->value();
        }
    }

    editor->setText(text);
    // The caret's shape and area are renewed after setText, when the editor already holds the
    // changed text.
    if (KStudio::TextTool* tool = editor->textTool()) {
        tool->createTextCursorShape();
        tool->updateTextCursorArea();
    }
    // Also after setText, so that the rectangle is taken from the changed text; updateObject sets
    // it in the same way.
    if (editor->textShape())
        editor->setBaseRect(editor->textShape()->boundingRect());
    editor->update(QRectF());
    // Reached by previews too, so highlighting a family also goes through the keyframe call.
    EditTransaction::keyframe(editor, KeyframeTextPreset);
}
