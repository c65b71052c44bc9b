#include "librtcpeer/peer/GuestCallServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GuestCallServices, IceUrlConversion)
{
    EXPECT_EQ(GuestCallServices::stunServerUrl("stun:stun.example.org:3478"), "stun://stun.example.org:3478");
    EXPECT_EQ(GuestCallServices::stunServerUrl("turn:h:1"), "");
    EXPECT_EQ(GuestCallServices::stunServerUrl(""), "");
    EXPECT_EQ(GuestCallServices::turnServerUrl("turn:relay.example.org:3478", "guest", "pa:ss@w/rd"),
              "turn://guest:pa%3Ass%40w%2Frd@relay.example.org:3478");
    EXPECT_EQ(GuestCallServices::turnServerUrl("stun:h:1", "u", "p"), "");

    const QList<GuestCallService> table = {
        {"http://a:3000", "stun:s1:3478", "turn:t1:3478", "u1", "p1"},
        {"http://b:3000", "stun:s2:3478", "turn:t2:3478", "u2", "p2"},
        {"http://b:3000", "stun:s3:3478", "turn:t3:3478", "u3", "p3"},
    };
    const IceServerSettings b = GuestCallServices::iceServersFor(table, "http://b:3000");
    EXPECT_EQ(b.stunServer, "stun://s2:3478"); // the first matching entry
    EXPECT_EQ(b.turnServer, "turn://u2:p2@t2:3478");
    const IceServerSettings none = GuestCallServices::iceServersFor(table, "http://B:3000");
    EXPECT_TRUE(none.stunServer.isEmpty()); // whole text, case-sensitive
    EXPECT_TRUE(none.turnServer.isEmpty());
}

TEST(GuestCallServices, SettingsFileIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("services.ini");
    const QList<GuestCallService> table = {{"http://a:3000", "stun:s1:3478", "turn:t1:3478", "u1", "secret"}};
    ASSERT_TRUE(GuestCallServices::save(path, table));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QList<GuestCallService> back = GuestCallServices::load(path);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].password, "secret");
    EXPECT_EQ(back[0].turnUrl, "turn:t1:3478");
}
