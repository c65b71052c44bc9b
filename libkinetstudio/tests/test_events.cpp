// The event bus: the ids of the event names, delivery order and the sender and receiver filters.
#include "libkinetstudio/events/EventManager.h"

#include <gtest/gtest.h>
#include <vector>

using namespace KStudio;

namespace {

// Stands in for a real listener: both callbacks write to a log shared by several subscribers, so
// one vector records who was called and in what order. onOther writes the negated tag, so a wrong
// callback would show as -1 instead of 1.
struct Subscriber {
    std::vector<int>* log;
    int tag;
    void onEvent(IEvent*) { log->push_back(tag); }
    void onOther(IEvent*) { log->push_back(-tag); }
};

} // namespace

TEST(EventBus, NameIdsAreTheSuperFastHash)
{
    // Fixed numbers pin the hash itself: a changed name or algorithm fails here even if both sides
    // of a comparison changed together. A null name is accepted and hashes to 0.
    const struct {
        StringId id;
        quint32 value;
    } cases[] = {
        {EventManager::LOAD_STATE_CHANGE, 0x5a947bfe},
        {EventManager::UNDOMANAGER_NOTIFICATION, 0x65c04509},
        {EventManager::SELECTION_CHANGE, 0x109027cc},
        {EventManager::OBJECT_STATE, 0x35d8bd90},
        {EventManager::SCENE_STATE, 0xf78293cb},
        {EventManager::CLIPBOARDMANAGER_NOTIFICATION, 0x4ae033e6},
        {StringId(""), 0},
        {StringId(static_cast<const char*>(nullptr)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id.value(), c.value);
    EXPECT_TRUE(StringId("object_state") == "object_state");
    EXPECT_TRUE(StringId(std::string("object_state")) == ObjectStateEvent::m_id);
    EXPECT_EQ(LoadStateChangeEvent(LoadStateLoaded).getID(), EventManager::LOAD_STATE_CHANGE);
    // Tails of one to three bytes take the signed-byte path.
    EXPECT_NE(StringId("a\xff"), StringId("a\x7f"));
}

TEST(EventBus, DeliveryInAddressOrderWithFilters)
{
    EventManager bus;
    // Constructing a bus makes it the one instance() returns, so each test works on its own local
    // bus.
    EXPECT_EQ(EventManager::instance(), &bus);
    std::vector<int> log;
    // Elements of one array have ascending addresses, which makes the expected delivery order 1,
    // 2, 3 certain. Separate locals would give no such order.
    Subscriber subs[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    int senderA = 0, senderB = 0;
    const auto cb = [](Subscriber* s) { return event_callback::from<Subscriber, &Subscriber::onEvent>(s); };
    // Connected in reverse order; delivered by ascending user-data address.
    bus.connectEvent(EventManager::OBJECT_STATE, &subs[2], true, nullptr, true, nullptr, cb(&subs[2]));
    bus.connectEvent(EventManager::OBJECT_STATE, &subs[0], true, nullptr, true, nullptr, cb(&subs[0]));
    // The false flag turns the sender filter on: subs[1] hears senderA alone, while the other two
    // take events from whichever sender.
    bus.connectEvent(EventManager::OBJECT_STATE, &subs[1], false, &senderA, true, nullptr, cb(&subs[1]));
    // A second subscription of one user data is ignored.
    bus.connectEvent(EventManager::OBJECT_STATE, &subs[0], true, nullptr, true, nullptr,
                     event_callback::from<Subscriber, &Subscriber::onOther>(&subs[0]));

    ObjectStateEvent event(nullptr, nullptr, ObjectCreated);
    bus.sendEvent(&senderA, nullptr, &event);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    log.clear();
    bus.sendEvent(&senderB, nullptr, &event);
    // A null sender does not match the filter for senderA either, so both sends skip tag 2 and log
    // 1, 3 each.
    bus.sendEvent(nullptr, nullptr, &event);
    EXPECT_EQ(log, (std::vector<int>{1, 3, 1, 3}));
    log.clear();

    bus.disconnectEvent(EventManager::OBJECT_STATE, &senderB); // never subscribed
    bus.disconnectEvent(EventManager::OBJECT_STATE, &subs[0]);
    bus.sendEvent(&senderA, nullptr, &event);
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    log.clear();
    // Nobody subscribed to this id, so sending it must simply do nothing.
    SceneStateEvent unheard(SceneStateNone);
    bus.sendEvent(nullptr, nullptr, &unheard);
    EXPECT_TRUE(log.empty());
}

TEST(EventBus, ReceiverFiltersAndEventPayloads)
{
    EventManager bus;
    std::vector<int> log;
    Subscriber sub{&log, 7};
    int receiver = 0;
    // Here the sender is open and the receiver is filtered: the null receiver of the first send
    // does not match, the second send names it and arrives.
    bus.connectEvent(EventManager::UNDOMANAGER_NOTIFICATION, &sub, true, nullptr, false, &receiver,
                     event_callback::from<Subscriber, &Subscriber::onEvent>(&sub));
    QString caption = "Move";
    UndoManagerNotificationEvent event(1, true, caption);
    // The event must hold its own caption, unaffected by later changes to the caller's string.
    caption = "changed after";
    EXPECT_EQ(event.getCaption(), "Move");
    bus.sendEvent(nullptr, nullptr, &event);
    EXPECT_TRUE(log.empty());
    bus.sendEvent(nullptr, &receiver, &event);
    EXPECT_EQ(log, std::vector<int>{7});
}
