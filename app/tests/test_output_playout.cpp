// The external outputs dialog's records drive the board: a row saved for our runtime's
// "DeckLink Loop" board on the program is started as the playout command starts outputs, and
// the board's loopback input shows the program picture upright.

#include "app/outputs/OutputSetup.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/tests/DecklinkTestRuntime.h"
#include "libkinetengine/sources/decklink/DecklinkCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/tests/BoardLoopbackFixture.h"

#include <memory>

using boardloop::quartersOf;

namespace {

// The input and the output list the same single mode, so the picture that the loopback brings back
// is in a mode the input offers. It runs at 30000/1001, about 29.97 frames a second, and its name
// is what the saved row refers to.
const char* const LoopModel = R"JSON({"boards":[
 {"displayName":"DeckLink Loop","modelName":"DeckLink Loop","loopback":true,
  "attributes":{"infd":true,"keyi":true,"keye":true,"keyh":true,"vicn":3,"aicn":1},
  "inputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4}],
  "outputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4},
                 "1080i59.94","720p50"]}]})JSON";

// The project document as the dialog sees it.
class Document : public OutputInterface {
public:
    QJsonObject jsonObject() override { return document; }
    void setJsonObject(const QJsonObject& d) override { document = d; }
    // Replaces whatever the key held before and leaves the other keys alone. It has no failing
    // path, so OutputSetup meets only successful writes here.
    bool write(const QString& key, const QJsonObject& value) override
    {
        document.insert(key, value);
        return true;
    }
    bool write(const QString& key, const QJsonArray& value) override
    {
        document.insert(key, value);
        return true;
    }
    QJsonObject document;
};

class OutputPlayout : public boardloop::BoardLoopbackTest<DecklinkOutput, 3> {
protected:
    void SetUp() override
    {
        BoardLoopbackTest::SetUp();
        // A fatal failure or a skip inside the base SetUp only returns from that call, so it has
        // to be asked for here before the board is touched.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The runtime comes before the manager, whose device list is checked straight after it is
        // made.
        ASSERT_TRUE(dltest::loadRuntime(LoopModel)) << "our DeckLink runtime did not load";
        manager = std::make_unique<DecklinkManager>();
        ASSERT_FALSE(manager->outputDevices().isEmpty());
    }
    void TearDown() override
    {
        // The base class cleans up while the manager still exists; the manager goes last, the
        // reverse of SetUp.
        BoardLoopbackTest::TearDown();
        manager.reset();
    }

    std::unique_ptr<DecklinkManager> manager;
};

} // namespace

TEST_F(OutputPlayout, TheRecordsOfTheDialogPlayTheProgramOutOfTheBoard)
{
    // Declared ahead of the dialog that is given its address, so it is destroyed after it.
    Document document;
    // Only the second row has a record, and it has neither a Keyer nor a ColorFormat. One output
    // must still come out, found by its row and not by its place in the list.
    document.write("PLAYOUT", QJsonObject{{"EXTERNAL 2", QJsonObject{{"DeviceName", "DeckLink Loop"},
                                                                      {"DisplayModeName", "Test 160p"},
                                                                      {"TextureSource", "PROGRAM"},
                                                                      {"DeviceIdx", 0}}}});
    OutputSetup setup(nullptr, &document);
    ASSERT_TRUE(setup.validCheck());
    ASSERT_EQ(setup.outputInfos().size(), 1);
    const OutputInfo info = setup.outputInfos().first();
    EXPECT_EQ(info.deviceType, 3);
    EXPECT_EQ(info.text2, "Test 160p");
    EXPECT_EQ(info.usage, 7);
    playProgram(info);

    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaDeckLink;
    p.mediaInfo()->live = true;
    *p.videoDevice() = manager->videoDevices().at(0);
    // Set after the whole device description is assigned, which would otherwise overwrite it.
    p.videoDevice()->deviceIndex = 0;
    p.audioDevice()->name = p.videoDevice()->name;
    capture = engine->createMedia(&owner, p, false);
    ASSERT_NE(capture, nullptr);
    // The four quarters carry different values, so a picture turned upside down gives another
    // order than 0, 1, 2, 3 and does not pass.
    ASSERT_TRUE(run([&] { return quartersOf(capture->snapshot(QSize(160, 90)).toImage()) == std::vector<int>{0, 1, 2, 3}; }))
        << "the board's input never showed the program; it shows "
        << ::testing::PrintToString(quartersOf(capture->snapshot(QSize(160, 90)).toImage()));
}
