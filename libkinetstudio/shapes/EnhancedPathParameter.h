#pragma once
// The parameters of enhanced path commands and handles: a constant, a named value of the
// owning shape (its view box edges and sizes, pi, whether it has a stroke) or a reference to a
// formula ("?name") or a modifier ("$n"). Only modifier references can be written.

#include <QString>

namespace KStudio {

class EnhancedPathShape;

class EnhancedPathParameter {
public:
    explicit EnhancedPathParameter(EnhancedPathShape* parent);
    virtual ~EnhancedPathParameter();

    virtual double evaluate() = 0;
    // Writes a value back; most parameters cannot be written and ignore it.
    virtual void modify(double value);
    virtual QString toString() const = 0;

    EnhancedPathShape* parent() const;

private:
    EnhancedPathShape* m_parent;
};

class EnhancedPathConstantParameter : public EnhancedPathParameter {
public:
    EnhancedPathConstantParameter(double value, EnhancedPathShape* parent);
    double evaluate() override;
    QString toString() const override;

private:
    double m_value;
};

class EnhancedPathNamedParameter : public EnhancedPathParameter {
public:
    enum Identifier {
        IdentifierUnknown = 0,
        IdentifierPi = 1,
        IdentifierLeft = 2,
        IdentifierTop = 3,
        IdentifierRight = 4,
        IdentifierBottom = 5,
        IdentifierXstretch = 6,
        IdentifierYstretch = 7,
        IdentifierHasStroke = 8,
        IdentifierHasFill = 9,
        IdentifierWidth = 10,
        IdentifierHeight = 11,
        IdentifierLogwidth = 12,
        IdentifierLogheight = 13,
    };

    // identifier must be one of the values above.
    EnhancedPathNamedParameter(Identifier identifier, EnhancedPathShape* parent);
    EnhancedPathNamedParameter(const QString& text, EnhancedPathShape* parent);
    double evaluate() override;
    QString toString() const override;

    // IdentifierUnknown for an empty text or one that names nothing (case-sensitive).
    static Identifier identifierFromString(const QString& text);

private:
    Identifier m_identifier;
};

class EnhancedPathReferenceParameter : public EnhancedPathParameter {
public:
    EnhancedPathReferenceParameter(const QString& reference, EnhancedPathShape* parent);
    double evaluate() override;
    void modify(double value) override;
    QString toString() const override;

private:
    QString m_reference;
};

} // namespace KStudio
