// The image page of the Property group on a picture of a saved document: it shows the picture's
// file, takes a picked file as one undo step, prefers the copy the open project file packs under
// the same name, and records nothing for the file already stored. The media page changes nothing.
#include "app/studio/itempages/MediaPages.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include <QImage>

namespace {

class ImagePage : public ItemPageStudio<ImageProperty> {
protected:
    QString documentScript() const override { return "new\ncreate Image - Pic {\"displayType\":true}\n"; }
    // As the chooser's open button does: the picked file becomes its current one.
    void pick(const QString& fileName)
    {
        page->imageUrl->addItems({fileName});
        page->imageUrl->setFileName(fileName);
    }
    static QString stored(KStudio::ImageEditor* image) { return image->mediaPreset().mediaInfo()->url; }
};

} // namespace

TEST_F(ImagePage, APickedFileIsOneStepAndAPackedCopyOfItsNameWins)
{
    auto* image = object<KStudio::ImageEditor>("Pic");
    choose(image);
    EXPECT_EQ(page->imageUrl->fileName(), stored(image));

    // The open project file packs "wood.png".
    QImage wood(8, 4, QImage::Format_RGB32);
    wood.fill(Qt::darkYellow);
    ASSERT_TRUE(wood.save(home.path() + "/wood.png"));
    const QString package = home.path() + "/packed.ksprj";
    ASSERT_TRUE(KStudio::RccManager::createProject(package, {home.path() + "/wood.png"}));
    KStudio::SceneManager* document = studio->sceneManager();
    const QString own = document->projectPath;
    document->projectPath = package;

    const int steps = undo()->position();
    pick("/elsewhere/pictures/wood.png");
    EXPECT_EQ(stored(image), ":/project/wood.png");
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), image->name() + "'s image change");

    pick("/somewhere/else/wood.png");
    EXPECT_EQ(undo()->position(), steps + 1) << "the same packed copy: nothing changes";

    pick(home.path() + "/other.png");
    EXPECT_EQ(stored(image), home.path() + "/other.png") << "no packed copy: stored as picked";
    EXPECT_EQ(undo()->position(), steps + 2);
    document->projectPath = own;
}
