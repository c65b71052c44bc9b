// Version texts split into typed parts and compared part by part: numbers as numbers, text
// case-sensitively, separators alike; what follows the common parts decides by its kind.

#include "libupdater/version/VersionComparator.h"

#include <gtest/gtest.h>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

QString parts(const QString& text)
{
    QString out;
    for (const VersionPart& part : splitVersionString(text))
        out += QString("[%1:%2]").arg(part.type).arg(part.text);
    return out;
}

} // namespace

TEST(VersionComparator, ComparesPartByPartAndByWhatFollows)
{
    const QString twentyNines = "1." + QString(20, QLatin1Char('9'));
    struct Case {
        QString a;
        QString b;
        int expected; // the sign
    } cases[] = {
        {"4.0.0.10849", "4.0.0.9999", 1},
        {"1.0", "1.0.1", -1},
        {"1.0", "1.0b", 1},   // text after the common parts makes a version older
        {"1.0", "1.0.", -1},  // a trailing separator makes it newer
        {"1.0", "1-0", 0},    // separators are alike
        {"2", "10", -1},      // numbers, not text
        {"1.0.1", "1.0.a", 1},
        {"", "", 0},
        {"", "1", -1},
        {"", "a", 1},
        {"1.01", "1.1", 0},   // leading zeros do not matter
        {twentyNines, "1.0", 0}, // a digit run beyond 64 bits counts as 0
        {"1..5", "1.5", 1},   // a separator facing a number: the separator side is newer
        {"2.0 rc1", "2.0 rc2", -1},
        {"1.0.0.9720", "3.0.0.9720", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.a + " vs " + c.b));
        EXPECT_EQ(sign(VersionComparator::comparator(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(VersionComparator::comparator(c.b, c.a)), -c.expected) << "the other way round";
    }
    // Two text parts give their text comparison unchanged: B against b is -32.
    EXPECT_EQ(VersionComparator::comparator("1.0B", "1.0b"), int('B') - int('b'));
}

TEST(VersionComparator, SplitsIntoDigitRunsTextRunsAndSingleSeparators)
{
    EXPECT_EQ(parts("1.10b3"), "[1:1][0:.][1:10][2:b][1:3]");
    EXPECT_EQ(parts("1..2"), "[1:1][0:.][0:.][1:2]");
    EXPECT_EQ(parts("2.0 rc1"), "[1:2][0:.][1:0][0: ][2:rc][1:1]");
    EXPECT_EQ(parts("v1+b~2"), "[2:v][1:1][2:+b~][1:2]"); // symbols are text, not separators
    EXPECT_TRUE(splitVersionString(QString()).isEmpty());
    EXPECT_EQ(splitVersionString("12.345").at(2).number, 345);
    // Digits of other scripts are numbers with their values; other spaces are separators.
    const QList<VersionPart> arabic = splitVersionString(QString::fromUtf8("\u0661\u0662\u00a0x"));
    ASSERT_EQ(arabic.size(), 3);
    EXPECT_EQ(arabic.at(0).type, EnumType::Number);
    EXPECT_EQ(arabic.at(0).number, 12);
    EXPECT_EQ(arabic.at(1).type, EnumType::Separator);
    EXPECT_EQ(characterType(QLatin1Char('$')), EnumType::String);
    EXPECT_EQ(characterType(QLatin1Char('_')), EnumType::Separator);
    EXPECT_EQ(characterType(QChar(0x2013)), EnumType::Separator); // en dash
}

TEST(VersionComparator, MajorNumberIsTheFirstPartsNumber)
{
    EXPECT_EQ(VersionComparator::majorNumber("4.0.0.10849"), 4);
    EXPECT_EQ(VersionComparator::majorNumber(""), 0);
    EXPECT_EQ(VersionComparator::majorNumber("b12.1"), 0);
    EXPECT_EQ(VersionComparator::majorNumber(".3"), 0);
    EXPECT_EQ(VersionComparator::majorNumber("12rc"), 12);
}
