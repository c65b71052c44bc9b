// The status bar's line for several sentences: all of them when they fit, else the first ones
// whole and how many more, else the first one's words that fit; never wider than the room.

#include "app/window/StatusLine.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

namespace {

TEST(StatusLine, TheSentencesThatFitWholeThenHowManyMore)
{
    const QFontMetrics metrics(QApplication::font());
    const QStringList sentences{"Streaming First could not start: the server refused the stream.",
                                "Streaming Second could not start: the server was not found.",
                                "Streaming Third could not start: it did not answer in time."};
    const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString all = sentences.join(' ');
    const QString two = "Streaming First could not start: the server refused the stream. Streaming Second could "
                        "not start: the server was not found, and 1 more; see the button's tip.";
    const QString one = "Streaming First could not start: the server refused the stream, and 2 more; see the "
                        "button's tip.";
    const QString words = "Streaming First could not start:…, and 2 more; see the button's tip.";
    struct Case {
        const char* what;
        int room;
        QString line;
    };
    const Case cases[] = {
        {"room for all", width(all), all},
        {"room for two and the rest", width(two), two},
        {"room for one and the rest", width(two) - 1, one},
        {"room for some words of one", width(one) - 1, ""}, // checked below: the first words
        {"room for hardly anything", width("See the button's tip.") + 1, "See the button's tip."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = StatusLine::fitted(sentences, metrics, c.room);
        EXPECT_LE(width(line), c.room) << qPrintable(line);
        if (!c.line.isEmpty()) {
            EXPECT_EQ(line.toStdString(), c.line.toStdString());
        }
    }
    // The first words, cut between two of them.
    const QString cut = StatusLine::fitted(sentences, metrics, width(words));
    EXPECT_EQ(cut.toStdString(), words.toStdString());
    EXPECT_EQ(StatusLine::fitted({"One sentence only, far too long for its room."}, metrics,
                                 width("One sentence… (see the button's tip)"))
                  .toStdString(),
              "One sentence… (see the button's tip)");
    EXPECT_EQ(StatusLine::fitted({}, metrics, 100).toStdString(), "");
}

} // namespace
