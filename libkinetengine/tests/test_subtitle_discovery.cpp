/*
 * Checks which subtitle file names are tried for a media path, and in what order. The generator
 * appends bare file names to a list, one equal-sized group per extension, and the order matters
 * because a caller trying them in turn takes an earlier name first. The tests cut the list into
 * those groups, compare whole groups with repeated names included, and check that entries already
 * in the list survive.
 */
#include "libkinetengine/playback/subtitles/SubtitleFileNameGenerator.h"

#include <gtest/gtest.h>

namespace {

QStringList group(const QStringList& all, int groupIndex, int groupSize)
{
    // With 35 names the group size is 7, so group 3 (srt) is the slice from index 21 to 27.
    return all.mid(groupIndex * groupSize, groupSize);
}

TEST(SubtitleDiscovery, ExtensionsInTryOrder)
{
    EXPECT_EQ(subtitlefilenamegenerator::extensions(),
              QStringList({"smi", "sami", "ass", "srt", "ssa"}));
}

TEST(SubtitleDiscovery, CandidateNamesPerPath)
{
    struct Case {
        QString path;
        int total;
        int groupIndex;  // which extension group to compare
        QStringList expectedGroup;
    };
    // The number of names per extension depends on the separators in the base name: "movie" gives
    // 5, "A__B" gives 6, and "Show_S01 720p" and "a.b.c" give 7. An empty base name gives just 1,
    // the bare extension.
    const Case cases[] = {
        {"/clips/Show_S01 720p.mkv", 35, 0,
         {"Show_S01 720p.smi", "Show_S01.smi", "Show_S01 720p.smi", "Show.smi",
          "Show_S01 720p.smi", "Show_S01 720p.smi", "Show_S01 720p.smi"}},
        {"/clips/Show_S01 720p.mkv", 35, 1,
         {"Show_S01 720p.sami", "Show_S01.sami", "Show_S01 720p.sami", "Show.sami",
          "Show_S01 720p.sami", "Show_S01 720p.sami", "Show_S01 720p.sami"}},
        {"movie", 25, 0, {"movie.smi", "movie.smi", "movie.smi", "movie.smi", "movie.smi"}},
        {"movie", 25, 4, {"movie.ssa", "movie.ssa", "movie.ssa", "movie.ssa", "movie.ssa"}},
        {"/x/a.b.c.mkv", 35, 3,
         {"a.b.c.srt", "a.b.c.srt", "a.b.c.srt", "a.b.c.srt", "a.srt", "a.b.srt", "a.b.c.srt"}},
        {"A__B.mkv", 30, 0,
         {"A__B.smi", "A__B.smi", "A.smi", "A_B.smi", "A__B.smi", "A__B.smi"}},
        {"/clips/.mkv", 5, 0, {".smi"}},
        {"/clips/.mkv", 5, 3, {".srt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QStringList names;
        subtitlefilenamegenerator().getFileNames(c.path, &names);
        ASSERT_EQ(names.size(), c.total);
        // The division by 5 is the number of extensions; a new extension changes the totals above
        // as well as this divisor.
        EXPECT_EQ(group(names, c.groupIndex, c.total / 5), c.expectedGroup);
        EXPECT_FALSE(names.contains("Movie.SRT"));
    }
}

TEST(SubtitleDiscovery, AllOfOneExtensionBeforeTheNext)
{
    QStringList names;
    subtitlefilenamegenerator().getFileNames("/clips/Show_S01 720p.mkv", &names);
    // Show.smi is the shortest smi prefix, at index 3, and still comes before the full name with
    // sami, at index 7.
    EXPECT_LT(names.indexOf("Show.smi"), names.indexOf("Show_S01 720p.sami"));
    EXPECT_EQ(names.last(), "Show_S01 720p.ssa");
}

TEST(SubtitleDiscovery, KeepsEntriesAlreadyInTheList)
{
    QStringList names{"first"};
    subtitlefilenamegenerator().getFileNames("movie.mkv", &names);
    // One entry was there before, and "movie" adds 5 names for each of 5 extensions: 1 + 25 = 26.
    ASSERT_EQ(names.size(), 26);
    EXPECT_EQ(names.first(), "first");
    EXPECT_EQ(names[1], "movie.smi");
}

TEST(SubtitleDiscovery, SimilarNamesCollapseSeparatorRuns)
{
    QStringList out;
    // Separators at the ends add no name of their own, and the double one in the middle becomes
    // single, so the prefixes grow from "a" to "a-b".
    subtitlefilenamegenerator().getFileNameBySimilar("-a--b-", ".srt", "-", &out);
    EXPECT_EQ(out, QStringList({"a.srt", "a-b.srt"}));
}

} // namespace
