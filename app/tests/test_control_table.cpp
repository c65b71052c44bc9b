// The control-value table as data: every Variant's address, value type, default and flags in
// build order against the table the program documents, the command and layout names, and what
// a new project's "COMMAND" object holds.

#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One expected Variant. Numbers stand in for the enum values: command and layout are positions in
// the name lists tested further down, and valueType is a position in ValueTypeNames(), so 1 is
// Integer, 2 Boolean, 5 String and 6 Mouse.
struct Row {
    int command;
    int layout;
    int index;
    int valueType;
    std::string value;
    std::string flags; // "A" available, "P" persistent, "N" always notifies
};

// A Row without its slot: the same template serves several layouts and indices, which the group
// lambda fills in.
struct Template {
    int command;
    int valueType;
    std::string value;
    std::string flags;
};

// Builds the rows in the order in which ModelData is expected to create its Variants. The test
// compares by position, so a row moved here fails even if its content is right.
std::vector<Row> expectedTable()
{
    // The slots that exist once, all with index 0. Commands 15 to 18 come twice, for PREVIEW (10)
    // and PROGRAM (7), and differ in one default: command 18 starts at "0" on PREVIEW and at "1"
    // on PROGRAM.
    std::vector<Row> rows = {
        {7, 14, 0, 2, "0", "A"},          {8, 14, 0, 2, "0", "A"},          {9, 14, 0, 2, "0", "A"},
        {10, 14, 0, 2, "0", "A"},         {11, 14, 0, 6, "-1", "A"},        {12, 14, 0, 2, "0", "A"},
        {13, 9, 0, 1, "0", "AP"},         {14, 9, 0, 5, "NONE", "AP"},      {2, 14, 0, 2, "0", ""},
        {1, 14, 0, 1, "0", "P"},          {3, 14, 0, 2, "0", "P"},          {4, 14, 0, 2, "0", "P"},
        {6, 14, 0, 5, "M/E 1", "APN"},    {5, 14, 0, 5, "CLIP 1", "APN"},   {20, 13, 0, 5, "", "AP"},
        {21, 13, 0, 5, "", "AP"},         {22, 13, 0, 2, "1", "AP"},        {23, 13, 0, 2, "0", "A"},
        {24, 13, 0, 6, "-1", "A"},        {25, 13, 0, 2, "0", "A"},         {26, 13, 0, 1, "0", ""},
        {27, 13, 0, 1, "0", ""},          {30, 13, 0, 1, "0", "AP"},        {31, 13, 0, 1, "8", "AP"},
        {32, 13, 0, 6, "-1", "A"},        {33, 13, 0, 2, "0", "A"},         {15, 10, 0, 1, "0", "AP"},
        {16, 10, 0, 1, "10000", "AP"},    {17, 10, 0, 2, "1", "AP"},        {18, 10, 0, 2, "0", "AP"},
        {15, 7, 0, 1, "0", "AP"},         {16, 7, 0, 1, "10000", "AP"},     {17, 7, 0, 2, "1", "AP"},
        {18, 7, 0, 2, "1", "AP"},
    };
    // The audio rows of an input slot. Unlike PREVIEW and PROGRAM, input slots also have command
    // 19.
    const std::vector<Template> audio = {
        {15, 1, "0", "AP"}, {16, 1, "10000", "AP"}, {17, 2, "1", "AP"}, {18, 2, "1", "AP"}, {19, 2, "0", "AP"}};
    // Media rows with the defaults of CLIP, STILL, AUDIO and M/E.
    auto media = [](int first, int last, const char* autoPlay, const char* autoPause, const char* repeat) {
        // Command 35 is absent because M/E slots alone have it, between 34 and 36; it is added by
        // hand in their group.
        const std::vector<Template> all = {{34, 1, "0", "AP"},     {36, 2, "0", "A"},      {37, 6, "-1", "A"},
                                           {38, 6, "-1", "A"},     {39, 2, autoPlay, "AP"}, {40, 2, autoPause, "AP"},
                                           {41, 2, "0", "AP"},     {42, 2, "0", "AP"},     {43, 2, repeat, "AP"}};
        std::vector<Template> out;
        // The range cuts the list in two where a row has to go in between: media(34, 34, ...)
        // gives one template and media(36, 43, ...) the other eight.
        for (const Template& t : all)
            if (t.command >= first && t.command <= last)
                out.push_back(t);
        return out;
    };
    // Slots are the outer loop, so all rows of slot 0 come before the first row of slot 1.
    // Swapping the loops would keep the row count but break the build order.
    auto group = [&rows](int layout, int slotCount, const std::vector<std::vector<Template>>& parts) {
        for (int i = 0; i < slotCount; ++i)
            for (const auto& part : parts)
                for (const Template& t : part)
                    rows.push_back({t.command, layout, i, t.valueType, t.value, t.flags});
    };
    group(1, 24, {audio});
    group(2, 2, {media(34, 43, "1", "1", "0"), audio});
    // STILL slots have no audio rows, and with autoplay and autopause off and repeat on their
    // defaults are the reverse of those of CLIP.
    group(3, 2, {media(34, 43, "0", "0", "1")});
    group(5, 1, {media(34, 43, "0", "0", "0"), audio});
    // An M/E slot has 2 + 1 + 1 + 8 + 5 = 17 rows, in the command order 44, 45, 34, 35, 36 to 43,
    // 15 to 19. Command 35 has no flags, so it is neither offered nor saved.
    group(4, 8,
          {{{44, 1, "0", "A"}, {45, 1, "0", "A"}}, media(34, 34, "1", "1", "0"), {{35, 2, "0", ""}},
           media(36, 43, "1", "1", "0"), audio});
    // Keyer i starts with the M/E slot of the same number, so index 1 gets "M/E 2". Command 32 is
    // a Boolean here but a Mouse value in the SWITCHER row above.
    for (int i = 0; i < 4; ++i) {
        const std::vector<Template> dsk = {{28, 2, "0", "AP"},
                                           {29, 5, "M/E " + std::to_string(i + 1), "AP"},
                                           {30, 1, "0", "AP"},
                                           {31, 1, "8", "AP"},
                                           {32, 2, "0", "AP"},
                                           {33, 2, "0", "A"}};
        for (const Template& t : dsk)
            rows.push_back({t.command, 12, i, t.valueType, t.value, t.flags});
    }
    return rows;
}

// Puts the letters in the fixed order A, P, N. The flags in the table are compared as text, so
// they must be written in that order too.
std::string flagsOf(const Variant* v)
{
    std::string f;
    if (v->available)
        f += 'A';
    if (v->isPersistent())
        f += 'P';
    if (v->isAlwaysNotify())
        f += 'N';
    return f;
}

} // namespace

TEST(ControlTable, EveryRowInBuildOrder)
{
    ModelData data;
    const std::vector<Row> expected = expectedTable();
    // 34 single rows + 120 CAM + 28 CLIP + 18 STILL + 14 AUDIO + 136 M/E + 24 DSK = 374. A new row
    // in the table changes this number as well.
    ASSERT_EQ(expected.size(), 374u);
    // Fatal, because the loop below reads both lists at the same positions.
    ASSERT_EQ(size_t(data.variants().size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Variant* v = data.variants().at(int(i));
        const Row& r = expected[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + ModelManager::commandName(r.command).toStdString() + " of " +
                     ModelManager::DisplayLayoutName(r.layout, r.index, true, true).toStdString());
        EXPECT_EQ(v->commandType, r.command);
        EXPECT_EQ(v->layoutType, r.layout);
        EXPECT_EQ(v->layoutIndex, r.index);
        EXPECT_EQ(v->valueType, r.valueType);
        EXPECT_EQ(v->strValue.toStdString(), r.value);
        EXPECT_EQ(flagsOf(v), r.flags);
        // These three fields are not in the table because they start out the same for all
        // Variants.
        EXPECT_EQ(v->delayTime, 0);
        EXPECT_TRUE(v->id.isEmpty());
        EXPECT_EQ(v->range, 0.0);
    }
}

TEST(ControlTable, NamesOfCommandAndLayoutTypes)
{
    const char* commands[] = {"NONE", "LAYOUT", "RUNNING SERVER", "MACRO PLAYLIST", "MACRO REPEAT",
                              "MEDIA BROWSER 1", "MEDIA BROWSER 2", "STREAMING", "RECORDING", "ISOCORDER", "PLAYOUT",
                              "GRAB", "DELAY SWITCH", "[DELAY] DURATION", "[DELAY] MEDIA", "[AUDIO] PANNING",
                              "[AUDIO] VOLUME", "[AUDIO] MIXING", "[AUDIO] HEADPHONE", "[AUDIO] FORCE PGM",
                              "[SWITCHER] SELECT PVW", "[SWITCHER] SELECT PGM", "[SWITCHER] BKGD", "[SWITCHER] FTB",
                              "[SWITCHER] TAKE", "[SWITCHER] AUTO", "[SWITCHER] SLIDER", "[SWITCHER] DIRECTION",
                              "[DSK] SELECT PREVIEW", "[DSK] SELECT MEDIA", "[DSK] SELECT TRANSITION",
                              "[DSK] DURATION", "[DSK] TAKE", "[DSK] AUTO", "[MEDIA] SELECT", "[MEDIA] REVERSE PLAY",
                              "[MEDIA] PLAY", "[MEDIA] PREVIOUS", "[MEDIA] NEXT", "[MEDIA] AUTOPLAY",
                              "[MEDIA] AUTOPAUSE", "[MEDIA] AUTOTRANSITION", "[MEDIA] PLAYLIST", "[MEDIA] REPEAT",
                              "[M/E] SELECT SCENE", "[M/E] SELECT KINET"};
    const char* layouts[] = {"NONE", "CAM", "CLIP", "STILL", "M/E", "AUDIO", "BLACK", "PROGRAM", "PROGRAM(CLEAN)",
                             "PROGRAM(DELAY)", "PREVIEW", "MULTIVIEW", "DSK", "SWITCHER", "SYSTEM", "PTZ",
                             "AUDIO MIXER", "VIDEO HUB"};
    // The position in the list is the type's number, so a name inserted in the middle would shift
    // all later ones. Both directions are checked: number to name and name to number.
    for (int c = 0; c < 46; ++c) {
        EXPECT_STREQ(ModelManager::CommandTypeName[c], commands[c]);
        EXPECT_EQ(ModelManager::CommandTypeFromName(commands[c]), c);
    }
    for (int l = 0; l < 18; ++l) {
        EXPECT_STREQ(ModelManager::LayoutTypeName[l], layouts[l]);
        EXPECT_EQ(ModelManager::LayoutTypeFromName(layouts[l]), l);
    }
    EXPECT_EQ(ModelManager::ValueTypeNames(),
              QStringList({"NONE", "Integer", "Boolean", "Float", "Double", "String", "Mouse"}));
}

TEST(ControlTable, NewProjectCommandObjectAndOfferedCommands)
{
    ModelData data;
    const QJsonObject command = data.defaultJson().value("COMMAND").toObject();
    // Reduces each slot object to its number of keys, so that one comparison finds missing, extra
    // and wrongly sized slots.
    std::map<std::string, int> sizes;
    for (auto it = command.begin(); it != command.end(); ++it)
        sizes[it.key().toStdString()] = it.value().toObject().size();
    // A size is the number of rows with the P flag. CLIP has commands 34 and 39 to 43, which is 6,
    // plus 5 audio rows, giving 11; STILL has no audio and stays at 6. Slots that exist once have
    // no number in their key.
    std::map<std::string, int> expected = {{"PROGRAM(DELAY)", 2}, {"SYSTEM", 5}, {"SWITCHER", 5},
                                           {"PREVIEW", 4},        {"PROGRAM", 4}, {"CLIP 1", 11},
                                           {"CLIP 2", 11},        {"AUDIO 1", 11}, {"STILL 1", 6},
                                           {"STILL 2", 6}};
    for (int i = 1; i <= 24; ++i)
        expected["CAM " + std::to_string(i)] = 5;
    for (int i = 1; i <= 8; ++i)
        expected["M/E " + std::to_string(i)] = 11;
    for (int i = 1; i <= 4; ++i)
        expected["DSK " + std::to_string(i)] = 5;
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(command.value("DSK 2").toObject().value("[DSK] SELECT MEDIA").toString(), "M/E 2");
    // Values are kept as JSON text whatever their value type, so a Boolean reads "0" and not
    // false.
    EXPECT_EQ(command.value("PREVIEW").toObject().value("[AUDIO] HEADPHONE").toString(), "0");
    EXPECT_EQ(command.value("SYSTEM").toObject().value("MEDIA BROWSER 1").toString(), "CLIP 1");

    // Commands with the A flag, in build order: 6 comes before 5, and 1 to 4 are left out.
    EXPECT_EQ(data.availableCommand(14), QList<int>({7, 8, 9, 10, 11, 12, 6, 5}));
    EXPECT_EQ(data.availableCommand(13), QList<int>({20, 21, 22, 23, 24, 25, 30, 31, 32, 33}));
    // Eight M/E slots share these commands, yet each number is listed once; 35 is missing because
    // it is not available.
    EXPECT_EQ(data.availableCommand(4), QList<int>({44, 45, 34, 36, 37, 38, 39, 40, 41, 42, 43, 15, 16, 17, 18, 19}));
    // Command 32 has two value types in the table; the result is that of the SWITCHER row, which
    // is built before the DSK rows. Command 0 has no row and gives -1.
    EXPECT_EQ(data.availableValueType(32), 6);
    EXPECT_EQ(data.availableValueType(0), -1);
}
