#pragma once
// A tally output: receives each tally state, as text (one character per input slot: "1" on
// program, "2" on preview, "0" otherwise) or as two numbers.

#include <QString>

class ITallyProtocol {
public:
    virtual ~ITallyProtocol() = default;
    virtual void command(int a, int b) = 0;
    virtual void command(const QString& tally) = 0;
};
