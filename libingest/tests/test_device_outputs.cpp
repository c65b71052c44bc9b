#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/media/TimeStamp.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "libingest/output/DeviceOutputManager.h"

#include <gtest/gtest.h>

namespace {

OutputInfo output(int type, int usage, const char* name)
{
    OutputInfo info;
    info.deviceType = type;
    info.usage = usage;
    info.deviceName = name;
    info.width = 320;
    info.height = 180;
    return info;
}

} // namespace

TEST(DeviceOutputManager, WithoutOutputsNothingStartsAndSizesPassThrough)
{
    ProjectPreset preset;
    DeviceOutputManager manager;
    EXPECT_TRUE(manager.initialize(&preset, {}));
    EXPECT_FALSE(manager.start());
    EXPECT_EQ(manager.isInitialize(), 0);
    EXPECT_FALSE(manager.needData());

    struct Case {
        int usage, index;
        QSize size;
        int format;
    } cases[] = {{7, -1, {1920, 1080}, 11}, {8, -1, {1280, 720}, 7}, {10, -1, {320, 180}, 0}, {3, 2, {640, 360}, 13}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.requestMaxSize(c.usage, c.index, c.size, 0), c.size) << c.usage;
        EXPECT_EQ(manager.requestMaxFormat(c.usage, c.index, c.format, 0), c.format) << c.usage;
    }
    // Nothing to deliver to; must simply return.
    unsigned char bytes[16] = {};
    TimeStamp stamp;
    manager.enqueueVideo({VideoOutputData{7, -1, bytes, QSize(4, 2), 11}}, &stamp);
    manager.enqueueAudio({AudioOutputData{bytes, 7, -1}}, 16);
}

TEST(DeviceOutputManager, ConfiguredOutputsWithoutDevicesAreRefused)
{
    ProjectPreset preset;
    DeviceOutputManager manager;
    EXPECT_FALSE(manager.initialize(&preset, {output(1, 7, "sender"), output(2, 10, "card")}));
    EXPECT_FALSE(manager.start());
    EXPECT_EQ(manager.isInitialize(), 0);
    EXPECT_FALSE(manager.needData());
}

TEST(NdiManager, NoRuntimeMeansNoFunctionTable)
{
    qputenv("TQ_NDI_RUNTIME", "/nonexistent/libndi.so.4");
    EXPECT_EQ(NdiManager::instance(), nullptr);
    {
        NdiManager manager;
        EXPECT_EQ(NdiManager::instance(), &manager);
        EXPECT_FALSE(manager.initialize());
        EXPECT_EQ(manager.library(), nullptr);
    }
    EXPECT_EQ(NdiManager::instance(), nullptr);
    qunsetenv("TQ_NDI_RUNTIME");
}

TEST(DeviceOutputs, SendersWithoutRuntimeOrCardRefuseToStart)
{
    ProjectPreset preset;
    unsigned char frame[4 * 2 * 2] = {};
    NdiOutput ndi(nullptr);
    EXPECT_FALSE(ndi.initialize(&preset, output(1, 7, "studio")));
    EXPECT_FALSE(ndi.start());
    ndi.enqueueVideo(frame, 4, 2, 11);
    ndi.enqueueAudio(frame, sizeof frame);

    DecklinkOutput card;
    EXPECT_FALSE(card.initialize(&preset, output(2, 7, "DeckLink Mini Monitor")));
    EXPECT_FALSE(card.start());
    card.enqueueVideo(frame, 4, 2, 11);
    card.enqueueAudio(frame, sizeof frame);
}
