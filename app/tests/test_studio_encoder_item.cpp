// The list row that carries an encoder configuration: it joins its list at the end with the
// default codec settings, and keeps its own copy of a preset given to it.

#include "app/studio/library/EncoderItem.h"

#include <QListWidget>

#include <gtest/gtest.h>

TEST(EncoderItem, JoinsItsListWithTheDefaultsAndKeepsItsOwnCopy)
{
    QListWidget list;
    list.addItem("first");
    auto* item = new EncoderItem(&list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1), item) << "the last row";
    EXPECT_EQ(item->type(), int(QListWidgetItem::Type));
    const CodecPreset defaults;
    EXPECT_EQ(item->preset()->videoCodec()->codec, defaults.videoCodec()->codec);
    EXPECT_EQ(item->preset()->videoCodec()->bitRate, defaults.videoCodec()->bitRate);
    EXPECT_EQ(*item->preset()->container(), *defaults.container());

    item->setText("Stream");
    CodecPreset given;
    given.videoCodec()->codec = "HEVC";
    given.videoCodec()->bitRate = 6000;
    given.videoCodec()->width = 1920;
    given.videoCodec()->height = 1080;
    *given.container() = "mp4";
    item->setPreset(given);
    EXPECT_EQ(item->text(), "Stream") << "the text stays";
    EXPECT_EQ(item->preset()->videoCodec()->codec, "HEVC");
    EXPECT_EQ(item->preset()->videoCodec()->bitRate, 6000);
    EXPECT_EQ(item->preset()->videoCodec()->width, 1920);
    EXPECT_EQ(*item->preset()->container(), "mp4");

    // Later changes to the given preset do not reach the row.
    given.videoCodec()->bitRate = 100;
    *given.container() = "ts";
    EXPECT_EQ(item->preset()->videoCodec()->bitRate, 6000);
    EXPECT_EQ(*item->preset()->container(), "mp4");

    EncoderItem alone;
    EXPECT_EQ(alone.listWidget(), nullptr);
}
