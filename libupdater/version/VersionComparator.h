#pragma once
// Version texts compared part by part: a text is split into typed parts (runs of digits, runs
// of other characters, single separators) and the parts are compared in order, numbers as
// numbers and text as text. The updater uses it to tell whether the feed offers a newer
// version; the program uses it at start-up to tell whether its stored settings are older.

#include <QChar>
#include <QList>
#include <QString>

namespace EnumType {

enum CharacterType {
    Separator = 0, // punctuation and white space
    Number = 1,    // decimal digits
    String = 2,    // everything else: letters, and symbols such as + $ ~ ^
};

} // namespace EnumType

struct VersionPart {
    int type = EnumType::Separator; // CharacterType of every character of the part
    QString text;         // the characters as they stand in the version text
    qint64 number = 0;    // a Number part's decimal value (0 when it does not fit in 64 bits)
};

int characterType(QChar c);
// The typed parts of text in order: maximal runs of digits, maximal runs of String
// characters, and each separator character on its own.
QList<VersionPart> splitVersionString(const QString& text);

class VersionComparator {
public:
    // Positive when a is the newer version, negative when b is, 0 when they count as equal;
    // only the sign means anything (two text parts give their text comparison unchanged).
    static int comparator(const QString& a, const QString& b);
    // The number of the first part, cut to int; 0 when there is no part or the first part is
    // not a number.
    static int majorNumber(const QString& version);
};
