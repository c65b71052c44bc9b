#pragma once
// An exception record naming the place it was raised: message, source file, line, function.

#include <QByteArray>
#include <QString>
#include <exception>
#include <ostream>

class UserException : public std::exception {
public:
    UserException(const QString& message, const QString& sourceFile, int line,
                  const QString& function);
    ~UserException() override;

    // The message in the local 8-bit encoding.
    const char* what() const noexcept override;
    virtual const QString& message() const;

    const QString& file() const { return sourceFile; }
    int line() const { return sourceLine; }
    const QString& function() const { return functionName; }

private:
    QByteArray localMessage;
    QString messageText;
    QString sourceFile;
    int sourceLine;
    QString functionName;
};

// Four lines: "message: …", "source file: …", "source line: …", "function: …".
std::ostream& operator<<(std::ostream& stream, const UserException& exception);
