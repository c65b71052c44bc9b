// The studio inside the program: a text made with the Text tool on the canvas shows its
// Property page with every label whole (its keyframe buttons hidden here), the style buttons
// with a picture and a tip in the text's own state, and the Fill swatch in the text's colour.
// The text is typed on the canvas, so this is a desktop test.
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/itempages/FontProperty.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/tests/StudioEmbeddedSupport.h"
#include "app/tests/TextStyleButtons.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/colour/ColorButton.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

using apptest::waitUntil;
using embeddedtest::StudioEmbedded;
using namespace KStudio;

TEST_F(StudioEmbedded, ATextMadeWithTheTextToolShowsItsPageWholeAndInItsOwnState)
{
    addProject("Texts");
    SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(activate());
    GraphicsView* view = studio->graphicsView();
    studio->actionToolText->trigger();
    const QPoint on = view->viewport()->rect().center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    TextEditor* text = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (BaseLayer* object : scene->displayChildren())
            if (auto* made = dynamic_cast<TextEditor*>(object))
                text = made;
        return text && text->textInteractionFlags() == Qt::TextEditorInteraction;
    })) << "a click of the Text tool makes a text and edits it";
    QTest::keyClicks(view, QStringLiteral("Headline"));
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_EQ(text->toPlainText(), "Headline");
    // A click on it with the Select tool presents it.
    studio->actionToolSelect->trigger();
    const QPoint at = view->mapFromScene(text->sceneBoundingRect().center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    PropertyView* pages = studio->propertyView();
    ASSERT_TRUE(waitUntil([&] { return pages->lastObject() == text; })) << "the Property tab presents the text";
    auto* font = pages->findChild<FontProperty*>();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(waitUntil([&] { return font->isVisible() && font->width() > 100; }));

    for (QLabel* label : pages->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << "\"" << label->text().toStdString() << "\"";
    }
    const Text value = text->text();
    ASSERT_FALSE(value.lines.isEmpty());
    ASSERT_FALSE(value.lines.first().formats.isEmpty());
    const Text::CharFormat& drawn = value.lines.first().formats.first();
    const int alignment = value.lines.first().alignment;
    const std::vector<apptest::StyleButton> buttons = apptest::styleButtonsOf(font, drawn, alignment);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_FALSE(b.button->icon().isNull());
        EXPECT_FALSE(b.button->toolTip().isEmpty());
        EXPECT_EQ(b.button->isChecked(), b.checked);
    }
    auto* fill = pages->findChild<FillUi*>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->form().solidColor->color().name().toStdString(), drawn.fill.color.name().toStdString());
}
