// The dispatcher's own rules without an engine: delegates in order and once per change,
// handlers' resets before the change that caused them, refused changes on a disabled switcher,
// values from remote clients and macros checked against what the program has, the remote-control
// switch, and the tally and media-list rules.

#include "app/inputs/MediaManager.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/ControlFixture.h"
#include "app/window/WindowManager.h"

#include <QSignalSpy>

using apptest::ControlTest;
using apptest::RecordingDelegate;

namespace {
// Reduces the recorded changes to their value strings in the order they were heard, so a test can
// compare a whole sequence with one literal vector.
std::vector<std::string> values(const std::vector<Model>& records)
{
    std::vector<std::string> out;
    for (const Model& m : records)
        out.push_back(m.strValue.toStdString());
    return out;
}
} // namespace

TEST_F(ControlTest, DelegatesHearEachChangeOnceMacrosFirst)
{
    std::vector<std::string> order;
    // Both instances append to the one vector they are pointed at. That makes the order between
    // delegates visible, which two separate recordings would not show.
    struct Named : ICommandDelegate {
        Named(std::vector<std::string>* order, std::string name) : order(order), name(std::move(name)) {}
        void commandChange(const Model& m) override { order->push_back(name + ":" + m.strValue.toStdString()); }
        std::vector<std::string>* order;
        std::string name;
    };
    Named macro(&order, "macro");
    Named network(&order, "network");
    dispatcher->addNetworkDelegate(&network);
    dispatcher->addMacroDelegate(&macro);

    v(CommandType::SwitcherDirection)->setValue(1);
    v(CommandType::SwitcherDirection)->setValue(1); // the same value: nothing
    EXPECT_EQ(order, (std::vector<std::string>{"macro:1", "network:1"}));

    // A second registration of the same delegate is kept, not ignored: the next change reaches it
    // twice.
    dispatcher->addNetworkDelegate(&network);
    order.clear();
    v(CommandType::SwitcherDirection)->setValue(0);
    EXPECT_EQ(order, (std::vector<std::string>{"macro:0", "network:0", "network:0"}));
    // One removal takes back one registration, so the delegate is still heard once here. Additions
    // and removals have to be paired.
    dispatcher->removeNetworkDelegate(&network);
    order.clear();
    v(CommandType::SwitcherDirection)->setValue(1);
    EXPECT_EQ(order, (std::vector<std::string>{"macro:1", "network:1"}));
    // The delegates are locals of this test while the dispatcher belongs to the fixture, so both
    // are taken out before they are destroyed.
    dispatcher->removeNetworkDelegate(&network);
    dispatcher->removeMacroDelegate(&macro);
}

TEST_F(ControlTest, DisabledSwitcherTakesTheChangeBack)
{
    WindowManager window;
    window.videoMixerWidget()->setEnabled(LayoutType::Switcher, 0, false);
    RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);

    // Setting the value directly is not refused up front. The change is made, then a handler sets
    // it back to 0 before this call returns.
    v(CommandType::SwitcherAuto)->setValue(true);

    EXPECT_EQ(v(CommandType::SwitcherAuto)->strValue, "0");
    // The reset is a complete change made inside the first one, so its "0" is delivered before the
    // "1" that caused it. The last value heard is therefore not the value the control holds.
    EXPECT_EQ(values(heard.of(CommandType::SwitcherAuto)), (std::vector<std::string>{"0", "1"}));
    // The keyer area is still enabled: a keyer's select is not refused by the switcher strip.
    EXPECT_TRUE(window.videoMixerWidget()->isEnabled(CommandType::DskSelectPreview, LayoutType::Dsk, 0));

    // A remote or macro TAKE the disabled strip's button would not take is refused and said so.
    QSignalSpy pressed(v(CommandType::SwitcherTake), &Variant::clicked);
    QString why;
    const Model take(CommandType::SwitcherTake, LayoutType::Switcher, 0, ValueType::Mouse, "-1");
    // The command path checks before acting: it returns false, fills in the reason, and the
    // button's clicked signal is not emitted.
    EXPECT_FALSE(dispatcher->command(take, &why));
    EXPECT_TRUE(why.contains("waits")) << why.toStdString();
    EXPECT_EQ(pressed.count(), 0);
    window.videoMixerWidget()->setEnabled(LayoutType::Switcher, 0, true);
    // The same record passes once the strip is enabled, so the refusal came from the strip's state
    // and not from the record. The reason argument may be left out.
    EXPECT_TRUE(dispatcher->command(take));
    EXPECT_EQ(pressed.count(), 1);
    dispatcher->removeNetworkDelegate(&heard);
}

TEST_F(ControlTest, RemoteAndMacroValuesTheProgramDoesNotHaveAreRefused)
{
    RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);
    // A control's address, the value type the record claims, the value as text, and whether the
    // dispatcher should take it.
    struct Case {
        int command, layout, index, valueType;
        const char* value;
        bool accepted;
    };
    // Limits are tested on both sides: 11500 passes and 11501 does not, 60 passes and 61 does not.
    // A duration (31) takes 1 but refuses 0 and -3. Slot names must match exactly, so "STILL 2"
    // passes while "STILL 02" does not.
    const Case cases[] = {
        {16, 7, 0, 1, "11500", true}, {16, 7, 0, 1, "11501", false}, {16, 7, 0, 1, "-1", false},
        {16, 7, 0, 1, "loud", false}, {15, 7, 0, 1, "-100", true},   {15, 7, 0, 1, "150", false},
        {26, 13, 0, 1, "100", true},  {26, 13, 0, 1, "101", false},  {26, 13, 0, 1, "-5", false},
        {31, 13, 0, 1, "0", false},   {31, 12, 1, 1, "1", true},     {31, 12, 1, 1, "-3", false},
        {2, 14, 0, 2, "1", false},    {23, 13, 0, 2, "1", true},
        // What the program has: its slots by the program's own names (BLACK for no source on
        // the background's buses), 0 or 1 for a boolean (whatever type the record names, it is
        // read as the control's), a press only for a control that is pressed.
        {21, 13, 0, 5, "STILL 2", true}, {21, 13, 0, 5, "STILL 999", false}, {21, 13, 0, 5, "STILL 02", false},
        {20, 13, 0, 5, "BLACK", true},   {29, 12, 0, 5, "BLACK", false},     {29, 12, 3, 5, "CLIP 2", true},
        {22, 13, 0, 2, "5", false},      {22, 13, 0, 6, "-1", false},        {24, 13, 0, 2, "1", false},
        {22, 13, 0, 3, "0", false},      {22, 13, 0, 1, "0", true},          {27, 13, 0, 1, "1", true},
        {27, 13, 0, 1, "2", false},      {13, 9, 0, 1, "60", true},          {13, 9, 0, 1, "61", false},
        {0, 0, 0, 0, "0", false},        {28, 12, 4, 2, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModelManager::CommandTypeName[c.command]) + " " + c.value);
        // The lookup gives null where the program has no control at that address. Such a row must
        // be marked as refused, and its value cannot be read beforehand.
        Variant* var = v(c.command, c.layout, c.index);
        const QString before = var ? var->strValue : QString();
        // The recorder is shared by all rows, so it is emptied before each one. Control values are
        // not restored: an accepted row leaves its value behind for later rows.
        heard.records.clear();
        QString why;
        EXPECT_EQ(dispatcher->command(Model(c.command, c.layout, c.index, c.valueType, c.value), &why), c.accepted);
        // The reason is empty exactly when the record was accepted, so a refusal without an
        // explanation fails as well.
        EXPECT_EQ(why.isEmpty(), c.accepted) << why.toStdString();
        EXPECT_FALSE(why.contains(',')) << "a reason reads as one field";
        if (!var) {
            EXPECT_FALSE(c.accepted) << "no such control";
            EXPECT_TRUE(heard.records.empty());
        } else if (c.accepted) {
            EXPECT_EQ(var->strValue, c.value);
            // Setting a value that is already held is silent, so a new accepted row should use a
            // value different from the one its control holds at that point, or this count may be
            // 0.
            EXPECT_EQ(heard.of(c.command).size(), 1u);
        } else {
            // A refused command leaves no trace: the value is not changed and then put back, since
            // that would have been heard.
            EXPECT_EQ(var->strValue, before);
            EXPECT_TRUE(heard.records.empty());
        }
    }
    dispatcher->removeNetworkDelegate(&heard);
}

TEST_F(ControlTest, TriggerThroughCommandOnlyClicksAndUnknownAddressesDoNothing)
{
    RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);
    QSignalSpy clicked(v(CommandType::SwitcherTake), &Variant::clicked);
    // A press is a signal of the control, not a change of its value, so it is counted by the spy
    // and the delegates hear nothing.
    dispatcher->command(Model(CommandType::SwitcherTake, LayoutType::Switcher, 0, ValueType::Mouse, "-1"));
    // An address without a control: the record is dropped, with no click and nothing heard.
    dispatcher->command(Model(CommandType::SwitcherAuto, LayoutType::Cam, 3, ValueType::Boolean, "1"));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(heard.records.empty());
    dispatcher->removeNetworkDelegate(&heard);
}

TEST_F(ControlTest, ServerSwitchSpringsBackWhenNoServerStarts)
{
    RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);
    // The switch goes to 1, no server comes up, and it is set back within this call. Unlike the
    // disabled switcher's reset, this one is heard after the change that caused it.
    v(CommandType::RunningServer, LayoutType::System)->setValue(true);
    EXPECT_EQ(v(CommandType::RunningServer, LayoutType::System)->strValue, "0");
    // The delegates end with the value the switch holds.
    EXPECT_EQ(values(heard.of(CommandType::RunningServer)), (std::vector<std::string>{"1", "0"}));
    dispatcher->removeNetworkDelegate(&heard);
}

TEST(CommandRules, TallyStringAndMediaListRows)
{
    // The string has 24 places. The first argument's place gets 1 and the second's gets 2, so (2,
    // 0) gives "201" and then 21 zeros. An index of -1 marks nothing, and where both name the same
    // place the 1 wins.
    EXPECT_EQ(CommandManager::tallyString(2, 0), "201" + QString(21, '0'));
    EXPECT_EQ(CommandManager::tallyString(1, -1), "01" + QString(22, '0'));
    EXPECT_EQ(CommandManager::tallyString(0, 0), "1" + QString(23, '0'));
    EXPECT_EQ(CommandManager::tallyString(-1, -1), QString(24, '0'));

    struct Row {
        int command, selected, count, row;
    };
    // Command 38 goes one row forward and 37 one row back, both wrapping: with 3 rows, 38 leads
    // from 2 to 0 and 37 from 0 to 2. For an empty list 37 gives -1 and 38 gives 0, so the result
    // is not a valid row there.
    const Row rows[] = {{38, 2, 3, 0}, {38, 0, 3, 1}, {37, 0, 3, 2}, {37, 2, 3, 1}, {37, 0, 0, -1}, {38, 0, 0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(CommandManager::mediaListRow(r.command, r.selected, r.count), r.row)
            << r.command << " from " << r.selected << " of " << r.count;
}

TEST_F(ControlTest, PlayOnASlotWithoutASourceSpringsBack)
{
    // Not referred to again in the test, but it has to stay alive while the play values are set.
    MediaManager inputs;
    RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);
    // As with the disabled switcher, the reset happens inside the change, so "0" is heard before
    // "1".
    v(CommandType::MediaPlay, LayoutType::Me, 1)->setValue(true);
    EXPECT_EQ(v(CommandType::MediaPlay, LayoutType::Me, 1)->strValue, "0");
    EXPECT_EQ(values(heard.of(CommandType::MediaPlay)), (std::vector<std::string>{"0", "1"}));
    // Reverse play resets the slot's play value, not its own.
    v(CommandType::MediaPlay, LayoutType::Me, 1)->strValue = "1";
    // The play value was written straight into the field above, because setValue would have sprung
    // it back to 0 at once.
    heard.records.clear();
    v(CommandType::MediaReversePlay, LayoutType::Me, 1)->setValue(true);
    EXPECT_EQ(v(CommandType::MediaPlay, LayoutType::Me, 1)->strValue, "0");
    EXPECT_EQ(v(CommandType::MediaReversePlay, LayoutType::Me, 1)->strValue, "1");
    // One record is the play value's reset to 0, the other is reverse play's own change to 1.
    EXPECT_EQ(heard.records.size(), 2u);
    dispatcher->removeNetworkDelegate(&heard);
}
