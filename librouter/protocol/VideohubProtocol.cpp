/*
 * Cuts a byte stream arriving in arbitrary chunks into complete blocks. feed gathers each line in
 * m_partial, takeLine adds it to m_block, and a blank line moves the block to m_done, which feed
 * hands out. That state lives between calls, so reset must come before the bytes of a new
 * connection.
 */
#include "librouter/protocol/VideohubProtocol.h"

QList<VideohubBlock> VideohubProtocol::feed(const QByteArray& bytes)
{
    int at = 0;
    while (at < bytes.size()) {
        const int end = bytes.indexOf('\n', at);
        const int stop = end < 0 ? bytes.size() : end;
        if (!m_skipping) {
            m_partial.append(bytes.constData() + at, stop - at);
            if (m_partial.size() > kMaxLineBytes) {
                m_partial.clear();
                m_skipping = true;
            }
        }
        // No newline yet: the piece stays in m_partial for the next feed to continue.
        if (end < 0)
            break;
        if (m_skipping)
            m_skipping = false; // the over-long line ends here and is dropped
        else
            takeLine(m_partial);
        m_partial.clear();
        at = end + 1;
    }
    QList<VideohubBlock> done;
    done.swap(m_done);
    return done;
}

void VideohubProtocol::reset()
{
    m_partial.clear();
    m_skipping = false;
    m_block = VideohubBlock();
    m_inBlock = false;
    m_done.clear();
}

void VideohubProtocol::takeLine(const QByteArray& raw)
{
    QByteArray line = raw;
    if (line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    if (text.trimmed().isEmpty()) {
        // Only an open block is delivered, so repeated blank lines yield no empty ones.
        if (m_inBlock)
            m_done.append(m_block);
        m_block = VideohubBlock();
        m_inBlock = false;
        return;
    }
    if (!m_inBlock) {
        m_block.header = text.trimmed();
        m_inBlock = true;
        return;
    }
    // Lines past the cap are dropped, but the block still completes.
    if (m_block.lines.size() < kMaxBlockLines)
        m_block.lines.append(text);
}

bool VideohubProtocol::indexedLine(const QString& line, int limit, int* index, QString* text)
{
    const int space = line.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int value = (space < 0 ? line : line.left(space)).toInt(&ok);
    // toInt fails on overflow as well as on text, so 99999999999 is refused.
    if (!ok || value < 0 || value >= limit)
        return false;
    *index = value;
    *text = space < 0 ? QString() : line.mid(space + 1);
    return true;
}

bool VideohubProtocol::keyValue(const QString& line, QString* key, QString* value)
{
    const int colon = line.indexOf(QLatin1String(": "));
    // A line that starts with the separator has no key and is refused too.
    if (colon <= 0)
        return false;
    *key = line.left(colon).trimmed();
    *value = line.mid(colon + 2).trimmed();
    return true;
}

QByteArray VideohubProtocol::routeRequest(int output, int input)
{
    return "VIDEO OUTPUT ROUTING:\n" + QByteArray::number(output) + ' ' + QByteArray::number(input) + "\n\n";
}
