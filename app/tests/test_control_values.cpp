// Control values: what each setter stores and announces, how a record is applied by its value
// type, the slot display names both ways, and loading and saving the persistent values in the
// project's "COMMAND" object.

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ControlFixture.h"

#include "libcommon/module/BuildVersion.h"

#include <QJsonObject>
#include <QSignalSpy>

using apptest::ControlTest;
using apptest::TempHome;

namespace {

// Counts every signal of one Variant.
struct Spies {
    // valueChanged has four overloads, so qOverload must pick one for each spy; the plain member
    // address would be ambiguous.
    explicit Spies(Variant* v)
        : b(v, qOverload<bool>(&Variant::valueChanged)), i(v, qOverload<int>(&Variant::valueChanged)),
          s(v, qOverload<QString>(&Variant::valueChanged)), m(v, qOverload<Model>(&Variant::valueChanged)),
          clicked(v, &Variant::clicked)
    {
    }
    // One digit per signal in the order bool, int, string, Model, clicked: "10010" means one bool
    // and one Model signal. This stays readable while no signal fires ten times or more.
    std::string counts() const
    {
        return std::to_string(b.count()) + std::to_string(i.count()) + std::to_string(s.count()) +
               std::to_string(m.count()) + std::to_string(clicked.count());
    }
    QSignalSpy b, i, s, m, clicked;
};

} // namespace

TEST_F(ControlTest, SettersStoreAndAnnounceByValueType)
{
    // One action on one Variant: start is put in place first, then act runs, then the stored text
    // and the signal counts are compared. Actions that send a record ignore their argument and go
    // through the model.
    struct Case {
        const char* what;
        int command, layout, index;
        const char* start;
        std::function<void(Variant*)> act;
        const char* stored;
        const char* announced; // bool, int, string, Model, clicked
    };
    // A setter that changes a value announces it by type and as a Model, while click() sends the
    // Model alone and a Mouse record fires clicked alone. A record is applied by its own type: an
    // Integer record stores "5" in a Boolean value. A Boolean record of "5" counts as 1, so on "1"
    // it changes nothing unless forced. Toggling turns 0 into 1 and 7 into 0.
    const Case cases[] = {
        {"same integer not forced", 26, 13, 0, "5", [](Variant* v) { v->setValue(5, false); }, "5", "00000"},
        {"same integer forced", 26, 13, 0, "5", [](Variant* v) { v->setValue(5, true); }, "5", "01010"},
        {"same text, always notifies", 5, 14, 0, "CLIP 1", [](Variant* v) { v->setValue(QString("CLIP 1")); },
         "CLIP 1", "00110"},
        {"same text, not always notifies", 20, 13, 0, "CAM 1", [](Variant* v) { v->setValue(QString("CAM 1")); },
         "CAM 1", "00000"},
        {"text on a boolean", 22, 13, 0, "1", [](Variant* v) { v->setValue(QString("0")); }, "0", "10010"},
        {"text on an integer", 26, 13, 0, "0", [](Variant* v) { v->setValue(QString("40")); }, "40", "01010"},
        {"toggle from 0", 23, 13, 0, "0", [](Variant* v) { v->setValue(); }, "1", "10010"},
        {"toggle from 7", 23, 13, 0, "7", [](Variant* v) { v->setValue(); }, "0", "10010"},
        {"click", 24, 13, 0, "-1", [](Variant* v) { v->click(); }, "-1", "00010"},
        {"record type 6", 24, 13, 0, "-1",
         [this](Variant*) { model->commandChange(Model(24, 13, 0, 6, "-1"), false); }, "-1", "00001"},
        {"record type 3", 24, 13, 0, "-1",
         [this](Variant*) { model->commandChange(Model(24, 13, 0, 3, "1"), false); }, "-1", "00000"},
        {"boolean record 5 on 1", 22, 13, 0, "1",
         [this](Variant*) { model->commandChange(Model(22, 13, 0, 2, "5"), false); }, "1", "00000"},
        {"boolean record 5 on 1 forced", 22, 13, 0, "1",
         [this](Variant*) { model->commandChange(Model(22, 13, 0, 2, "5"), true); }, "1", "10010"},
        {"integer record on a boolean", 22, 13, 0, "1",
         [this](Variant*) { model->commandChange(Model(22, 13, 0, 1, "5"), false); }, "5", "01010"},
        {"record for no value", 22, 13, 0, "1",
         [this](Variant*) { model->commandChange(Model(22, 12, 0, 2, "0"), false); }, "1", "00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant* var = v(c.command, c.layout, c.index);
        ASSERT_NE(var, nullptr);
        // Written directly into the field, so nothing is announced. It is also needed because
        // cases share Variants: the Integer record leaves "5" in the value that the next case
        // expects to start at "1".
        var->strValue = c.start;
        Spies spies(var);
        c.act(var);
        EXPECT_EQ(var->strValue.toStdString(), c.stored);
        EXPECT_EQ(spies.counts(), c.announced);
    }
}

TEST(ControlNames, DisplayNamesBothWays)
{
    // Indices count from 0 and names from 1, so index 2 without the type name gives "3". PROGRAM
    // and PREVIEW ignore the index, index -1 leaves out the number, and an unknown type gives an
    // empty text.
    EXPECT_EQ(ModelManager::DisplayLayoutName(1, 0, true, true), "CAM 1");
    EXPECT_EQ(ModelManager::DisplayLayoutName(4, 2, false, true), "3");
    EXPECT_EQ(ModelManager::DisplayLayoutName(7, 5, true, true), "PROGRAM");
    EXPECT_EQ(ModelManager::DisplayLayoutName(12, -1, true, true), "DSK");
    EXPECT_EQ(ModelManager::DisplayLayoutName(10, 3, true, true), "PREVIEW");
    EXPECT_EQ(ModelManager::DisplayLayoutName(-1, 0, true, true), "");

    // The number is optional, but upper and lower case matter. A text with nothing before the
    // space gives 0, the number of "NONE", while an empty text gives -1.
    const std::pair<const char*, int> types[] = {{"CAM 12", 1}, {"PROGRAM(CLEAN)", 8}, {"CAM", 1},
                                                 {"AUDIO MIXER 2", -1}, {"cam 1", -1}, {" 1", 0}, {"", -1}};
    for (const auto& t : types)
        EXPECT_EQ(ModelManager::layoutTypeFromString(t.first), t.second) << t.first;
    EXPECT_EQ(ModelManager::layoutTypeFromStringTranslation("AUDIO MIXER 2"), 5);
    // The number in the name less one, so "CAM 12" gives 11; -2 means that the name ends in no
    // number.
    const std::pair<const char*, int> indices[] = {{"CAM 12", 11}, {"AUDIO MIXER 3", 2}, {"PROGRAM", -2}, {"CAM x", -2}};
    for (const auto& t : indices)
        EXPECT_EQ(ModelManager::layoutIndexFromString(t.first), t.second) << t.first;
    EXPECT_EQ(ModelManager::CommandTypeFromName("[SWITCHER] TAKE"), 24);
    EXPECT_EQ(ModelManager::CommandTypeFromName("[switcher] take"), -1);
}

// Adds a project and a media manager to the control fixture, for tests that read and write the
// "COMMAND" object.
class ProjectValuesTest : public ControlTest {
protected:
    // The base SetUp comes last, when home and both managers exist, and TearDown runs the other
    // way round. The home is not reset there, so it outlives both managers until the fixture is
    // destroyed.
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        project = std::make_unique<ProjectManager>();
        media = std::make_unique<MediaManager>();
        ControlTest::SetUp();
    }
    void TearDown() override
    {
        ControlTest::TearDown();
        media.reset();
        project.reset();
    }
    std::unique_ptr<TempHome> home;
    std::unique_ptr<ProjectManager> project;
    std::unique_ptr<MediaManager> media;
};

TEST_F(ProjectValuesTest, LoadAnnouncesEveryPersistentValueAndSaveWritesThemBack)
{
    // Poses as settings written by an older version, which makes the first load turn the stored
    // headphone switch on.
    QSettings().setValue("version", "3.0.0.9999");
    // The project mixes good and odd entries: a keyer with a valid source, one whose source is no
    // input slot, a slot beyond the 24 cameras, and a duration stored as a number instead of text.
    QJsonObject cam1{{"[AUDIO] HEADPHONE", "0"}, {"[AUDIO] VOLUME", "7000"}};
    QJsonObject dsk3{{"[DSK] SELECT MEDIA", "CLIP 2"}};
    QJsonObject dsk4{{"[DSK] SELECT MEDIA", "PTZ 1"}};
    QJsonObject foreign{{"[AUDIO] VOLUME", "1"}};
    project->setJsonObject({{"COMMAND", QJsonObject{{"CAM 1", cam1}, {"DSK 3", dsk3}, {"DSK 4", dsk4},
                                                    {"CAM 30", foreign}, {"SWITCHER", QJsonObject{{"[DSK] DURATION", 5}}}}}});
    // Registered before loading so that no record is missed. The dispatcher is given the address
    // of a local object, so it must be removed before the test ends.
    apptest::RecordingDelegate heard;
    dispatcher->addNetworkDelegate(&heard);

    model->loadValues();

    // With the built-in table this is 293, so 294 records are expected: DSK 4 is announced a
    // second time when its source is replaced.
    int persistent = 0;
    for (const Variant* var : model->data.variants())
        persistent += var->isPersistent() ? 1 : 0;
    // Each persistent value once, the keyer whose media names no slot once more.
    EXPECT_EQ(int(heard.records.size()), persistent + 1);
    EXPECT_EQ(v(18, 1, 0)->strValue, "1") << "an older version's headphone switch is turned on";
    EXPECT_EQ(v(16, 1, 0)->strValue, "7000");
    EXPECT_EQ(v(29, 12, 2)->strValue, "CLIP 2") << "CLIP 2 is an input slot";
    EXPECT_EQ(v(29, 12, 3)->strValue, "M/E 4") << "PTZ 1 is not";
    EXPECT_EQ(v(31, 13, 0)->strValue, "8") << "a stored number that is not text keeps the value";
    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(QSettings().value("version").toString(), TQ_VERSION);

    // The same project again in the same run keeps the stored headphone switch.
    model->loadValues();
    // The first load has brought the stored version up to date, so the "0" in the project is now
    // taken as it is.
    EXPECT_EQ(v(18, 1, 0)->strValue, "0");

    v(16, 2, 1)->setValue(2500);
    model->saveValues();
    const QJsonObject saved = project->jsonObject().value("COMMAND").toObject();
    EXPECT_EQ(saved.value("CLIP 2").toObject().value("[AUDIO] VOLUME").toString(), "2500");
    EXPECT_EQ(saved.value("CAM 1").toObject().value("[AUDIO] HEADPHONE").toString(), "0");
    EXPECT_EQ(saved.value("CAM 30").toObject(), foreign) << "keys of other programs stay";
    // The 46 slots of a new project plus the foreign "CAM 30".
    EXPECT_EQ(saved.size(), 47);
    dispatcher->removeNetworkDelegate(&heard);
}

TEST_F(ProjectValuesTest, KeyerMediaNamingNoSlotFallsBackToItsOwnMeSlot)
{
    // Keyer 3 has index 2, and its fallback carries the keyer's own number: "M/E 3".
    QJsonObject dsk3{{"[DSK] SELECT MEDIA", "PTZ 1"}};
    project->setJsonObject({{"COMMAND", QJsonObject{{"DSK 3", dsk3}}}});
    model->loadValues();
    EXPECT_EQ(v(29, 12, 2)->strValue, "M/E 3");
}
