// Enhanced paths: the formula language (scanning, compiling into a stack program, evaluating,
// its failures and self-reference), parameters and commands, and the shape that runs them with
// its handles, stretch points and mirroring.

#include "libkinetstudio/shapes/EnhancedPathCommand.h"
#include "libkinetstudio/shapes/EnhancedPathFormula.h"
#include "libkinetstudio/shapes/EnhancedPathParameter.h"
#include "libkinetstudio/shapes/EnhancedPathShape.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KStudio;

namespace {

// Collects the debug and warning messages sent while it exists.
class MessageLog {
public:
    // Qt takes a plain function pointer as its handler, so handle reaches the log through
    // s_current. That pointer is set before the handler is installed, and it allows one log at a
    // time.
    MessageLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        // The previous handler goes back in before s_current is cleared, and handle checks for
        // null, so a message arriving in between does not reach a dead log.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList debug;
    QStringList warnings;

private:
    // While a log exists, messages of other types are dropped and nothing is passed on to the
    // previous handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (!s_current)
            return;
        if (type == QtDebugMsg)
            s_current->debug << text;
        else if (type == QtWarningMsg)
            s_current->warnings << text;
    }
    static MessageLog* s_current;
    QtMessageHandler m_previous;
};
MessageLog* MessageLog::s_current = nullptr;

// Control points are checked too, since a curve between finite nodes can still have an infinite
// handle. A path without points counts as finite.
bool allFinite(const PathShape& shape)
{
    for (const PathSubpath* s : shape.subpaths())
        for (const PathPoint* p : *s)
            for (const QPointF& q : {p->point(), p->controlPoint1(), p->controlPoint2()})
                if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                    return false;
    return true;
}

} // namespace

// --- formulas ----------------------------------------------------------------------------------

TEST(EnhancedPathFormula, ValuesAndPrograms)
{
    // The width of 100 feeds the formula that uses it. No modifiers are added, so $9 reads as 0
    // and width/4 + $9 gives 25.
    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    struct Case {
        const char* text;
        double value;
        EnhancedPathFormula::Error error;
        // Operand numbers count the constants and names in reading order. For 2*(3+4) the program
        // loads 2, 3 and 4, adds to get 7 and multiplies to get 14. A function's name is pushed
        // first as a reference, and its call carries the argument count.
        const char* program; // empty: not checked
        int warnings;
    };
    // Rows worth knowing before the scanner is touched: a function name must touch its
    // parenthesis, so sin (1) fails, while a bare sin is a value. 2^3 gives 2 without an error,
    // and 1e+-3 gives 0 without one. 1e and the empty text fail silently, where 1.2.3 and 1+ warn.
    // (1,2) compiles and fails only when evaluated.
    const std::vector<Case> cases = {
        {"2*(3+4)", 14, EnhancedPathFormula::ErrorNone, "Load #0,Load #1,Load #2,Add,Mul", 0},
        {"8/2*4", 16, EnhancedPathFormula::ErrorNone, "", 0},
        {"1-2-3", -4, EnhancedPathFormula::ErrorNone, "", 0},
        {"2-3*4", -10, EnhancedPathFormula::ErrorNone, "", 0},
        {"-2*3", -6, EnhancedPathFormula::ErrorNone, "Load #0,Neg,Load #1,Mul", 0},
        {"2*-3", -6, EnhancedPathFormula::ErrorNone, "Load #0,Load #1,Neg,Mul", 0},
        {"max(1, 2)", 2, EnhancedPathFormula::ErrorNone, "Ref #0,Load #1,Load #2,Function (2)", 0},
        {"if(0, 1, 2)", 2, EnhancedPathFormula::ErrorNone, "", 0},
        {"if(1, 1, 2)", 1, EnhancedPathFormula::ErrorNone, "", 0},
        {"atan2(1, 0)", 1.5707963267948966, EnhancedPathFormula::ErrorNone, "", 0},
        {"sin(max(0, 1))", std::sin(1.0), EnhancedPathFormula::ErrorNone, "", 0},
        {"abs(-3)+sqrt(16)", 7, EnhancedPathFormula::ErrorNone, "", 0},
        {"Sin(0)", 0, EnhancedPathFormula::ErrorNone, "", 0},
        {"sin", 3, EnhancedPathFormula::ErrorNone, "", 0},
        {"sin (1)", 0, EnhancedPathFormula::ErrorCompile, "", 1},
        {"1e3", 1000, EnhancedPathFormula::ErrorNone, "", 0},
        {"1E3", 1000, EnhancedPathFormula::ErrorNone, "", 0},
        {"1e+-3", 0, EnhancedPathFormula::ErrorNone, "", 0},
        {"1e", 0, EnhancedPathFormula::ErrorCompile, "", 0},
        {".5", 0.5, EnhancedPathFormula::ErrorNone, "", 0},
        {"1.2.3", 0, EnhancedPathFormula::ErrorCompile, "", 1},
        {"2^3", 2, EnhancedPathFormula::ErrorNone, "", 0},
        {"1+", 0, EnhancedPathFormula::ErrorCompile, "", 1},
        {"(1,2)", 0, EnhancedPathFormula::ErrorValue, "", 0},
        {"f()", 0, EnhancedPathFormula::ErrorCompile, "", 1},
        {"()", 0, EnhancedPathFormula::ErrorCompile, "", 1},
        {"", 0, EnhancedPathFormula::ErrorCompile, "", 0},
        {"width/4 + $9", 25, EnhancedPathFormula::ErrorNone, "", 0},
        {"atan2(1)", 0, EnhancedPathFormula::ErrorValue, "", 1},
    };
    for (const Case& c : cases) {
        EnhancedPathFormula formula(c.text, &shape);
        // The log starts after the formula is constructed, yet compile warnings are expected in
        // it: compiling is left until the first evaluate.
        MessageLog log;
        EXPECT_DOUBLE_EQ(formula.evaluate(), c.value) << c.text;
        EXPECT_EQ(formula.error(), c.error) << c.text;
        EXPECT_EQ(log.warnings.size(), c.warnings) << c.text << ": " << log.warnings.join('|').toStdString();
        // A failure is final: a second evaluation gives 0 again without a message.
        const int warned = log.warnings.size();
        const double again = formula.evaluate();
        if (c.error != EnhancedPathFormula::ErrorNone) {
            EXPECT_EQ(again, 0) << c.text;
        }
        EXPECT_EQ(log.warnings.size(), warned) << c.text;
        if (*c.program) {
            // Clears what evaluation may have logged, so that the joined text holds the opcodes
            // alone. The formula has been evaluated by now, so its program exists.
            log.debug.clear();
            formula.debugOpcodes();
            EXPECT_EQ(log.debug.join(','), c.program) << c.text;
        }
    }

    EnhancedPathFormula scanner("", &shape);
    // Blanks separate tokens without becoming tokens, which leaves five: the number, +, ?f1, * and
    // $0. Positions still count the blanks, so ?f1 is at 6. The exponent letter is stored in upper
    // case.
    const QList<FormulaToken> tokens = scanner.scan("1e3 + ?f1*$0");
    ASSERT_EQ(tokens.size(), 5);
    EXPECT_EQ(tokens[0].text(), "1E3");
    EXPECT_EQ(tokens[2].text(), "?f1");
    EXPECT_EQ(tokens[2].type(), FormulaToken::TypeReference);
    EXPECT_EQ(tokens[2].pos(), 6);
    EXPECT_EQ(tokens[4].text(), "$0");

    EXPECT_EQ(matchFunction(QString("abs")), EnhancedPathFormula::FunctionAbs);
    // The two overloads do not mirror each other: the text abs finds FunctionAbs, but FunctionAbs
    // names itself fabs. A value outside the enumeration yields a name rather than failing.
    EXPECT_EQ(matchFunction(EnhancedPathFormula::FunctionAbs), "fabs");
    EXPECT_EQ(matchFunction(EnhancedPathFormula::Function(11)), "unknown");
}

// A formula that is reached again during its own evaluation fails and gives 0 as a whole. A
// formula that merely refers to it reads that 0 and carries on.
TEST(EnhancedPathFormula, SelfReferenceEndsWithAnError)
{
    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    shape.addModifiers("4");
    shape.addFormula("self", "?self + 1");
    // b does not exist yet when a is added. Names are looked up at evaluation, so formulas can be
    // added in whatever order the file has them.
    shape.addFormula("a", "?b + 1");
    shape.addFormula("b", "?a * 2");
    shape.addFormula("outside", "?a + 5");
    shape.addFormula("fine", "$0 * 2");

    // The result is 0 and not 0 + 1, because the error discards the whole formula.
    EXPECT_EQ(shape.evaluateReference("?self"), 0);
    EXPECT_EQ(shape.evaluateReference("?outside"), 5); // refers into the cycle, is not on it
    EXPECT_EQ(shape.evaluateReference("?a"), 0);
    EXPECT_EQ(shape.evaluateReference("?b"), 0);
    EXPECT_EQ(shape.evaluateReference("?fine"), 8);

    // The error is kept: with the cycle broken, a formula that was on it still gives 0.
    shape.addFormula("b", "3");
    EXPECT_EQ(shape.evaluateReference("?b"), 3);
    EXPECT_EQ(shape.evaluateReference("?a"), 0);

    // The same cycle inside a path building, with the result cache on.
    shape.addFormula("x", "?y");
    shape.addFormula("y", "?x + 10");
    shape.addCommand("M 0 0 L ?x ?y 50 50");
    // The failed formulas give 0 for both coordinates, so y does not become 10, and the second
    // pair of the same L command is still drawn.
    EXPECT_EQ(shape.toString(), "M0 0L0 0L50 50");

    // A formula outside any shape's cycle, evaluated on its own.
    EnhancedPathFormula direct("?self * 3", &shape);
    EXPECT_EQ(direct.evaluate(), 0);
    // The error belongs to the formula on the cycle. This one just reads 0 and computes 0 * 3,
    // which is a valid result.
    EXPECT_EQ(direct.error(), EnhancedPathFormula::ErrorNone);
}

// --- parameters and commands -------------------------------------------------------------------

TEST(EnhancedPathParameters, ReferencesNamesAndConstants)
{
    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    shape.addModifiers("10 20 30");
    struct Case {
        const char* reference;
        double value;
    };
    // An index past the end or below zero gives 0, but $x gives 10: text that is no number counts
    // as index 0. right and bottom are 99 because QRect takes its last column as left + width - 1.
    // Names are case-sensitive, so Width gives 0 where width gives 100.
    for (const Case& c : std::vector<Case>{{"$1", 20}, {"$3", 0}, {"$-1", 0}, {"$x", 10}, {"?nothing", 0},
                                          {"width", 100}, {"right", 99}, {"bottom", 99}, {"left", 0},
                                          {"logwidth", 3527.77}, {"pi", 3.141592653589793}, {"hasstroke", 0},
                                          {"Width", 0}, {"xstretch", 0}})
        EXPECT_NEAR(shape.evaluateReference(c.reference), c.value, 1e-9) << c.reference;
    // Writing past the end is ignored and does not lengthen the list of modifiers.
    shape.modifyReference("$3", 5);
    EXPECT_EQ(shape.evaluateReference("$3"), 0);
    EXPECT_EQ(shape.evaluateConstantOrReference("2.5"), 2.5);
    EXPECT_EQ(shape.evaluateConstantOrReference("$2"), 30);

    EXPECT_EQ(EnhancedPathNamedParameter::identifierFromString("Width"), EnhancedPathNamedParameter::IdentifierUnknown);
    EXPECT_EQ(EnhancedPathNamedParameter::identifierFromString("logheight"), EnhancedPathNamedParameter::IdentifierLogheight);

    // Asking twice for the same text gives the same object, so the pointer kept here can be used
    // again further down.
    EnhancedPathParameter* zero = shape.parameter("$0");
    EXPECT_EQ(shape.parameter("$0"), zero);
    EXPECT_EQ(shape.parameter("nosuchname"), nullptr);
    EXPECT_EQ(shape.parameter("2.5")->toString(), "2.5");
    // Constants are written with six significant digits, so a longer number does not survive being
    // turned into text and back.
    EXPECT_EQ(shape.parameter("1234567")->toString(), "1.23457e+06");
    EXPECT_EQ(shape.parameter("width")->toString(), "width");

    // Modifying through a $ parameter writes into the shape's modifiers, where other users of $0
    // see it. For a ?formula or a constant, modify does nothing: the formula still gives 5 + 1 =
    // 6.
    zero->modify(5);
    EXPECT_EQ(shape.evaluateReference("$0"), 5);
    shape.addFormula("f1", "$0 + 1");
    EnhancedPathParameter* formula = shape.parameter("?f1");
    formula->modify(100);
    EXPECT_EQ(formula->evaluate(), 6);
    shape.parameter("2.5")->modify(7);
    EXPECT_EQ(shape.parameter("2.5")->evaluate(), 2.5);

    EnhancedPathCommand line('L', &shape);
    for (const char* p : {"10", "?f1", "$0"})
        line.addParameter(shape.parameter(p));
    // A null parameter is skipped, so the result of looking up an unknown name can be passed
    // straight on. The text below shows the references themselves, not their values.
    line.addParameter(nullptr);
    EXPECT_EQ(line.toString(), "L10 ?f1 $0");
}

TEST(EnhancedPathCommands, Geometry)
{
    struct Case {
        const char* name;
        QStringList commands;
        QString path;
        int subpaths;
    };
    // Rows with an empty path check only the subpath count and that the points are finite, since
    // curves give no short text to compare.
    const std::vector<Case> cases = {
        {"lines, fifth parameter ignored", {"M 0 0", "L 10 20 30 40 50"}, "M0 0L10 20L30 40", 1},
        {"cubic with too few points", {"M 0 0", "C 1 2 3 4"}, "M0 0", 1},
        {"quadratic", {"M 0 0", "Q 10 0 10 10"}, "", 1},
        {"arc after a closed subpath starts a new one", {"M 0 0 10 0 10 10", "Z", "A 0 0 100 50 100 25 0 25"}, "", 2},
        {"arc on an open subpath joins with a line", {"M 0 0", "A 0 0 100 50 100 25 0 25"}, "", 1},
        {"quarter ellipses on an empty path start at the origin", {"X 10 10"}, "", 1},
        {"letters without geometry", {"M 5 5", "N", "F", "S", "m 1 1"}, "M5 5", 1},
    };
    for (const Case& c : cases) {
        EnhancedPathShape shape(QRect(0, 0, 100, 100));
        // Keeps the warnings of the faulty rows out of the test output; they are not checked here.
        MessageLog log;
        for (const QString& command : c.commands)
            shape.addCommand(command);
        if (!c.path.isEmpty()) {
            EXPECT_EQ(shape.toString(), c.path) << c.name;
        }
        EXPECT_EQ(shape.subpathCount(), c.subpaths) << c.name;
        EXPECT_TRUE(allFinite(shape)) << c.name;
    }

    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    {
        MessageLog log;
        EnhancedPathCommand cubic('C', &shape);
        for (const char* p : {"1", "2", "3", "4"})
            cubic.addParameter(shape.parameter(p));
        // A wrong number of points is reported by a warning, not by the result: execute still
        // returns true and the path stays empty. The four numbers make 2 points, while a cubic
        // takes them in threes.
        EXPECT_TRUE(cubic.execute());
        ASSERT_EQ(log.warnings.size(), 1);
        EXPECT_TRUE(log.warnings[0].contains("Invalid point count for command"));
        EXPECT_TRUE(log.warnings[0].contains("count: 2"));
        EXPECT_TRUE(log.warnings[0].contains("mod: 3"));
        EXPECT_EQ(shape.subpathCount(), 0);
    }
    EnhancedPathCommand move('M', &shape);
    // Without parameters execute returns false, unlike the wrong point count above.
    EXPECT_FALSE(move.execute());

    // The full ellipse of B: both directions at (100, 25), a sweep of a full turn.
    EnhancedPathCommand full('B', &shape);
    for (const char* p : {"0", "0", "100", "50", "100", "25", "100", "25"})
        full.addParameter(shape.parameter(p));
    EXPECT_TRUE(full.execute());
    ASSERT_EQ(shape.subpathCount(), 1);
    EXPECT_EQ(shape.pointByIndex({0, 0})->point(), QPointF(100, 25));
    // The start point alone would also fit an empty sweep. That the outline fills the whole given
    // box, 100 by 50, shows that the ellipse was really drawn.
    const QRectF box = shape.outline().boundingRect();
    EXPECT_NEAR(box.left(), 0, 1e-9);
    EXPECT_NEAR(box.top(), 0, 1e-9);
    EXPECT_NEAR(box.right(), 100, 1e-9);
    EXPECT_NEAR(box.bottom(), 50, 1e-9);

    // A direction along the x axis is reported as a full turn, not as 0.
    EXPECT_NEAR(full.angleFromPoint(QPointF(1, 0)), 2 * M_PI, 1e-12);
    // Start and stop angles that nearly coincide mean a full turn, not a tiny arc. The tolerance
    // hides small rounding differences when both directions point to the same place, as in the B
    // command above.
    EXPECT_NEAR(full.radSweepAngle(1.0, 1.05, false), 2 * M_PI, 1e-12);
    EXPECT_NEAR(full.degSweepAngle(0, 0.05, false), 360, 1e-12);
    // With the last argument true the sweep is negative, otherwise positive, and a turn is added
    // or taken off to get there: 30 - 10 = 20 becomes 20 - 360 = -340, and 10 - 30 = -20 becomes
    // 340.
    EXPECT_NEAR(full.degSweepAngle(30, 10, true), -20, 1e-12);
    EXPECT_NEAR(full.degSweepAngle(10, 30, true), -340, 1e-12);
    EXPECT_NEAR(full.degSweepAngle(30, 10, false), 340, 1e-12);

    // Quarter ellipses: X starts horizontally, Y vertically; both end on the point.
    for (const char letter : {'X', 'Y'}) {
        EnhancedPathShape s(QRect(0, 0, 100, 100));
        s.addCommand("M 0 0");
        s.addCommand(QString("%1 10 10 20 20").arg(letter));
        // One node from M and one for each quarter, so a quarter ellipse is a single curve.
        ASSERT_EQ(s.pointCount(), 3) << letter;
        const PathPoint* first = s.pointByIndex({0, 1});
        EXPECT_NEAR(first->point().x(), 10, 1e-9) << letter;
        EXPECT_NEAR(first->point().y(), 10, 1e-9) << letter;
        // The second control point of the start node sets the direction in which the curve leaves
        // (0, 0). A y of 0 there means a horizontal start, an x of 0 a vertical one.
        const QPointF tangent = s.pointByIndex({0, 0})->controlPoint2();
        if (letter == 'X') {
            EXPECT_NEAR(tangent.y(), 0, 1e-9);
        } else {
            EXPECT_NEAR(tangent.x(), 0, 1e-9);
        }
        EXPECT_NEAR(s.pointByIndex({0, 2})->point().x(), 20, 1e-9) << letter;
        EXPECT_NEAR(s.pointByIndex({0, 2})->point().y(), 20, 1e-9) << letter;
    }

    // A formula dividing by zero puts no infinite node into the path.
    EnhancedPathShape infinite(QRect(0, 0, 100, 100));
    infinite.addFormula("inf", "1/0");
    MessageLog quiet;
    infinite.addCommand("M 0 0 L ?inf 10 20 20");
    // The nodes in the result, not the value of the formula, must be finite, so the control points
    // count as well.
    EXPECT_TRUE(allFinite(infinite));
}

// --- shape -------------------------------------------------------------------------------------

TEST(EnhancedPathShape, PathTextHandlesAndSizing)
{
    EnhancedPathShape path(QRect(0, 0, 100, 100));
    path.parsePathData("M 0 0 L 100 0 L 100 100 Z");
    EXPECT_EQ(path.toString(), "M0 0L100 0L100 100Z");

    EnhancedPathShape glued(QRect(0, 0, 100, 100));
    glued.parsePathData("M0 0L10 10"); // one command: "0L10" names nothing
    // The unknown middle parameter is left out, and the remaining 0 and 10 form a single point.
    EXPECT_EQ(glued.toString(), "M0 10");

    // A cartesian handle bound by an x range.
    EnhancedPathShape ranged(QRect(0, 0, 100, 100));
    ranged.addModifiers("50");
    ranged.addHandle({{"draw:handle-position", "$0 10"},
                      {"draw:handle-range-x-minimum", "0"},
                      {"draw:handle-range-x-maximum", "100"}});
    ranged.parsePathData("M 0 0 L $0 10 L 0 100 Z");
    ASSERT_EQ(ranged.handleCount(), 1);
    EXPECT_EQ(ranged.handlePosition(0), QPointF(50, 10));
    // The x of 150 is held to the range maximum of 100 and written into $0. The y of 40 is lost
    // because the handle's y is the constant 10, which cannot be modified. The path follows the
    // modifier without being built by hand.
    ranged.moveHandle(0, QPointF(150, 40));
    EXPECT_EQ(ranged.evaluateReference("$0"), 100);
    EXPECT_EQ(ranged.toString(), "M0 0L100 10L0 100Z");
    EXPECT_EQ(ranged.handlePosition(0), QPointF(100, 10));

    // A polar handle about (10, 10).
    EnhancedPathShape polar(QRect(0, 0, 100, 100));
    polar.addModifiers("0 5");
    polar.addHandle({{"draw:handle-position", "$0 $1"}, {"draw:handle-polar", "10 10"}});
    polar.addCommand("M 0 0 L 100 100");
    // For a polar handle the first parameter takes the angle in degrees and the second the radius.
    // The point (10, 20) is (0, 10) away from the centre, which gives 90 and 10.
    polar.moveHandle(0, QPointF(10, 20));
    EXPECT_NEAR(polar.evaluateReference("$0"), 90, 1e-9);
    EXPECT_NEAR(polar.evaluateReference("$1"), 10, 1e-9);

    // A handle whose position names nothing is made without one and sits at (0, 0).
    EnhancedPathShape nameless(QRect(0, 0, 100, 100));
    nameless.addHandle({{"draw:handle-position", "nothing at"}});
    ASSERT_EQ(nameless.handleCount(), 1);
    EXPECT_EQ(nameless.handlePosition(0), QPointF(0, 0));
    // A position made of a single value is no pair, so no handle is added and the count stays at
    // 1.
    nameless.addHandle({{"draw:handle-position", "$0"}});
    EXPECT_EQ(nameless.handleCount(), 1);

    // Stretch points: beyond x 50 the points move instead of scaling.
    struct Sizing {
        const char* name;
        qreal stretchX, stretchY;
        QString path;
    };
    // The width grows from 100 to 200. With the stretch point at 50, x 25 lies before it and
    // stays, while x 100 lies beyond it and moves by the added 100. With -1 there is no stretch
    // point in x, and 25 doubles to 50.
    for (const Sizing& c : std::vector<Sizing>{{"stretched", 50, 50, "M0 0L200 0L25 100Z"},
                                               {"scaled", -1, 50, "M0 0L200 0L50 100Z"}}) {
        EnhancedPathShape s(QRect(0, 0, 100, 100));
        s.setPathStretchPointX(c.stretchX);
        s.setPathStretchPointY(c.stretchY);
        s.parsePathData("M 0 0 L 100 0 L 25 100 Z");
        s.setSize(QSizeF(200, 100));
        EXPECT_EQ(s.toString(), c.path) << c.name;
    }

    EnhancedPathShape mirrored(QRect(0, 0, 100, 100));
    mirrored.parsePathData("M 0 0 L 100 0 L 25 100 Z");
    mirrored.setMirrorHorizontally(true);
    // Mirroring turns x into 100 - x within the view box, so 25 becomes 75.
    EXPECT_EQ(mirrored.toString(), "M100 0L0 0L75 100Z");
    // Setting the same value again must not mirror a second time: the call sets a state and does
    // not toggle it.
    mirrored.setMirrorHorizontally(true);
    EXPECT_EQ(mirrored.toString(), "M100 0L0 0L75 100Z");

    // A view box without area, with stretch points, sizes without dividing by zero.
    EnhancedPathShape empty(QRect(0, 0, 0, 0));
    empty.setPathStretchPointX(0);
    empty.setPathStretchPointY(0);
    empty.parsePathData("M 0 0 L 10 0");
    empty.setSize(QSizeF(50, 0));
    EXPECT_TRUE(allFinite(empty));

    // Not parametric: the last built path stays.
    mirrored.setParametricShape(false);
    mirrored.setMirrorHorizontally(false);
    // Mirroring was switched off, but a shape that is not parametric is not built again, so the
    // mirrored points remain.
    EXPECT_EQ(mirrored.toString(), "M100 0L0 0L75 100Z");
}

// The cache keeps a formula's result from going stale only between buildings: a building starts
// with fresh results and leaves the cache off.
TEST(EnhancedPathShape, ResultCacheLastsOnlyForOneBuilding)
{
    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    shape.addModifiers("1");
    shape.addFormula("f", "$0 * 2");
    shape.enableResultCache(true);
    EXPECT_EQ(shape.evaluateReference("?f"), 2);
    shape.modifyReference("$0", 5);
    // Still 1 * 2 although $0 is now 5, because the cached result answers.
    EXPECT_EQ(shape.evaluateReference("?f"), 2);
    shape.addCommand("M 0 0 L ?f ?f");
    // Adding a command builds the path, and the building computes 5 * 2 = 10 instead of using the
    // cached 2.
    EXPECT_EQ(shape.toString(), "M0 0L10 10");
    shape.modifyReference("$0", 7);
    // The cache was not switched off by hand, yet the new modifier counts at once and gives 7 * 2
    // = 14.
    EXPECT_EQ(shape.evaluateReference("?f"), 14);

    shape.reset();
    EXPECT_EQ(shape.pointCount(), 0);
    // reset removes the formulas along with the points, so the name is unknown and reads as 0. The
    // view box is kept.
    EXPECT_EQ(shape.evaluateReference("?f"), 0);
    EXPECT_EQ(shape.viewBox(), QRect(0, 0, 100, 100));
}
