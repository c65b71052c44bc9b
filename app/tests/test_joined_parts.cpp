#include "app/render/JoinedParts.h"

#include <QRegion>

#include <gtest/gtest.h>

namespace {

struct JoinCase {
    const char* name;
    QVector<QRect> parts;
    QVector<QRect> joined;
};

} // namespace

// A view's changed parts go to the window joined where a rectangle around them adds little (the
// program and preview tiles side by side, a tile and its label inside it), apart where it would
// add much (a big tile and a small one far below it); every pixel given is still copied.
TEST(ViewCopyParts, JoinsPartsSideBySideAndKeepsPartsFarApartApart)
{
    const QRect preview(8, 8, 664, 375), program(680, 8, 664, 375);
    const QRect source(20, 420, 64, 37);
    const JoinCase cases[] = {
        {"none", {}, {}},
        {"one", {program}, {program}},
        {"empty left out", {QRect(), program, QRect(5, 5, 0, 4)}, {program}},
        {"preview and program", {preview, program}, {QRect(8, 8, 1336, 375)}},
        {"program and preview, the other way", {program, preview}, {QRect(8, 8, 1336, 375)}},
        {"the monitors and a small tile below", {preview, program, source}, {QRect(8, 8, 1336, 375), source}},
        {"a small tile below a big one alone", {program, source}, {program, source}},
        {"a part inside another", {program, QRect(700, 20, 40, 10)}, {program}},
        {"overlapping", {QRect(0, 0, 100, 100), QRect(50, 0, 100, 100)}, {QRect(0, 0, 150, 100)}},
        {"a row of three with gaps", {QRect(0, 0, 100, 50), QRect(104, 0, 100, 50), QRect(208, 0, 100, 50)},
         {QRect(0, 0, 308, 50)}},
        {"diagonal", {QRect(0, 0, 100, 100), QRect(100, 100, 100, 100)},
         {QRect(0, 0, 100, 100), QRect(100, 100, 100, 100)}},
        {"a gap too wide", {QRect(0, 0, 100, 50), QRect(120, 0, 100, 50)}, {QRect(0, 0, 100, 50), QRect(120, 0, 100, 50)}},
    };
    for (const JoinCase& c : cases) {
        const QVector<QRect> joined = joinedParts(c.parts);
        EXPECT_EQ(joined, c.joined) << c.name;
        QRegion copied;
        for (const QRect& part : joined)
            copied += part;
        for (const QRect& part : c.parts)
            EXPECT_TRUE(part.isEmpty() || copied.contains(part)) << c.name;
    }
}
