#pragma once
// One named formula of an enhanced path shape: an arithmetic expression over numbers, the
// shape's named values, modifiers ("$n"), other formulas ("?name") and ten built-in functions.
// The text is scanned into tokens and compiled once into a stack program (a constant pool and
// opcodes), which every evaluation runs with fresh name lookups through the owning shape. A
// failure is permanent and makes every evaluation give 0; a formula that depends on its own
// value, directly or through other formulas, fails with an evaluation error.

#include <QList>
#include <QString>
#include <QVariant>

namespace KStudio {

class EnhancedPathShape;

class FormulaToken {
public:
    enum Type {
        TypeUnknown = 0,
        TypeNumber = 1,
        TypeOperator = 2,
        TypeReference = 3,
        TypeFunction = 4,
    };

    enum Operator {
        OperatorInvalid = 0,
        OperatorAdd = 1,
        OperatorSub = 2,
        OperatorMul = 3,
        OperatorDiv = 4,
        OperatorLeftPar = 5,
        OperatorRightPar = 6,
        OperatorComma = 7,
    };

    FormulaToken(Type type = TypeUnknown, const QString& text = QString(), int pos = -1);

    Type type() const { return m_type; }
    QString text() const { return m_text; }
    int pos() const { return m_pos; }
    bool isNumber() const { return m_type == TypeNumber; }
    bool isOperator() const { return m_type == TypeOperator; }
    bool isReference() const { return m_type == TypeReference; }
    bool isFunction() const { return m_type == TypeFunction; }
    double asNumber() const;
    Operator asOperator() const;

private:
    Type m_type;
    QString m_text;
    int m_pos;
};

class EnhancedPathFormula {
public:
    enum Function {
        FunctionUnknown = 0,
        FunctionAbs = 1,
        FunctionSqrt = 2,
        FunctionSin = 3,
        FunctionCos = 4,
        FunctionTan = 5,
        FunctionAtan = 6,
        FunctionAtan2 = 7,
        FunctionMin = 8,
        FunctionMax = 9,
        FunctionIf = 10,
    };

    enum Error {
        ErrorNone = 0,
        ErrorValue = 1,
        ErrorParse = 2,
        ErrorCompile = 3,
    };

    // One instruction of the compiled program.
    struct Opcode {
        enum Kind {
            Nop = 0,
            Load = 1,
            Ref = 2,
            Function = 3,
            Add = 4,
            Sub = 5,
            Neg = 6,
            Mul = 7,
            Div = 8,
        };
        Opcode(Kind k = Nop, int i = 0) : kind(k), index(i) {}
        Kind kind;
        int index;
    };

    EnhancedPathFormula(const QString& text, EnhancedPathShape* parent);
    ~EnhancedPathFormula();

    // Compiles on first use; 0 whenever the formula has failed.
    double evaluate();
    QString toString() const;
    Error error() const { return m_error; }

    QList<FormulaToken> scan(const QString& text) const;
    // Appends to the constant pool and the program; returns whether the program is valid.
    bool compile(const QList<FormulaToken>& tokens);
    double evaluateFunction(Function function, const QList<double>& arguments) const;
    void debugTokens(const QList<FormulaToken>& tokens);
    void debugOpcodes();

private:
    EnhancedPathFormula(const EnhancedPathFormula&) = delete;
    EnhancedPathFormula& operator=(const EnhancedPathFormula&) = delete;

    double run();
    double fail(Error error);

    bool m_valid = false;
    bool m_compiled = false;
    Error m_error = ErrorNone;
    QString m_text;
    QList<QVariant> m_constants;
    QList<Opcode> m_codes;
    EnhancedPathShape* m_parent;
};

bool isIdentifier(QChar ch);
FormulaToken::Operator matchOperator(const QString& text);
int opPrecedence(FormulaToken::Operator op);
EnhancedPathFormula::Function matchFunction(const QString& text);
QString matchFunction(EnhancedPathFormula::Function function);

} // namespace KStudio
