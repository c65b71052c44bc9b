/*
 * Evaluates a text formula to a number. The first evaluate call scans the text into tokens,
 * compiles them by operator precedence into opcodes plus a table of constants, and keeps both;
 * later calls only run the opcodes on a value stack. A name that is no built-in function is looked
 * up through the parent shape, which can lead to further formulas, so a per-thread list of the
 * running ones cuts cycles and very deep chains. A failure is kept in m_error, after which
 * evaluate gives 0 without running.
 */
#include "libkinetstudio/shapes/EnhancedPathFormula.h"

#include "libkinetstudio/shapes/EnhancedPathShape.h"

#include <QDebug>
#include <QVector>

#include <cmath>

namespace KStudio {

namespace {

// Formulas being evaluated on this thread, outermost first: a formula met again while it is
// still running depends on its own value.
thread_local QVector<EnhancedPathFormula*> t_evaluating;
// Chains of distinct formulas deeper than this are cut as well, so a long chain cannot exhaust
// the stack.
constexpr int kMaxEvaluationDepth = 256;

bool isDigit(QChar ch)
{
    return ch.isDigit() && ch.category() == QChar::Number_DecimalDigit;
}

// The syntax stack of the compiler: reading or popping past its bottom gives the null token.
class TokenStack {
public:
    TokenStack() { m_tokens.reserve(10); }
    int count() const { return m_tokens.size(); }
    void push(const FormulaToken& token)
    {
        if (m_tokens.size() == m_tokens.capacity())
            m_tokens.reserve(m_tokens.capacity() + 10);
        m_tokens.append(token);
    }
    FormulaToken pop()
    {
        if (m_tokens.isEmpty())
            return FormulaToken();
        return m_tokens.takeLast();
    }
    // The token n places below the top.
    FormulaToken top(int n = 0) const
    {
        if (n < 0 || n >= m_tokens.size())
            return FormulaToken();
        return m_tokens.at(m_tokens.size() - 1 - n);
    }

private:
    QVector<FormulaToken> m_tokens;
};

bool isOperand(const FormulaToken& t)
{
    return t.type() != FormulaToken::TypeUnknown && !t.isOperator();
}

bool isOp(const FormulaToken& t, FormulaToken::Operator op)
{
    return t.isOperator() && t.asOperator() == op;
}

// How many arguments a function reads.
int argumentsRead(EnhancedPathFormula::Function function)
{
    switch (function) {
    case EnhancedPathFormula::FunctionAbs:
    case EnhancedPathFormula::FunctionSqrt:
    case EnhancedPathFormula::FunctionSin:
    case EnhancedPathFormula::FunctionCos:
    case EnhancedPathFormula::FunctionTan:
    case EnhancedPathFormula::FunctionAtan:
        return 1;
    case EnhancedPathFormula::FunctionAtan2:
    case EnhancedPathFormula::FunctionMin:
    case EnhancedPathFormula::FunctionMax:
        return 2;
    case EnhancedPathFormula::FunctionIf:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// --- tokens -----------------------------------------------------------------------------------

FormulaToken::FormulaToken(Type type, const QString& text, int pos) : m_type(type), m_text(text), m_pos(pos) {}

double FormulaToken::asNumber() const
{
    return isNumber() ? m_text.toDouble() : 0.0;
}

FormulaToken::Operator FormulaToken::asOperator() const
{
    return isOperator() ? matchOperator(m_text) : OperatorInvalid;
}

// Digits are not accepted here; scan allows them after the first character, so atan2 and $0 are
// single names. A leading $ or ? stays part of the name that is looked up.
bool isIdentifier(QChar ch)
{
    const ushort u = ch.unicode();
    if (u == '$' || u == '?')
        return true;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return true;
    return u > 127 && ch.isLetter();
}

FormulaToken::Operator matchOperator(const QString& text)
{
    if (text.size() != 1)
        return FormulaToken::OperatorInvalid;
    switch (text.at(0).unicode()) {
    case '+':
        return FormulaToken::OperatorAdd;
    case '-':
        return FormulaToken::OperatorSub;
    case '*':
        return FormulaToken::OperatorMul;
    case '/':
        return FormulaToken::OperatorDiv;
    case '(':
        return FormulaToken::OperatorLeftPar;
    case ')':
        return FormulaToken::OperatorRightPar;
    case ',':
        return FormulaToken::OperatorComma;
    default:
        return FormulaToken::OperatorInvalid;
    }
}

// compile reduces an operator on its stack when its precedence is at least that of the incoming
// one, so equal levels group from the left: 8-3-2 is (8-3)-2 = 3. Division ranks above
// multiplication, so 2*6/4 is computed as 2*(6/4) = 3. A closing bracket or comma, at 0, forces
// out pending arithmetic but not an open bracket, which is at -1.
int opPrecedence(FormulaToken::Operator op)
{
    switch (op) {
    case FormulaToken::OperatorAdd:
    case FormulaToken::OperatorSub:
        return 3;
    case FormulaToken::OperatorMul:
        return 5;
    case FormulaToken::OperatorDiv:
        return 6;
    case FormulaToken::OperatorRightPar:
    case FormulaToken::OperatorComma:
        return 0;
    case FormulaToken::OperatorLeftPar:
    default:
        return -1;
    }
}

EnhancedPathFormula::Function matchFunction(const QString& text)
{
    // The order must follow the enum from FunctionAbs on, as the index plus one becomes the
    // function: sqrt at index 1 is Function(2). The comparison is case-sensitive, so Sin is not a
    // function.
    static const char* const names[] = {"abs", "sqrt", "sin", "cos", "tan", "atan", "atan2", "min", "max", "if"};
    for (int i = 0; i < 10; ++i)
        if (text == QLatin1String(names[i]))
            return EnhancedPathFormula::Function(i + 1);
    return EnhancedPathFormula::FunctionUnknown;
}

QString matchFunction(EnhancedPathFormula::Function function)
{
    static const char* const names[] = {"fabs", "sqrt", "sin", "cos", "tan", "atan", "atan2", "min", "max", "if"};
    if (function < EnhancedPathFormula::FunctionAbs || function > EnhancedPathFormula::FunctionIf)
        return QStringLiteral("unknown");
    return QString::fromLatin1(names[function - 1]);
}

// --- formula ----------------------------------------------------------------------------------

EnhancedPathFormula::EnhancedPathFormula(const QString& text, EnhancedPathShape* parent)
    : m_text(text), m_parent(parent)
{
}

EnhancedPathFormula::~EnhancedPathFormula() = default;

QString EnhancedPathFormula::toString() const
{
    return m_text;
}

// A state machine over the characters. A number or name that meets a character it cannot use is
// emitted, and the state returns to Start without advancing, so that character is read again
// there: in 12+3 the + ends the number and then becomes an operator token.
QList<FormulaToken> EnhancedPathFormula::scan(const QString& text) const
{
    enum State { Start, Finish, Bad, InNumber, InDecimal, InExpIndicator, InExponent, InIdentifier };
    QList<FormulaToken> tokens;
    // The added null character ends the last token. Without it the 3 of 1+3 would never be
    // emitted, as numbers and names are only emitted on the character after them.
    const QString ex = text + QChar(0);
    State state = Start;
    int i = 0;
    int start = 0;
    QString token;
    while (state != Finish && state != Bad && i < ex.length()) {
        const QChar ch = ex.at(i);
        switch (state) {
        case Start:
            if (ch.isSpace()) {
                ++i;
            } else if (isDigit(ch)) {
                start = i;
                state = InNumber;
            } else if (isIdentifier(ch)) {
                start = i;
                state = InIdentifier;
            } else if (ch == QLatin1Char('.')) {
                start = i;
                token.append(ch);
                ++i;
                state = InDecimal;
            } else if (ch.unicode() == 0) {
                state = Finish;
            } else if (QStringLiteral("()*+,-/").contains(ch)) {
                tokens.append(FormulaToken(FormulaToken::TypeOperator, QString(ch), i));
                ++i;
            } else {
                state = Bad;
            }
            break;
        case InNumber:
            if (isDigit(ch)) {
                token.append(ch);
                ++i;
            } else if (ch == QLatin1Char('.')) {
                token.append(ch);
                ++i;
                state = InDecimal;
            } else if (ch == QLatin1Char('e') || ch == QLatin1Char('E')) {
                token.append(QLatin1Char('E'));
                ++i;
                state = InExpIndicator;
            } else {
                tokens.append(FormulaToken(FormulaToken::TypeNumber, token, start));
                token.clear();
                state = Start;
            }
            break;
        case InDecimal:
            if (isDigit(ch)) {
                token.append(ch);
                ++i;
            } else if (ch == QLatin1Char('e') || ch == QLatin1Char('E')) {
                token.append(QLatin1Char('E'));
                ++i;
                state = InExpIndicator;
            } else {
                tokens.append(FormulaToken(FormulaToken::TypeNumber, token, start));
                token.clear();
                state = Start;
            }
            break;
        case InExpIndicator:
            if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
                token.append(ch);
                ++i;
            } else if (isDigit(ch)) {
                // The exponent needs a digit, which is left for InExponent to append: 1e5 becomes
                // 1E5, while 2ex ends the scan as bad.
                state = InExponent;
            } else {
                state = Bad;
            }
            break;
        case InExponent:
            if (isDigit(ch)) {
                token.append(ch);
                ++i;
            } else {
                tokens.append(FormulaToken(FormulaToken::TypeNumber, token, start));
                token.clear();
                state = Start;
            }
            break;
        case InIdentifier:
            if (isIdentifier(ch) || isDigit(ch)) {
                token.append(ch);
                ++i;
            } else if (ch == QLatin1Char('(')) {
                // Only a bracket directly after the name makes it a function; the bracket is left
                // for Start to emit as an operator. In sin (1) the name becomes a reference
                // instead, and compile refuses the two operands left side by side.
                tokens.append(FormulaToken(FormulaToken::TypeFunction, token, start));
                token.clear();
                state = Start;
            } else {
                tokens.append(FormulaToken(FormulaToken::TypeReference, token, start));
                token.clear();
                state = Start;
            }
            break;
        default:
            break;
        }
    }
    return tokens;
}

// Operands emit their opcode at once and go on the stack; an incoming operator first reduces what
// it can. 2+3*4 emits Load for 2 and 3, holds the + back when * arrives because 3 < 5, emits Load
// for 4, and at the end Mul and Add, giving 14. m_constants and m_codes are appended to, so they
// must be empty at the start.
bool EnhancedPathFormula::compile(const QList<FormulaToken>& tokens)
{
    if (tokens.isEmpty())
        return false;

    QList<FormulaToken> input = tokens;
    // The reductions run only when an operator comes in, so this end marker is needed to trigger
    // the last ones. Its empty text makes it OperatorInvalid, with precedence -1.
    input.append(FormulaToken(FormulaToken::TypeOperator, QString(), -1));

    TokenStack stack;
    QVector<int> savedCounts;
    int argCount = 1;

    for (const FormulaToken& token : qAsConst(input)) {
        if (token.type() == FormulaToken::TypeUnknown)
            break;
        if (token.isNumber()) {
            stack.push(token);
            m_constants.append(token.asNumber());
            m_codes.append(Opcode(Opcode::Load, m_constants.size() - 1));
        } else if (token.isReference() || token.isFunction()) {
            stack.push(token);
            // Functions and references share one opcode, and run tells them apart by name. It is
            // emitted before the arguments, so at run time its value lies below theirs.
            m_constants.append(token.text());
            m_codes.append(Opcode(Opcode::Ref, m_constants.size() - 1));
        } else if (token.isOperator()) {
            const FormulaToken::Operator incoming = token.asOperator();
            // Entering a function call's argument list.
            if (stack.count() >= 3 && !stack.top(0).isOperator() && isOp(stack.top(1), FormulaToken::OperatorLeftPar) &&
                stack.top(2).isFunction()) {
                // Each open call needs its own count. In min(max(1,2),3) the comma after 1 saves
                // the count of min and starts that of max; reducing the max call restores 1, and
                // the bracket after 3 raises it to 2.
                savedCounts.append(argCount);
                argCount = 1;
            }
            // The rules are tried again after each reduction, as one can make the next possible.
            // Their order matters: the infix rule would also match an argument comma and drop it
            // uncounted, and the plain bracket rule would match the end of a call and leave out
            // its Function opcode.
            bool reduced = true;
            while (reduced) {
                reduced = false;
                const int n = stack.count();
                const FormulaToken t0 = stack.top(0), t1 = stack.top(1), t2 = stack.top(2), t3 = stack.top(3),
                                   t4 = stack.top(4);
                // Only a comma or closing bracket shows that the argument before it is complete;
                // in max(1,2+3) the + must not end it. The argument's opcodes are already emitted,
                // so its tokens can go, and the first argument stays on the stack for the whole
                // list.
                if (n >= 5 && (incoming == FormulaToken::OperatorRightPar || incoming == FormulaToken::OperatorComma) &&
                    isOperand(t0) && isOp(t1, FormulaToken::OperatorComma) && isOperand(t2) &&
                    isOp(t3, FormulaToken::OperatorLeftPar) && t4.isFunction()) {
                    // Argument separator.
                    stack.pop();
                    stack.pop();
                    ++argCount;
                    reduced = true;
                } else if (n >= 4 && isOp(t0, FormulaToken::OperatorRightPar) && isOperand(t1) &&
                           isOp(t2, FormulaToken::OperatorLeftPar) && t3.isFunction()) {
                    // Function call.
                    for (int k = 0; k < 4; ++k)
                        stack.pop();
                    // The operand kept on the stack only marks that a value exists; the value
                    // itself comes from the opcodes already emitted.
                    stack.push(t1);
                    m_codes.append(Opcode(Opcode::Function, argCount));
                    argCount = savedCounts.isEmpty() ? 0 : savedCounts.takeLast();
                    reduced = true;
                } else if (n >= 3 && isOp(t0, FormulaToken::OperatorRightPar) && isOperand(t1) &&
                           isOp(t2, FormulaToken::OperatorLeftPar)) {
                    // Parentheses.
                    for (int k = 0; k < 3; ++k)
                        stack.pop();
                    stack.push(t1);
                    reduced = true;
                } else if (n >= 3 && isOperand(t0) && t1.isOperator() && isOperand(t2) &&
                           incoming != FormulaToken::OperatorLeftPar &&
                           opPrecedence(t1.asOperator()) >= opPrecedence(incoming)) {
                    // Infix operator.
                    for (int k = 0; k < 3; ++k)
                        stack.pop();
                    // This rule waits while an opening bracket is incoming: in 2*sin(1) the stack
                    // then holds 2 * sin, and reducing would multiply by the function's number
                    // instead of its result.
                    stack.push(t0);
                    switch (t1.asOperator()) {
                    case FormulaToken::OperatorAdd:
                        m_codes.append(Opcode(Opcode::Add));
                        break;
                    case FormulaToken::OperatorSub:
                        m_codes.append(Opcode(Opcode::Sub));
                        break;
                    case FormulaToken::OperatorMul:
                        m_codes.append(Opcode(Opcode::Mul));
                        break;
                    case FormulaToken::OperatorDiv:
                        m_codes.append(Opcode(Opcode::Div));
                        break;
                    default:
                        break;
                    }
                    reduced = true;
                } else if (incoming != FormulaToken::OperatorLeftPar && n >= 3 && isOperand(t0) &&
                           (isOp(t1, FormulaToken::OperatorAdd) || isOp(t1, FormulaToken::OperatorSub)) &&
                           t2.isOperator()) {
                    // Sign after an operator.
                    stack.pop();
                    stack.pop();
                    // A sign is applied before the operator in front of it: 2*-3 emits Load, Load,
                    // Neg, Mul. A plus sign emits nothing.
                    stack.push(t0);
                    if (isOp(t1, FormulaToken::OperatorSub))
                        m_codes.append(Opcode(Opcode::Neg));
                    reduced = true;
                } else if (incoming != FormulaToken::OperatorLeftPar && n == 2 && isOperand(t0) &&
                           (isOp(t1, FormulaToken::OperatorAdd) || isOp(t1, FormulaToken::OperatorSub))) {
                    // Leading sign.
                    stack.pop();
                    stack.pop();
                    // With n == 2 nothing stands before the sign. In -6/2 the Neg is emitted when
                    // / arrives, so the division gets -6; in -sin(1) the rule waits until the call
                    // is reduced.
                    stack.push(t0);
                    if (isOp(t1, FormulaToken::OperatorSub))
                        m_codes.append(Opcode(Opcode::Neg));
                    reduced = true;
                }
            }
            stack.push(token);
        }
    }

    // A complete formula has shrunk to one operand and the end marker. The text 1 2 leaves three
    // tokens and a lone + leaves no operand, so both are refused.
    m_valid = stack.count() == 2 && stack.top(0).isOperator() &&
              stack.top(0).asOperator() == FormulaToken::OperatorInvalid && !stack.top(1).isOperator();
    if (!m_valid) {
        m_constants.clear();
        m_codes.clear();
        qWarning() << "compiling of " << m_text << " failed";
    }
    return m_valid;
}

double EnhancedPathFormula::evaluateFunction(Function function, const QList<double>& arguments) const
{
    // A call written with too few arguments reads none that are missing.
    if (arguments.size() < argumentsRead(function))
        return 0.0;
    switch (function) {
    case FunctionAbs:
        return std::fabs(arguments[0]);
    case FunctionSqrt:
        return std::sqrt(arguments[0]);
    case FunctionSin:
        return std::sin(arguments[0]);
    case FunctionCos:
        return std::cos(arguments[0]);
    case FunctionTan:
        return std::tan(arguments[0]);
    case FunctionAtan:
        return std::atan(arguments[0]);
    case FunctionAtan2:
        return std::atan2(arguments[0], arguments[1]);
    case FunctionMin:
        return arguments[0] < arguments[1] ? arguments[0] : arguments[1];
    case FunctionMax:
        return arguments[1] > arguments[0] ? arguments[1] : arguments[0];
    case FunctionIf:
        // Zero, a negative condition and NaN take the third argument. All three were evaluated
        // before the call, so a cycle through the branch not taken still makes the formula fail.
        return arguments[0] > 0 ? arguments[1] : arguments[2];
    default:
        return 0.0;
    }
}

double EnhancedPathFormula::fail(Error error)
{
    m_error = error;
    return 0.0;
}

double EnhancedPathFormula::evaluate()
{
    if (m_error != ErrorNone)
        return 0.0;
    // Compiling waits until a value is first wanted and succeeds once; since compile appends to
    // m_codes, a second pass would double them.
    if (!m_compiled) {
        if (!compile(scan(m_text))) {
            debugOpcodes();
            return fail(ErrorCompile);
        }
        m_compiled = true;
    }
    if (!m_valid)
        return fail(ErrorParse);

    // With C, A and B running and A asked for again, running is 1: A and B are marked, while C
    // goes on with 0 for A.
    const int running = t_evaluating.indexOf(this);
    if (running >= 0) {
        // Every formula from the earlier evaluation of this one up to here is on the cycle.
        for (int i = running; i < t_evaluating.size(); ++i)
            t_evaluating[i]->m_error = ErrorValue;
        return 0.0;
    }
    // The formula that would be the 257th level is not run. It and the 256 running ones are
    // marked, so the whole chain gives 0.
    if (t_evaluating.size() >= kMaxEvaluationDepth) {
        for (EnhancedPathFormula* f : qAsConst(t_evaluating))
            f->m_error = ErrorValue;
        return fail(ErrorValue);
    }
    t_evaluating.append(this);
    const double value = run();
    t_evaluating.removeLast();
    // The error is tested again because run, or a nested evaluation that met a cycle, may have set
    // it; a value computed from the 0 returned there is dropped.
    return m_error != ErrorNone ? 0.0 : value;
}

double EnhancedPathFormula::run()
{
    // Holds doubles and, below the arguments of each pending call, the function's number as an
    // int.
    QVector<QVariant> stack;
    stack.reserve(3);
    auto popDouble = [&stack]() { return stack.takeLast().toDouble(); };

    for (const Opcode& code : qAsConst(m_codes)) {
        switch (code.kind) {
        case Opcode::Load:
            stack.append(m_constants.value(code.index));
            break;
        case Opcode::Ref: {
            const QString name = m_constants.value(code.index).toString();
            const Function function = matchFunction(name);
            // A built-in name wins over anything the shape could resolve under it. Without a
            // parent a reference counts as 0.
            if (function != FunctionUnknown)
                stack.append(int(function));
            else
                stack.append(m_parent ? m_parent->evaluateReference(name) : 0.0);
            break;
        }
        case Opcode::Function: {
            if (code.index < 0 || stack.size() < code.index + 1) {
                qWarning() << "not enough arguments for function " << m_text;
                return fail(ErrorValue);
            }
            QList<double> arguments;
            // The last argument is popped first, so prepending restores the written order:
            // max(2,5) pops 5, then 2, and passes 2, 5.
            for (int k = 0; k < code.index; ++k)
                arguments.prepend(popDouble());
            const Function function = Function(stack.takeLast().toInt());
            if (arguments.size() < argumentsRead(function)) {
                qWarning() << "not enough arguments for function " << m_text;
                return fail(ErrorValue);
            }
            stack.append(evaluateFunction(function, arguments));
            break;
        }
        case Opcode::Add:
        case Opcode::Sub:
        case Opcode::Mul:
        case Opcode::Div: {
            if (stack.size() < 2)
                return fail(ErrorValue);
            // The right operand was pushed last, so it must be popped first; swapped, 8-3 would
            // give -5. Division by zero sets no error and gives an infinity or NaN.
            const double right = popDouble();
            const double left = popDouble();
            double result = 0;
            if (code.kind == Opcode::Add)
                result = left + right;
            else if (code.kind == Opcode::Sub)
                result = left - right;
            else if (code.kind == Opcode::Mul)
                result = left * right;
            else
                result = left / right;
            stack.append(result);
            break;
        }
        case Opcode::Neg: {
            if (stack.isEmpty())
                return fail(ErrorValue);
            bool ok = false;
            const double v = stack.takeLast().toDouble(&ok);
            stack.append(ok ? -v : v);
            break;
        }
        default:
            break;
        }
    }
    if (stack.size() != 1)
        return fail(ErrorValue);
    return stack.first().toDouble();
}

void EnhancedPathFormula::debugTokens(const QList<FormulaToken>& tokens)
{
    for (const FormulaToken& token : tokens)
        qDebug() << token.text();
}

void EnhancedPathFormula::debugOpcodes()
{
    for (const Opcode& code : qAsConst(m_codes)) {
        QString text;
        switch (code.kind) {
        case Opcode::Load:
            text = QStringLiteral("Load #%1").arg(code.index);
            // The number is an index into m_constants, as for Ref below, while Function shows its
            // argument count.
            break;
        case Opcode::Ref:
            text = QStringLiteral("Ref #%1").arg(code.index);
            break;
        case Opcode::Function:
            text = QStringLiteral("Function (%1)").arg(code.index);
            break;
        case Opcode::Add:
            text = QStringLiteral("Add");
            break;
        case Opcode::Sub:
            text = QStringLiteral("Sub");
            break;
        case Opcode::Neg:
            text = QStringLiteral("Neg");
            break;
        case Opcode::Mul:
            text = QStringLiteral("Mul");
            break;
        case Opcode::Div:
            text = QStringLiteral("Div");
            break;
        default:
            text = QStringLiteral("Unknown");
            break;
        }
        qDebug().noquote() << text;
    }
}

} // namespace KStudio
