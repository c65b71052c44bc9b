#include "librtcpeer/peer/WebrtcManager.h"

#include <gtest/gtest.h>
#include <vector>

TEST(WebrtcManager, WithoutPeerConnectionsNothingIsTaken)
{
    WebrtcManager manager;
    EXPECT_FALSE(manager.isInitialize());
    EXPECT_EQ(manager.connectionCount(), 0);
    std::vector<unsigned char> frame(64 * 36 * 3 / 2, 16);
    std::vector<unsigned char> audio(4096, 0);
    struct Case {
        unsigned char* data;
        int width, height, format;
    } cases[] = {{frame.data(), 64, 36, 7}, {nullptr, 64, 36, 7}, {frame.data(), 0, 0, 7}};
    for (const Case& c : cases) {
        manager.enqueueVideo(c.data, c.width, c.height, c.format);
        EXPECT_FALSE(manager.isInitialize());
    }
    manager.enqueueAudio(audio.data(), int(audio.size()));
    manager.enqueueAudio(nullptr, 0);
    EXPECT_FALSE(manager.isInitialize());
}
