// The parameter model: constructors, stored stream format, QVariant meta types and the fitting
// of stored models to an effect's definition.

#include "libcommon/core/StreamVersion.h"
#include "libeffect/model/EffectModel.h"

#include <QBuffer>
#include <QDataStream>
#include <gtest/gtest.h>

namespace {

// Writes through the model's stream operator with the fixed stream version, so a test that reads
// these bytes back has to apply StreamVersion to its input stream too. A different version could
// lay out strings or colours differently.
QByteArray store(const EffectModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    StreamVersion::apply(out);
    out << model;
    return bytes;
}

// One value of each kind, in an order the tests rely on: index 0 is the number, 1 the switch, 2
// the list, 3 the colour and 4 the push button. The truncation test counts complete records in
// this order and the reconcile test edits values by index, so append new values instead of
// inserting them.
EffectModel sampleModel()
{
    EffectModel m("Blur", "GaussianBlur");
    m.setValues({EffectValue("Angle", "Angle", 0.0, 360.0, 15.0), EffectValue("Mirror", "Mirror", true),
                 EffectValue("Mode", "Mode", QStringList{"Soft", "Hard"}, "Hard"),
                 EffectValue("Tint", "Tint", QColor(10, 20, 30, 40)), EffectValue("Reset", "Reset")});
    return m;
}

// ASSERT_EQ needs a function returning void and leaves just this helper, which keeps the loop from
// indexing past the shorter list. The calling test carries on after such a failure.
void expectSameSettings(const QList<EffectValue>& a, const QList<EffectValue>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].sameSetting(b[i])) << "value " << i;
}

} // namespace

TEST(EffectValue, ConstructorsSetTheirKindAndDefaults)
{
    // A default constructed value is a usable number from 0 to 100 set to 50. Its display name
    // stays empty, unlike with the named constructors checked below.
    const EffectValue plain;
    EXPECT_EQ(plain.type, EffectValue::Number);
    EXPECT_EQ(plain.name, "test");
    EXPECT_EQ(plain.comment, "comment");
    EXPECT_TRUE(plain.displayName.isEmpty());
    EXPECT_EQ(plain.minimum, 0.0);
    EXPECT_EQ(plain.maximum, 100.0);
    EXPECT_EQ(plain.value, 50.0);
    EXPECT_FALSE(plain.checked);

    // The expected kind is a plain int because the number itself is written to the stream, so
    // renumbering the enum would change stored data. Qt::red has its own row because an enumerator
    // converts to bool more readily than to QColor. Without an overload for it the value would
    // become a switch, kind 2, instead of a colour, kind 4.
    struct Case {
        EffectValue value;
        int type;
    } cases[] = {
        {EffectValue("n", "c", -1.0, 1.0, 0.5), 1},
        {EffectValue("s", "c", true), 2},
        {EffectValue("l", "c", QStringList{"a", "b"}, "b"), 3},
        {EffectValue("k", "c", QColor(Qt::red)), 4},
        {EffectValue("k", "c", Qt::red), 4},
        {EffectValue("b", "c"), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type, c.type) << qPrintable(c.value.name);
        // The named constructors copy name and comment into the display texts, so a value has
        // something to show before a translation is set.
        EXPECT_EQ(c.value.displayName, c.value.name);
        EXPECT_EQ(c.value.displayComment, "c");
        // A default QColor is invalid, so validity tells the colour kind from the others.
        EXPECT_EQ(c.value.color.isValid(), c.type == 4);
        // The other kinds must have a zero maximum and not the 100 of a default constructed value,
        // since the range is written to the stream for them as well.
        if (c.type != 1) {
            EXPECT_EQ(c.value.maximum, 0.0);
        }
    }
    EXPECT_EQ(cases[2].value.displayItems, (QStringList{"a", "b"}));
    EXPECT_EQ(cases[2].value.displayText, "b");
    EXPECT_TRUE(cases[1].value.checked);
}

// The byte layout other subsystems store: type, name, comment, three doubles, a bool, the
// item count and items, the text and the colour.
TEST(EffectValue, StreamsInTheStoredLayout)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        StreamVersion::apply(out);
        // The integer arguments must be stored as doubles. The expected bytes below use 0.0, 360.0
        // and 15.0 because an int literal would write four bytes instead of eight.
        out << EffectValue("Angle", "Angle", 0, 360, 15);
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        StreamVersion::apply(out);
        out << qint32(1) << QString("Angle") << QString("Angle") << 0.0 << 360.0 << 15.0 << false << qint32(0)
            << QString() << QColor();
    }
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    // A null QString is 0xffffffff; the invalid colour follows.
    EXPECT_EQ(bytes.size(), 4 + (4 + 10) * 2 + 8 * 3 + 1 + 4 + 4 + 11);
}

TEST(EffectModel, RoundTripKeepsEveryStoredField)
{
    EffectModel original = sampleModel();
    // The flag is switched on before storing so that the last check means something: the reader
    // still ends up disabled, which shows that the flag is not part of the stream.
    original.setEnabled(true);
    QByteArray bytes = store(original);

    EffectModel read;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    StreamVersion::apply(in);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.categoryName(), "Blur");
    EXPECT_EQ(read.effectName(), "GaussianBlur");
    expectSameSettings(read.values(), original.values());
    // Display texts are not stored either. A fresh receiver therefore has none after reading,
    // although the sample's values were built with them.
    EXPECT_TRUE(read.displayCategoryName().isEmpty());
    EXPECT_TRUE(read.displayEffectName().isEmpty());
    for (const EffectValue& v : read.values()) {
        EXPECT_TRUE(v.displayName.isEmpty());
        EXPECT_TRUE(v.displayItems.isEmpty());
    }
    EXPECT_FALSE(read.isEnabled());
}

TEST(EffectModel, ReadingKeepsTheReceiversDisplayTextsAndFlag)
{
    QByteArray bytes = store(sampleModel());
    // The receiver starts with other names and the flag set, to show which fields reading
    // replaces. The stored name is overwritten while display name and flag stay, so code that
    // reads into a used model has to refresh the display texts itself.
    EffectModel read("X", "Y");
    read.setEnabled(true);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    StreamVersion::apply(in);
    in >> read;
    EXPECT_EQ(read.effectName(), "GaussianBlur");
    EXPECT_EQ(read.displayEffectName(), "Y");
    EXPECT_TRUE(read.isEnabled());
}

// Streams cut short (older or damaged files) give shorter lists and never invent values.
TEST(EffectModel, ShortStreamsGiveShorterLists)
{
    const EffectModel full = sampleModel();
    QByteArray three;
    {
        QDataStream out(&three, QIODevice::WriteOnly);
        StreamVersion::apply(out);
        // Written by hand so that the count promises five values while three follow. These bytes
        // are also the exact beginning of the full stream, which makes three.size() the offset
        // where the fourth record starts.
        out << full.categoryName() << full.effectName() << qint32(5);
        for (int i = 0; i < 3; ++i)
            out << full.values().at(i);
    }
    const QByteArray whole = store(full);
    // For the cut in the fourth record, the 20 extra bytes hold its type (4), the name Tint (4 +
    // 8) and the length of the comment (4). The comment's characters are gone, so that record must
    // be dropped as a whole.
    struct Case {
        const char* what;
        QByteArray bytes;
        int expectedValues;
    } cases[] = {
        {"count 5, 3 complete records", three, 3},
        {"cut inside the fourth record", whole.left(three.size() + 20), 3},
        {"cut inside the first record", whole.left(40), 0},
        {"only the names", whole.left(4 + 8 + 4 + 24), 0},
        {"empty stream", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        // QDataStream takes a pointer to a mutable array, and the cases are const, hence the copy.
        QByteArray bytes = c.bytes;
        EffectModel read;
        QDataStream in(&bytes, QIODevice::ReadOnly);
        StreamVersion::apply(in);
        in >> read;
        // Stops the test on a wrong size, because the loop below indexes both lists up to the
        // expected count.
        ASSERT_EQ(read.values().size(), c.expectedValues) << c.what;
        for (int i = 0; i < c.expectedValues; ++i)
            EXPECT_TRUE(read.values()[i].sameSetting(full.values()[i])) << c.what << " value " << i;
    }
}

TEST(EffectModel, TravelsInQVariant)
{
    EffectModel original = sampleModel();
    original.setEnabled(true);
    const QVariant v = original.effectModel();
    EXPECT_EQ(QString(v.typeName()), "EffectModel");
    // Looks the type up by its registered name. QVariant writes that name for a custom type and
    // searches for it when reading, so renaming the type would make saved variants unreadable.
    EXPECT_EQ(QMetaType::type("EffectModel"), v.userType());
    ASSERT_TRUE(v.canConvert<EffectModel>());
    EffectModel back = v.value<EffectModel>();
    EXPECT_EQ(back.categoryName(), "Blur");
    EXPECT_EQ(back.effectName(), "GaussianBlur");
    // A QVariant holds a copy of the whole object, so the flag survives here although it is lost
    // in the stream.
    EXPECT_TRUE(back.isEnabled());
    expectSameSettings(back.values(), original.values());

    const QVariant value = QVariant::fromValue(original.values().at(2));
    EXPECT_EQ(QString(value.typeName()), "EffectValue");
    EXPECT_TRUE(value.value<EffectValue>() == original.values().at(2));

    // Saved as a QVariant, as the scene store does.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        StreamVersion::apply(out);
        // Streaming a QVariant with a custom type works once the type's stream operators are
        // registered with the meta type system. This block fails if that registration is dropped,
        // even when the direct stream operators still work.
        out << v;
    }
    QDataStream in(&bytes, QIODevice::ReadOnly);
    StreamVersion::apply(in);
    QVariant read;
    in >> read;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.userType(), v.userType());
    expectSameSettings(read.value<EffectModel>().values(), original.values());
}

TEST(EffectModel, SetValuesWithItsOwnListChangesNothing)
{
    EffectModel m = sampleModel();
    // A separate list to compare with. The argument of the next call may be the model's own list,
    // so setValues must not empty its list before it has read the argument.
    const QList<EffectValue> before = m.values();
    m.setValues(m.values());
    EXPECT_EQ(m.values(), before);
}

TEST(EffectModel, StreamVersionIsFixed)
{
    EXPECT_EQ(StreamVersion::Version, int(QDataStream::Qt_5_15));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A new stream starts with the version of the Qt in use, which may already be the expected
    // one. Setting an old version first proves that apply really changes it.
    out.setVersion(QDataStream::Qt_4_0);
    StreamVersion::apply(out);
    EXPECT_EQ(out.version(), StreamVersion::Version);
}

// Stored models are fitted to the registered definition before an effect reads them.
TEST(EffectModel, ReconcileFitsStoredModelsToTheDefinition)
{
    const EffectModel definition = sampleModel();
    // Builds a stored model under the definition's names, so the cases differ in their values
    // alone.
    auto withValues = [](QList<EffectValue> values) {
        EffectModel m("Blur", "GaussianBlur");
        m.setValues(values);
        return m;
    };
    const QList<EffectValue>& d = definition.values();
    EffectValue tunedAngle = d[0];
    tunedAngle.value = 90.0;
    EffectValue wildAngle = d[0];
    wildAngle.value = 1000.0;
    EffectValue offSwitch = d[1];
    offSwitch.checked = false;
    EffectValue unknownItem = d[2];
    unknownItem.text = "Gone";
    EffectValue soft = d[2];
    soft.text = "Soft";

    // The three expected columns are the first three values after fitting. Values are matched by
    // position and kind: a switch named Angle in the first place still yields the default 15, 1000
    // is limited to 360, and a list text of Gone, which is not among Soft and Hard, gives back
    // Hard.
    struct Case {
        const char* what;
        EffectModel stored;
        double angle;
        bool mirror;
        QString mode;
    } cases[] = {
        {"empty model takes every default", withValues({}), 15.0, true, "Hard"},
        {"short model keeps what it has", withValues({tunedAngle, offSwitch}), 90.0, false, "Hard"},
        {"numbers are limited to the range", withValues({wildAngle}), 360.0, true, "Hard"},
        {"wrong kind falls back", withValues({EffectValue("Angle", "Angle", true)}), 15.0, true, "Hard"},
        {"unknown list item falls back", withValues({d[0], d[1], unknownItem}), 15.0, true, "Hard"},
        {"known list item kept", withValues({d[0], d[1], soft}), 15.0, true, "Soft"},
        {"extra values are dropped", withValues(d + QList<EffectValue>{EffectValue(), EffectValue()}), 15.0, true,
         "Hard"},
    };
    for (const Case& c : cases) {
        const EffectModel fitted = c.stored.reconciledWith(definition);
        // The fitted list has the definition's five values whether the stored one had none or
        // seven. The checks below index into it, so a wrong size ends the test here.
        ASSERT_EQ(fitted.values().size(), d.size()) << c.what;
        EXPECT_TRUE(fitted.matchesDefinition(definition)) << c.what;
        EXPECT_EQ(fitted.values()[0].value, c.angle) << c.what;
        EXPECT_EQ(fitted.values()[1].checked, c.mirror) << c.what;
        EXPECT_EQ(fitted.values()[2].text, c.mode) << c.what;
        EXPECT_EQ(fitted.values()[3].color, QColor(10, 20, 30, 40)) << c.what;
    }
    EXPECT_FALSE(withValues({}).matchesDefinition(definition));
    EXPECT_TRUE(definition.matchesDefinition(definition));
}

// The bytes scene files and project documents hold for one model, frozen: a change here breaks
// every stored file and needs review.
TEST(EffectModel, StoredBytesAreFrozen)
{
    const QByteArray golden = QByteArray::fromHex(
        "000000080042006c00750072000000180047006100750073007300690061006e0042006c0075007200000004000000010000000a"
        "0041006e0067006c00650000000a0041006e0067006c006500000000000000004076800000000000402e00000000000000000000"
        "00ffffffff00ffff00000000000000000000000200000004004f006e00000004004f006e00000000000000000000000000000000"
        "00000000000000000100000000ffffffff00ffff00000000000000000000000300000008004d006f0064006500000008004d006f"
        "006400650000000000000000000000000000000000000000000000000000000002000000020041000000020042000000020042"
        "00ffff0000000000000000000000040000000800540069006e00740000000800540069006e007400000000000000000000000000"
        "00000000000000000000000000000000ffffffff0128280a0a14141e1e0000");
    // Built here and not taken from sampleModel, so the sample can change without touching the
    // frozen bytes. Writing must give exactly these bytes and reading them must give back the same
    // settings.
    EffectModel m("Blur", "GaussianBlur");
    m.setValues({EffectValue("Angle", "Angle", 0, 360, 15), EffectValue("On", "On", true),
                 EffectValue("Mode", "Mode", QStringList{"A", "B"}, "B"),
                 EffectValue("Tint", "Tint", QColor(10, 20, 30, 40))});
    EXPECT_EQ(store(m).toHex(), golden.toHex());

    QByteArray bytes = golden;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    StreamVersion::apply(in);
    EffectModel read;
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // The reader has to consume the whole record. Leftover bytes would be taken for the start of
    // whatever follows the model in a larger stream.
    EXPECT_TRUE(in.atEnd());
    expectSameSettings(read.values(), m.values());
}
