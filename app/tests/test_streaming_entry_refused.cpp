// A streaming entry refused at once is told as failed on the Streaming button's tip beside an
// entry still connecting, in the running program with servers of the test's own on 127.0.0.1.
// The button is clicked with the mouse: the test runs on a display of its own.

#include "app/tests/StreamingEntriesFixture.h"

using namespace streamtest;

// An entry to a port nothing listens on beside one to a server that takes the connection and
// never answers (its time-outs made long): the refused entry is told as failed on the button's
// tip as soon as it is refused, with the other still connecting, never named as connecting
// until the other gives up. The silent server gone, the failed start names both.
TEST_F(StreamingEntries, ARefusedEntryIsToldAsFailedWhenRefusedWhileAnotherStillConnects)
{
    FFMpegMuxer::setNetworkTimeouts(120000, 120000);
    const std::shared_ptr<void> restore(nullptr, [](void*) { FFMpegMuxer::setNetworkTimeouts(10000, 5000); });
    const quint16 closed = closedPort();
    ASSERT_NE(closed, 0);
    auto silent = std::make_unique<QTcpServer>();
    ASSERT_TRUE(silent->listen(QHostAddress::LocalHost, 0));
    window->streamingSetupDialog()->setCodecPresets({entry("Backup", closed, "key"), entry("Silent", silent->serverPort(), "silent")});
    const QString refused = QString("Streaming Backup could not start: rtmp://127.0.0.1:%1/live refused the connection "
                                    "(nothing listens there).")
                                .arg(closed);
    QStringList tips;
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            if (tips.isEmpty() || tips.last() != button()->toolTip())
                tips << button()->toolTip();
            return button()->toolTip() == refused + "\nStreaming Silent is connecting.";
        },
        20000))
        << "told as failed while the other connects; the tip read: " << qPrintable(tips.join(" | "));

    // The silent server goes: its entry fails too, and the start with it.
    QString box;
    apptest::answerNext<QMessageBox>([&](QMessageBox* shown) {
        box = shown->text();
        shown->accept();
    });
    silent.reset();
    ASSERT_TRUE(apptest::waitUntil([&] { return !box.isEmpty(); }, 20000)) << qPrintable(button()->toolTip());
    EXPECT_TRUE(box.startsWith("Cannot start streaming. " + refused + " Streaming Silent could not start: "))
        << qPrintable(box);
    EXPECT_EQ(button()->toolTip(), box);
    EXPECT_FALSE(button()->isChecked());
}
