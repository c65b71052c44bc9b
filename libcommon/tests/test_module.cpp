/*
 * Checks small building blocks: the module's version text, a singleton pointer that follows the
 * lifetime of its object, and the zero start values of the AVSync record.
 */
#include "libcommon/core/Singleton.h"
#include "libcommon/interfaces/AVSync.h"
#include "libcommon/module/LibCommon.h"

#include <gtest/gtest.h>

TEST(ModuleIdentity, LibCommonReportsNameVersionAndBuild)
{
    EXPECT_EQ(LibCommon().moduleVersion(), QString("libcommon " TQ_VERSION " " TQ_BUILD_ID));
}

namespace {
class Manager : public Singleton<Manager> {
};
// Managers are usually polymorphic and derive from other bases first.
class Named {
public:
    virtual ~Named() = default;
    int id = 7;
};
// The singleton base comes second, so its address may differ from that of the whole object;
// comparing the pointer and reading id both catch a wrong conversion.
class PolymorphicManager : public Named, public Singleton<PolymorphicManager> {
public:
    virtual int kind() const { return 1; }
};
}

TEST(SingletonBase, InstanceFollowsLifetime)
{
    EXPECT_EQ(Manager::instance(), nullptr);
    {
        Manager m;
        EXPECT_EQ(Manager::instance(), &m);
    }
    EXPECT_EQ(Manager::instance(), nullptr);
    {
        auto* m = new PolymorphicManager;
        EXPECT_EQ(PolymorphicManager::instance(), m);
        EXPECT_EQ(PolymorphicManager::instance()->id, 7);
        delete m;
    }
    EXPECT_EQ(PolymorphicManager::instance(), nullptr);
}

TEST(AVSyncRecord, ZeroAtConstruction)
{
    AVSync s;
    EXPECT_EQ(s.videoFramesIn, 0u);
    EXPECT_EQ(s.deckOutputVideo(), 0);
    EXPECT_EQ(s.avSamples, 0u);
    EXPECT_EQ(s.repeatedFrames, 0u);
    // The accessor returns a reference to maxVideoQueueLength, so the -1 written here shows up
    // under that name in the copy.
    s.deckOutputAudio() = -1;
    AVSync copy = s;
    EXPECT_EQ(copy.maxVideoQueueLength, -1);
}
