// The listener list's rule, case by case: a pass runs on a thread of its own over two listeners
// while the test's thread removes, clears or adds; no listener is called once its removal has
// returned, a removal waits for the call under way on another thread and never for one on its
// own, a listener leaving from inside its own call waits for no call at all (also when two
// threads are inside it at once), a listener listed anew is not called by the pass under way,
// and the pass always ends.
#include "libcommon/threads/ListenerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A flag one thread raises and others wait for.
class Signal {
public:
    void raise()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_raised = true;
        m_changed.notify_all();
    }
    // True once raised, false when bound passed first.
    bool wait(std::chrono::milliseconds bound = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

// A listener that counts its calls, those made once its removal had returned among them
// (counted as the call starts and as it ends), and runs what the case asks inside each call.
struct Probe {
    std::function<void()> inCall;
    std::atomic<int> calls{0};
    std::atomic<int> afterRemoval{0};
    // Set by the test as soon as the removal has returned.
    std::atomic<bool> removed{false};
    std::atomic<bool> calling{false};

    void call()
    {
        ++calls;
        if (removed.load())
            ++afterRemoval;
        calling = true;
        if (inCall)
            inCall();
        calling = false;
        if (removed.load())
            ++afterRemoval;
    }
};

using Probes = ListenerList<Probe>;

void runPass(Probes& list)
{
    list.forEach([](Probe* probe) { probe->call(); });
}

// One pass on a thread of its own; false when it has not ended within the bound (the thread is
// then left to itself).
bool passEnds(Probes& list, const std::function<void()>& meanwhile)
{
    auto ended = std::make_shared<Signal>();
    std::thread pass([&list, ended] {
        runPass(list);
        ended->raise();
    });
    meanwhile();
    if (!ended->wait()) {
        pass.detach();
        return false;
    }
    pass.join();
    return true;
}

bool waitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(ListenerList, NoListenerIsCalledOnceItsRemovalHasReturned)
{
    struct Case {
        const char* name;
        // Sets the probes' calls up before the pass; gives what the test's thread does while the
        // pass runs on its own.
        std::function<std::function<void()>(Probes&, Probe& first, Probe& second, Probe& third, Signal& inFirst)>
            arrange;
        int firstCalls, secondCalls;
        // The calls of each of the three in the pass after.
        int firstAfter, secondAfter, thirdAfter;
    };
    const Case cases[] = {
        {"a removal made while the listener's call runs on another thread returns after the call",
         [](Probes& list, Probe& first, Probe&, Probe&, Signal& inFirst) {
             auto removing = std::make_shared<Signal>();
             auto returned = std::make_shared<Signal>();
             first.inCall = [&inFirst, removing, returned] {
                 inFirst.raise();
                 removing->wait();
                 // Ends early only when the removal returns while this call still runs.
                 returned->wait(300ms);
             };
             return [&list, &first, &inFirst, removing, returned] {
                 ASSERT_TRUE(inFirst.wait());
                 removing->raise();
                 list.remove(&first);
                 first.removed = true;
                 returned->raise();
                 EXPECT_EQ(first.calls.load(), 1);
                 EXPECT_FALSE(first.calling.load()) << "the call had ended when the removal returned";
             };
         },
         1, 1, 0, 1, 0},
        {"a listener that removes itself from its own call goes on at once, and so does the pass",
         [](Probes& list, Probe& first, Probe&, Probe&, Signal&) {
             first.inCall = [&list, &first] { EXPECT_TRUE(list.remove(&first)); };
             return [] {};
         },
         1, 1, 0, 1, 0},
        {"a listener that removes a later one from its call leaves it out of the pass",
         [](Probes& list, Probe& first, Probe& second, Probe&, Signal&) {
             first.inCall = [&list, &second] {
                 list.remove(&second);
                 second.removed = true;
             };
             return [] {};
         },
         1, 0, 1, 0, 0},
        {"a listener removed while an earlier one's call runs is left out of the pass",
         [](Probes& list, Probe& first, Probe& second, Probe&, Signal& inFirst) {
             auto gone = std::make_shared<Signal>();
             first.inCall = [&inFirst, gone] {
                 inFirst.raise();
                 gone->wait();
             };
             return [&list, &first, &second, &inFirst, gone] {
                 ASSERT_TRUE(inFirst.wait());
                 list.remove(&second);
                 EXPECT_TRUE(first.calling.load()) << "a removal waits only for calls of its own listener";
                 second.removed = true;
                 gone->raise();
             };
         },
         1, 0, 1, 0, 0},
        {"a listener removed and added again while an earlier one's call runs is left out of the pass",
         [](Probes& list, Probe& first, Probe& second, Probe&, Signal& inFirst) {
             auto again = std::make_shared<Signal>();
             first.inCall = [&inFirst, again] {
                 inFirst.raise();
                 again->wait();
             };
             return [&list, &second, &inFirst, again] {
                 ASSERT_TRUE(inFirst.wait());
                 EXPECT_TRUE(list.remove(&second));
                 EXPECT_TRUE(list.add(&second));
                 again->raise();
             };
         },
         1, 0, 1, 1, 0},
        {"clearing while a call runs on another thread returns after the call",
         [](Probes& list, Probe& first, Probe& second, Probe&, Signal& inFirst) {
             auto clearing = std::make_shared<Signal>();
             auto returned = std::make_shared<Signal>();
             first.inCall = [&inFirst, clearing, returned] {
                 inFirst.raise();
                 clearing->wait();
                 returned->wait(300ms);
             };
             return [&list, &first, &second, &inFirst, clearing, returned] {
                 ASSERT_TRUE(inFirst.wait());
                 clearing->raise();
                 list.clear();
                 first.removed = true;
                 second.removed = true;
                 returned->raise();
                 EXPECT_TRUE(list.isEmpty());
             };
         },
         1, 0, 0, 0, 0},
        {"a listener added while a call runs waits for nothing and is called from the next pass",
         [](Probes& list, Probe& first, Probe&, Probe& third, Signal& inFirst) {
             auto added = std::make_shared<Signal>();
             first.inCall = [&inFirst, added] {
                 inFirst.raise();
                 added->wait();
             };
             return [&list, &first, &third, &inFirst, added] {
                 ASSERT_TRUE(inFirst.wait());
                 EXPECT_TRUE(list.add(&third));
                 EXPECT_FALSE(list.add(&third)) << "listed once";
                 EXPECT_TRUE(first.calling.load()) << "adding waits for no call";
                 added->raise();
             };
         },
         1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probes list;
        Probe first, second, third;
        list.add(&first);
        list.add(&second);
        Signal inFirst;
        const std::function<void()> meanwhile = c.arrange(list, first, second, third, inFirst);
        ASSERT_TRUE(passEnds(list, meanwhile)) << "the pass did not end";
        EXPECT_EQ(first.calls.load(), c.firstCalls);
        EXPECT_EQ(second.calls.load(), c.secondCalls);
        EXPECT_EQ(third.calls.load(), 0) << "not called by the pass it was added during";
        first.inCall = nullptr;
        second.inCall = nullptr;
        runPass(list);
        EXPECT_EQ(first.calls.load() - c.firstCalls, c.firstAfter);
        EXPECT_EQ(second.calls.load() - c.secondCalls, c.secondAfter);
        EXPECT_EQ(third.calls.load(), c.thirdAfter);
        for (const Probe* probe : {&first, &second, &third})
            EXPECT_EQ(probe->afterRemoval.load(), 0) << "called after its removal had returned";
    }
}

// Passes on two threads call one listener at once: its removal returns only once both calls
// have ended.
TEST(ListenerList, ARemovalWaitsForTheCallsOfEveryOtherThread)
{
    Probes list;
    Probe probe;
    list.add(&probe);
    std::atomic<int> inside{0};
    Signal bothIn, removing, returned;
    probe.inCall = [&] {
        if (++inside == 2)
            bothIn.raise();
        removing.wait();
        returned.wait(300ms);
    };
    std::thread one([&] { runPass(list); });
    std::thread two([&] { runPass(list); });
    ASSERT_TRUE(bothIn.wait());
    removing.raise();
    list.remove(&probe);
    probe.removed = true;
    returned.raise();
    one.join();
    two.join();
    EXPECT_EQ(probe.calls.load(), 2);
    EXPECT_EQ(probe.afterRemoval.load(), 0) << "a call still ran when the removal returned";
}

TEST(ListenerList, HoldsEachListenerOnceInTheOrderAdded)
{
    Probes list;
    Probe a, b;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_TRUE(list.add(&a));
    EXPECT_TRUE(list.add(&b));
    EXPECT_FALSE(list.add(&a));
    EXPECT_EQ(list.listeners(), (QList<Probe*>{&a, &b}));
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.remove(&a));
    EXPECT_FALSE(list.remove(&a)) << "not listed any more: returns at once";
    EXPECT_TRUE(list.add(&a));
    EXPECT_EQ(list.listeners(), (QList<Probe*>{&b, &a}));
    EXPECT_TRUE(list.contains(&b));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.contains(&b));
}

// A turn taken outside a pass (one owner's link) holds the listener while it is listed, and a
// removal on another thread waits for it; one taken after the removal holds nothing.
TEST(ListenerList, ATurnTakenOutsideAPassCountsAsACallUnderWay)
{
    Probes list;
    Probe probe;
    list.add(&probe);
    Signal removing, returned;
    std::atomic<bool> heldProbe{false}, endedBeforeRemoval{false};
    std::thread media([&] {
        Probes::Call call(list, &probe);
        heldProbe = call.get() == &probe;
        removing.wait();
        returned.wait(300ms);
        endedBeforeRemoval = !probe.removed.load();
    });
    ASSERT_TRUE(waitUntil([&] { return heldProbe.load(); }));
    removing.raise();
    list.remove(&probe);
    probe.removed = true;
    returned.raise();
    media.join();
    EXPECT_TRUE(endedBeforeRemoval.load()) << "the removal returned while the turn was under way";
    const Probes::Call late(list, &probe);
    EXPECT_FALSE(late) << "a turn after the removal holds nothing";
    const Probes::Call none(list, nullptr);
    EXPECT_FALSE(none);
}

// Passes on two threads reach a listener that leaves the list from inside its call, both inside
// that call at once (each call held until the other has come in): each leaves without waiting
// for the other's call, and both passes end. A removal made afterwards outside any call waits
// for a call still under way on another thread, as every removal from outside does.
TEST(ListenerList, ListenersLeavingFromInsideCallsOnTwoThreadsAtOnceNeverWaitForEachOther)
{
    // Left to the threads when they hang: nothing of it goes while they may still use it.
    struct Shared {
        Probes list;
        Probe probe;
        std::atomic<int> inside{0};
        std::atomic<int> left{0};
        std::atomic<bool> held{false};
        Signal bothIn, bothLeft, removing, returned;
    };
    auto shared = std::make_shared<Shared>();
    shared->list.add(&shared->probe);
    shared->probe.inCall = [s = shared.get()] {
        if (++s->inside == 2)
            s->bothIn.raise();
        // Held until the other thread is inside its call too.
        s->bothIn.wait();
        s->list.remove(&s->probe);
        if (++s->left == 2)
            s->bothLeft.raise();
        // The second call to leave stays in its call while a removal from outside is made,
        // and ends early only when that removal returns while it still runs.
        if (s->left.load() == 2) {
            s->held = true;
            s->removing.wait();
            s->returned.wait(300ms);
            s->held = false;
        }
    };
    auto ended = std::make_shared<Signal>();
    auto passes = std::make_shared<std::atomic<int>>(0);
    std::thread one([shared, ended, passes] {
        runPass(shared->list);
        if (++*passes == 2)
            ended->raise();
    });
    std::thread two([shared, ended, passes] {
        runPass(shared->list);
        if (++*passes == 2)
            ended->raise();
    });
    // Threads still running when the test ends early are left to themselves.
    struct Leave {
        std::thread& one;
        std::thread& two;
        ~Leave()
        {
            for (std::thread* t : {&one, &two})
                if (t->joinable())
                    t->detach();
        }
    } leave{one, two};
    ASSERT_TRUE(shared->bothLeft.wait()) << "the two calls waited for each other: " << shared->left.load()
                                         << " of 2 left the list";
    EXPECT_TRUE(shared->list.isEmpty());
    EXPECT_FALSE(shared->list.contains(&shared->probe));

    // One call is still held: a removal from outside returns only once it has ended.
    ASSERT_TRUE(waitUntil([&] { return shared->held.load(); }));
    shared->removing.raise();
    shared->list.remove(&shared->probe);
    EXPECT_FALSE(shared->held.load()) << "a removal from outside returned while a call was under way";
    shared->returned.raise();
    ASSERT_TRUE(ended->wait()) << "a pass did not end";
    one.join();
    two.join();
    EXPECT_EQ(shared->probe.calls.load(), 2);
    runPass(shared->list);
    EXPECT_EQ(shared->probe.calls.load(), 2) << "called again after it had left";
}
