/*
 * Checks the text frames of the Socket.IO protocol in both directions, and the WebSocket address
 * made from a server's address. A frame starts with a digit for the engine type; in a message a
 * second digit gives the socket type, followed by optional parts and a JSON payload. parse takes
 * this apart into a Frame, and the format functions are held against exact text, as the peer would
 * receive it.
 */
#include "librtcpeer/signalling/SocketIoClient.h"
#include "librtcpeer/signalling/SocketIoFrame.h"

#include <gtest/gtest.h>

using namespace SocketIoFrame;

TEST(SocketIoFrame, ParseTable)
{
    // The two types fail separately. Broken JSON after "42" leaves the engine type at Message and
    // makes the socket type Invalid, while broken JSON after "0" makes the engine type itself
    // Invalid. Frames that are no message, such as a ping, have socket type Invalid as well, so
    // that value alone does not mean a bad frame.
    struct Case {
        const char* text;
        EngineType engine;
        SocketType socket;
        const char* event;
        // Counts what follows the event name in the array: "offer" with a text and a room gives 2.
        int args;
        const char* firstArg; // string first argument, or null
    } cases[] = {
        {"0{\"sid\":\"a\",\"pingInterval\":1000,\"pingTimeout\":500}", EngineType::Open, SocketType::Invalid, "", 0,
         nullptr},
        {"2", EngineType::Ping, SocketType::Invalid, "", 0, nullptr},
        {"40{\"sid\":\"b\"}", EngineType::Message, SocketType::Connect, "", 0, nullptr},
        {"42[\"ready\"]", EngineType::Message, SocketType::Event, "ready", 0, nullptr},
        {"42[\"offer\",\"{\\\"type\\\":\\\"offer\\\"}\",\"room\"]", EngineType::Message, SocketType::Event, "offer",
         2, "{\"type\":\"offer\"}"},
        {"42[\"username\",{\"n\":1}]", EngineType::Message, SocketType::Event, "username", 1, nullptr},
        {"42[\"candidate\",17]", EngineType::Message, SocketType::Event, "candidate", 1, nullptr},
        {"4212[\"join\",\"r\"]", EngineType::Message, SocketType::Event, "join", 1, "r"},
        {"42/chat,[\"x\",\"y\"]", EngineType::Message, SocketType::Event, "x", 1, "y"},
        {"42[3,\"y\"]", EngineType::Message, SocketType::Invalid, "", 0, nullptr}, // name not a string
        {"42[\"broken", EngineType::Message, SocketType::Invalid, "", 0, nullptr},
        {"41", EngineType::Message, SocketType::Disconnect, "", 0, nullptr},
        {"0{bad", EngineType::Invalid, SocketType::Invalid, "", 0, nullptr},
        {"9", EngineType::Invalid, SocketType::Invalid, "", 0, nullptr},
        {"", EngineType::Invalid, SocketType::Invalid, "", 0, nullptr},
    };
    for (const Case& c : cases) {
        const Frame f = parse(QString::fromUtf8(c.text));
        EXPECT_EQ(f.engine, c.engine) << c.text;
        EXPECT_EQ(f.socket, c.socket) << c.text;
        EXPECT_EQ(f.eventName, QString::fromUtf8(c.event)) << c.text;
        EXPECT_EQ(f.args.size(), c.args) << c.text;
        // Null also stands for a first argument that is no string, such as the object or the
        // number 17; there the count alone is checked.
        if (c.firstArg) {
            ASSERT_TRUE(f.args.at(0).isString()) << c.text;
            EXPECT_EQ(f.args.at(0).toString(), QString::fromUtf8(c.firstArg)) << c.text;
        }
    }
    const Frame open = parse("0{\"sid\":\"a\",\"pingInterval\":1000,\"pingTimeout\":500}");
    EXPECT_EQ(open.handshake.value("pingInterval").toInt(), 1000);
    // The digits between the socket type and the array are the acknowledgement id: 4212 reads as
    // 4, 2 and then 12.
    EXPECT_EQ(parse("4212[\"join\",\"r\"]").ackId, 12);
    // A namespace runs from the slash up to the comma, and the comma is not part of it.
    EXPECT_EQ(parse("42/chat,[\"x\",\"y\"]").nsp, "/chat");
}

TEST(SocketIoFrame, FormatAndAddress)
{
    EXPECT_EQ(eventFrame("join", QJsonArray{"room 1"}), "42[\"join\",\"room 1\"]");
    // The argument is itself JSON text sent as a string, so its quotes and its line feed have to
    // be escaped inside the frame.
    EXPECT_EQ(eventFrame("offer", QJsonArray{"{\"a\":1}\n", "r"}), "42[\"offer\",\"{\\\"a\\\":1}\\n\",\"r\"]");
    EXPECT_EQ(connectFrame(), "40");
    EXPECT_EQ(pongFrame(), "3");
    // http becomes ws and https becomes wss; a port is kept when given and not added when absent.
    EXPECT_EQ(SocketIoClient::webSocketUrl("http://127.0.0.1:3000").toString(),
              "ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(SocketIoClient::webSocketUrl("https://calls.example.org").toString(),
              "wss://calls.example.org/socket.io/?EIO=4&transport=websocket");
    // Another scheme, or text that is no address, gives an invalid URL, which a caller can test
    // for.
    EXPECT_FALSE(SocketIoClient::webSocketUrl("ftp://x:1").isValid());
    EXPECT_FALSE(SocketIoClient::webSocketUrl("not an address").isValid());
}
