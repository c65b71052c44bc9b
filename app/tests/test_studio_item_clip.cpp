// The clip page of the Property group on clips of a saved document that play real files: the
// action at the end reaches every clip of the same media in one undo step, clips of other media
// and clips without a source keep theirs, and a picked file or delay is one step while the file
// already stored is none.
#include "app/studio/itempages/ClipProperty.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/Slider.h"
#include "testsupport/MediaFixtures.h"

#include <QToolButton>

namespace {

QString clipLine(const char* alias, const QString& mediaId, const QString& file)
{
    return QStringLiteral("create Clip - %1 {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":"
                          "{\"kind\":64,\"id\":\"%2\",\"url\":\"%3\"}}}\n")
        .arg(QLatin1String(alias), mediaId, file);
}

class ClipPage : public ItemPageStudio<ClipProperty> {
protected:
    QString documentScript() const override
    {
        const QString first = home.path() + "/first.mp4";
        const QString second = home.path() + "/second.mp4";
        EXPECT_TRUE(tqtest::makeTestClip(first, 2.0, 160, 90));
        EXPECT_TRUE(tqtest::makeTestClip(second, 2.0, 96, 54));
        return "new\n" + clipLine("A", "media-1", first) + clipLine("Copy", "media-1", first) +
               clipLine("Other", "media-2", second) + clipLine("Gone", "media-1", home.path() + "/missing.mp4");
    }
    static KStudio::UndoManager* steps() { return undo(); }
    // The chooser's open button: the picked file becomes its current one.
    void pick(const QString& fileName)
    {
        page->clipUrl->addItems({fileName});
        page->clipUrl->setFileName(fileName);
    }
    static void chooseItem(ComboBox* list, const QString& text)
    {
        const int at = list->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        list->setCurrentIndex(at);
    }
};

} // namespace

TEST_F(ClipPage, RemoveReachesEveryClipOfTheMediaInOneStep)
{
    auto* shown = object<KStudio::ClipEditor>("A");
    auto* copy = object<KStudio::ClipEditor>("Copy");
    auto* other = object<KStudio::ClipEditor>("Other");
    auto* gone = object<KStudio::ClipEditor>("Gone");
    ASSERT_TRUE(apptest::waitUntil([&] { return shown->media() && copy->media() && other->media(); }, 20000));
    ASSERT_EQ(gone->media(), nullptr) << "its file is missing";
    choose(shown);
    EXPECT_EQ(page->finishAction->currentText(), "Loop");

    const int before = steps()->position();
    chooseItem(page->finishAction, "Remove");
    EXPECT_EQ(steps()->position(), before + 1);
    EXPECT_EQ(steps()->getUndoString(), shown->name() + "'s clip change");
    EXPECT_EQ(shown->finishAction(), KStudio::ClipEditor::Remove);
    EXPECT_EQ(copy->finishAction(), KStudio::ClipEditor::Remove);
    EXPECT_EQ(other->finishAction(), KStudio::ClipEditor::Loop) << "another media";
    EXPECT_EQ(gone->finishAction(), KStudio::ClipEditor::Loop) << "no source, nothing to end";

    steps()->undo();
    EXPECT_EQ(shown->finishAction(), KStudio::ClipEditor::Loop);
    EXPECT_EQ(copy->finishAction(), KStudio::ClipEditor::Loop);

    // A delay change carries the list's action along, in its own single step.
    chooseItem(page->finishAction, "Stop");
    const int atStop = steps()->position();
    page->audioDelaySlider->setValue(120);
    EXPECT_EQ(steps()->position(), atStop + 1);
    EXPECT_EQ(shown->mediaPreset().mediaInfo()->audioDelay, 120);
    EXPECT_EQ(page->audioDelaySpin->value(), 120);
    EXPECT_EQ(copy->finishAction(), KStudio::ClipEditor::Stop);
    page->audioDelayReset->click();
    EXPECT_EQ(shown->mediaPreset().mediaInfo()->audioDelay, 0);
    const int atZero = steps()->position();
    page->audioDelayReset->click();
    EXPECT_EQ(steps()->position(), atZero) << "already 0";
}

TEST_F(ClipPage, APickedFileIsOneStepAndPlaysTheSameFileNone)
{
    auto* shown = object<KStudio::ClipEditor>("A");
    ASSERT_TRUE(apptest::waitUntil([&] { return shown->media() != nullptr; }, 20000));
    choose(shown);
    const QString first = shown->mediaPreset().mediaInfo()->url;
    EXPECT_EQ(page->clipUrl->fileName(), first);

    const int before = steps()->position();
    pick(first);
    EXPECT_EQ(steps()->position(), before) << "the same path";

    const QString second = home.path() + "/second.mp4";
    pick(second);
    EXPECT_EQ(steps()->position(), before + 1);
    EXPECT_EQ(shown->mediaPreset().mediaInfo()->url, second);
    // The object opens the new file: its source's own record names it.
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return shown->media() && shown->media()->mediaPreset()->mediaInfo()->url == second; }, 20000));
    steps()->undo();
    EXPECT_EQ(shown->mediaPreset().mediaInfo()->url, first);
}
