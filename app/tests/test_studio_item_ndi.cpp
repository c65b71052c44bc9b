// The NDI page of the Property group with senders of our NDI runtime: with no source current a
// change writes nothing; picking a found source is one undo step that stores its full name and
// address; a flag ticked afterwards changes only itself.
#include "app/studio/itempages/NdiProperty.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The fixture gives the studio and a separate sender process one temporary folder for their
// announcements, named by an environment variable. A test that needs a source starts the sender,
// waits until the manager lists it, and only then chooses the object and looks the source up in
// the page's list. Edits are judged by the object's media record and by the undo position.
class NdiPage : public ItemPageStudio<NdiProperty> {
protected:
    QString documentScript() const override
    {
        return "new\ncreate Ndi - Feed {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":{\"kind\":4096,"
               "\"live\":true}}}\n";
    }
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once, so the studio is not started with an unusable
        // folder.
        ASSERT_TRUE(announcements.isValid());
        // The studio's finder reads the folder the senders announce in.
        setenv("TQ_NDI_DIRECTORY", qPrintable(announcements.path()), 1);
        // The studio starts in here, so the variable has to be set by now.
        ItemPageStudio<NdiProperty>::SetUp();
    }
    void TearDown() override
    {
        if (sender.state() != QProcess::NotRunning) {
            // Closing its input lets the sender end by itself; it is killed only if it is still
            // there after 3 seconds.
            sender.closeWriteChannel();
            if (!sender.waitForFinished(3000)) {
                sender.kill();
                sender.waitForFinished(3000);
            }
        }
        ItemPageStudio<NdiProperty>::TearDown();
        // The environment belongs to the whole test process, so the variable is removed to keep it
        // from later tests.
        unsetenv("TQ_NDI_DIRECTORY");
    }
    bool startSender(const QString& machine, const QString& name)
    {
        // The child gets a copy of the environment, so the machine name and the log path apply to
        // the sender alone and not to the studio.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_NDI_DIRECTORY", announcements.path());
        env.insert("TQ_NDI_MACHINE", machine);
        env.insert("TQ_NDI_LOG", announcements.filePath("sender.log"));
        sender.setProcessEnvironment(env);
        // Errors go through to the test's own output, which leaves standard output for the line
        // read below.
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(TQ_NDI_SEND_PATH, {name});
        // The conditions run in order and stop at the first failure: the process starts within 5
        // seconds, prints something within 10, and its first line must begin with "SENDING ".
        return sender.waitForStarted(5000) && sender.waitForReadyRead(10000) &&
               sender.readLine().startsWith("SENDING ");
    }

    // Declared before the process, the folder is destroyed after it, so it is not removed while
    // the process object still exists.
    QTemporaryDir announcements;
    QProcess sender;
};

} // namespace

TEST_F(NdiPage, WithNoSourceCurrentNothingIsWritten)
{
    auto* ndi = object<KStudio::EngineSourceEditor>("Feed");
    choose(ndi);
    // -1 means no row is current, which is the state the two edits below depend on.
    EXPECT_EQ(page->ndiList->currentIndex(), -1);
    const int steps = undo()->position();
    page->audioOnly->click();
    page->audioDelaySlider->setValue(300);
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_FALSE(ndi->mediaPreset().mediaInfo()->audioOnly);
    EXPECT_EQ(ndi->mediaPreset().mediaInfo()->audioDelay, 0);
}

TEST_F(NdiPage, PickingAFoundSourceStoresItsNameAndAddressInOneStep)
{
    ASSERT_TRUE(startSender("STUDIO", "Desk Cam"));
    NdiManager* manager = NdiManager::instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return !manager->ndiInfos().isEmpty(); }, 20000));
    // value(0) yields an empty source when the list has none, so the next assertion reports it
    // where an index would crash.
    const NdiSource found = manager->ndiInfos().first().sources.value(0);
    ASSERT_FALSE(found.addresses.isEmpty());

    auto* ndi = object<KStudio::EngineSourceEditor>("Feed");
    choose(ndi);
    // The address map has the URL as key and the full name as value; the list shows the name, so
    // the row is found by the value.
    const int at = page->ndiList->findText(found.addresses.first());
    ASSERT_GE(at, 0);
    const int steps = undo()->position();
    page->ndiList->setCurrentIndex(at);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), ndi->name() + "'s ndi change");
    MediaPreset stored = ndi->mediaPreset();
    // The name goes into both "display" and "source", and the map's key into "ndiUrl", all within
    // the one step counted above.
    EXPECT_EQ(stored.mediaInfo()->display, found.addresses.first());
    EXPECT_EQ(stored.mediaInfo()->source, found.addresses.first());
    EXPECT_EQ(stored.mediaInfo()->ndiUrl, found.addresses.firstKey());

    // The page reads the stored source back first, so ticking the flag starts from the record just
    // written.
    page->updateObject(ndi);
    page->lowBandwidth->click();
    EXPECT_EQ(undo()->position(), steps + 2);
    MediaPreset ticked = ndi->mediaPreset();
    EXPECT_TRUE(ticked.mediaInfo()->lowBandwidth);
    ticked.mediaInfo()->lowBandwidth = false;
    // The source and the other flag must equal the record kept from before the tick, which shows
    // that the page did not overwrite them.
    EXPECT_EQ(ticked.mediaInfo()->source, stored.mediaInfo()->source);
    EXPECT_EQ(ticked.mediaInfo()->audioOnly, stored.mediaInfo()->audioOnly);
}
