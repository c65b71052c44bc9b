// The text page of the Property group worked with keys and the mouse on texts of a saved
// document: a size change resizes every character and keeps its family, a family replaces whole
// fonts, with only a caret a size change reaches no character but the studio's text font in the
// settings, a selection across a line break aligns both lines, a highlighted family is shown
// without an undo step, and a typed size is saved for every character. Saves are read back with
// kstudio-tool.
#include "app/studio/itempages/FontProperty.h"
#include "app/tests/ItemPageFixture.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QToolButton>

namespace {

// A line of characters in the families given, one family per character.
QString line(const QString& letters, const QStringList& families, int alignment)
{
    // Families repeat by index: "Ab" with two families gives A the first and b the second, and
    // "Hello" with one family uses it five times. The list must not be empty because its size is
    // the divisor. Letters go into the JSON unescaped, so quotes and backslashes cannot be used.
    QString formats;
    for (int i = 0; i < letters.size(); ++i)
        formats += QStringLiteral("%1{\"text\":\"%2\",\"font\":{\"family\":\"%3\",\"pointSize\":60}}")
                       .arg(i ? "," : "")
                       .arg(letters.at(i))
                       .arg(families.at(i % families.size()));
    return QStringLiteral("{\"leading\":0,\"alignment\":%1,\"formats\":[%2]}").arg(alignment).arg(formats);
}

// Mixed has a different family on each character, so an edit that levels them is noticed. Two has
// three lines, so that a selection across the first break leaves one line untouched. The arguments
// go in with a single arg call, which does not search inserted text for further place markers.
QString document()
{
    const QStringList mixed = {"Liberation Sans", "Liberation Serif"};
    return QStringLiteral("new\n"
                          "create Text - Mixed {\"displayType\":true,\"position\":[300,300],\"text\":{\"lines\":[%1]}}\n"
                          "create Text - Two {\"displayType\":true,\"position\":[300,600],\"text\":{\"lines\":[%2,%3,%4]}}\n"
                          "create Text - Hello {\"displayType\":true,\"position\":[300,800],\"text\":{\"lines\":[%5]}}\n")
        .arg(line("Ab", mixed, 1), line("ab", mixed, 1), line("cd", mixed, 1), line("ef", mixed, 1),
             line("Hello", {"Liberation Sans"}, 1));
}

class TextPage : public ItemPageStudio<FontProperty> {
protected:
    QString documentScript() const override { return document(); }
    void SetUp() override
    {
        ItemPageStudio<FontProperty>::SetUp();
    }
    KStudio::TextEditor* text(const char* alias) { return object<KStudio::TextEditor>(alias); }
    // Edits the text in place with the span selected (equal ends: the caret there).
    static void editWith(KStudio::TextEditor* editor, int start, int end)
    {
        // The steps build on each other: the flags start editing in place, which has to provide
        // the text tool, then the cursor names the shape, and only then is the span selected. A
        // failed ASSERT leaves this helper only; the calling test runs on.
        editor->setTextInteractionFlags(Qt::TextEditorInteraction);
        ASSERT_NE(editor->textTool(), nullptr);
        editor->textTool()->setTextCursor(editor->textShape(), end);
        static_cast<KStudio::TextToolSelection*>(editor->textTool()->selection())->selectText(start, end);
    }
};

} // namespace

// Both characters start at 60. Their families differ, so writing one font over the whole line
// would fail here even with the right size.
TEST_F(TextPage, ASizeResizesEveryCharacterAndKeepsEachFamily)
{
    KStudio::TextEditor* mixed = text("Mixed");
    choose(mixed);
    type(page->fontSize, 120);
    const KStudio::Text::Line written = mixed->text().lines.first();
    ASSERT_EQ(written.formats.size(), 2);
    EXPECT_EQ(written.formats[0].font.family(), "Liberation Sans");
    EXPECT_EQ(written.formats[1].font.family(), "Liberation Serif");
    for (const KStudio::Text::CharFormat& format : written.formats)
        EXPECT_EQ(format.font.pointSize(), 120);
    EXPECT_EQ(undo()->getUndoString(), mixed->name() + "'s text change");
}

// Two kinds of change in turn. Bold touches one attribute and leaves Serif on the second
// character. Choosing a family writes the whole font from the page, so the size and the weight of
// 75 left by the bold click are checked along with the name.
TEST_F(TextPage, AFamilyReplacesWholeFontsWithThePageStyle)
{
    KStudio::TextEditor* mixed = text("Mixed");
    choose(mixed);
    QTest::mouseClick(page->buttonBold, Qt::LeftButton); // every character bold, families kept
    EXPECT_EQ(mixed->text().lines.first().formats.last().font.family(), "Liberation Serif");
    page->fontFamily->setCurrentFont(QFont("Liberation Mono"));
    const KStudio::Text written = mixed->text();
    for (const KStudio::Text::CharFormat& format : written.lines.first().formats) {
        EXPECT_EQ(format.font.family(), "Liberation Mono");
        EXPECT_EQ(format.font.pointSize(), page->fontSize->value());
        EXPECT_EQ(format.font.weight(), 75);
    }
    EXPECT_EQ(QSettings().value("ks.font.family").toString(), "Liberation Mono");
}

// The caret stands between A and b and selects nothing, so the whole text is compared before and
// after. The size goes to the settings instead, and the other font keys have to be there too, not
// just the size.
TEST_F(TextPage, WithOnlyACaretASizeReachesTheSettingsAlone)
{
    KStudio::TextEditor* mixed = text("Mixed");
    choose(mixed);
    editWith(mixed, 1, 1);
    const KStudio::Text before = mixed->text();
    type(page->fontSize, 33);
    EXPECT_EQ(mixed->text(), before);
    QSettings settings;
    EXPECT_EQ(settings.value("ks.font.size").toInt(), 33);
    for (const char* key : {"ks.font.family", "ks.font.bold", "ks.font.italic", "ks.font.underline"})
        EXPECT_TRUE(settings.contains(key)) << key;
    mixed->setTextInteractionFlags(Qt::NoTextInteraction);
}

// Positions count the line break as a character: a is 0, b is 1, the break is 2 and c is 3, so 1
// to 4 reaches into the second line. Alignment belongs to whole lines, which is why both change
// although each is only partly selected. 132 is Qt::AlignCenter, 4 for horizontal plus 128 for
// vertical.
TEST_F(TextPage, ASelectionAcrossALineBreakAlignsBothLines)
{
    KStudio::TextEditor* two = text("Two");
    choose(two);
    editWith(two, 1, 4); // "b", the break, "c"
    QTest::mouseClick(page->buttonAlignCenter, Qt::LeftButton);
    const KStudio::Text written = two->text();
    EXPECT_EQ(written.lines[0].alignment, 132);
    EXPECT_EQ(written.lines[1].alignment, 132);
    EXPECT_EQ(written.lines[2].alignment, 1) << "no character of the third line is selected";
    two->setTextInteractionFlags(Qt::NoTextInteraction);
}

TEST_F(TextPage, AHighlightedFamilyIsShownWithoutAnUndoStep)
{
    KStudio::TextEditor* mixed = text("Mixed");
    choose(mixed);
    // Set after the text is chosen, so the settings hold a known family that differs from the
    // highlighted one. Otherwise a preview that stored its font could pass unnoticed.
    QSettings().setValue("ks.font.family", "Liberation Sans");
    const int steps = undo()->position();
    // Sent by hand in place of moving through the open list. No family is picked, so the object
    // changes while the undo position and the settings stay.
    emit page->fontFamily->highlightFontChanged(QFont("Liberation Mono"));
    EXPECT_EQ(mixed->text().lines.first().formats.first().font.family(), "Liberation Mono");
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_EQ(QSettings().value("ks.font.family").toString(), "Liberation Sans") << "a preview stores nothing";
}

TEST_F(TextPage, ATypedSizeIsSavedForEveryCharacter)
{
    KStudio::TextEditor* hello = text("Hello");
    choose(hello);
    type(page->fontSize, 200);
    const QJsonArray formats =
        saved("Hello", "text").toObject().value("lines").toArray().first().toObject().value("formats").toArray();
    // The loop below would pass on an empty array, so the count of five, one per letter of Hello,
    // has to hold first.
    ASSERT_EQ(formats.size(), 5);
    for (const QJsonValue& format : formats)
        EXPECT_EQ(format.toObject().value("font").toObject().value("pointSize").toDouble(), 200);
}

// Family, size and italic are each changed through the page, which stores them in the settings.
// Bold is left alone and must come back unchecked, which shows that the styles are restored one by
// one.
TEST_F(TextPage, TheTextFontComesBackFromTheSettingsAtTheNextStart)
{
    choose(text("Mixed"));
    page->fontFamily->setCurrentFont(QFont("Liberation Serif"));
    type(page->fontSize, 44);
    QTest::mouseClick(page->buttonItalic, Qt::LeftButton);
    // A second page stands for the next start. It gets no text object, only the panel, so the
    // values it shows after initialize have to come from the settings.
    FontProperty next(nullptr);
    next.initialize(panel);
    EXPECT_EQ(next.fontFamily->currentFont().family(), "Liberation Serif");
    EXPECT_EQ(next.fontSize->value(), 44);
    EXPECT_TRUE(next.buttonItalic->isChecked());
    EXPECT_FALSE(next.buttonBold->isChecked());
}
