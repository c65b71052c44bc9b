/*
 * Carries an error message and the place it was raised, and prints the whole record to a stream.
 */
#include "libcommon/log/UserException.h"

UserException::UserException(const QString& message, const QString& sourceFile, int line,
                             const QString& function)
    : localMessage(message.toLocal8Bit())
    , messageText(message)
    , sourceFile(sourceFile)
    , sourceLine(line)
    , functionName(function)
{
}

UserException::~UserException() = default;

const char* UserException::what() const noexcept
{
    return localMessage.constData();
}

const QString& UserException::message() const
{
    return messageText;
}

std::ostream& operator<<(std::ostream& stream, const UserException& exception)
{
    // message() is virtual, so an override changes this line but not what(). The temporary byte
    // array lasts until the statement ends.
    stream << QStringLiteral("message: %1").arg(exception.message()).toLocal8Bit().constData()
           << std::endl;
    stream << QStringLiteral("source file: %1").arg(exception.file()).toLocal8Bit().constData()
           << std::endl;
    stream << QStringLiteral("source line: %1").arg(exception.line()).toLocal8Bit().constData()
           << std::endl;
    stream << QStringLiteral("function: %1").arg(exception.function()).toLocal8Bit().constData()
           << std::endl;
    return stream;
}
