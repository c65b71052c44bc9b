#pragma once
// One Open Sound Control message: an address pattern with typed arguments, which can pack
// itself into a bundle in its own fixed buffer. Copies get their own arguments and an empty
// packet stream over their own buffer, so a message travels between threads as a value.
//
// Threads: one thread at a time per object. Ownership: the message owns its arguments.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace osc {
class OutboundPacketStream;
}

struct QOSCArgument {
    enum Kind { Int = 0, Float = 1, String = 2, Blob = 3, Bool = 4, Nil = 5, Impulse = 6, Time = 7 };
    Kind kind = Nil;
    QVariant value;
};

class QOSCMessage {
public:
    static constexpr int PacketSize = 1024;

    QOSCMessage();
    explicit QOSCMessage(const QString& address);
    QOSCMessage(const QOSCMessage& other);
    QOSCMessage& operator=(const QOSCMessage& other);
    virtual ~QOSCMessage();

    void add(int value) { append(QOSCArgument::Int, value); }
    void add(float value) { append(QOSCArgument::Float, value); }
    void add(const QString& value) { append(QOSCArgument::String, value); }
    void add(bool value) { append(QOSCArgument::Bool, value); }
    void add(const QByteArray& value) { append(QOSCArgument::Blob, value); }
    void addInt(int value) { add(value); }
    void addFloat(float value) { add(value); }
    void addString(const QString& value) { add(value); }
    void addBool(bool value) { add(value); }
    void addT() { add(true); }
    void addF() { add(false); }
    // Kept empty: add(QByteArray) adds a blob, and OSC time arguments are not written.
    void addBlob(const QByteArray&) {}
    void addTime(int) {}
    void addImpulse() { append(QOSCArgument::Impulse, QVariant()); }
    void addNull() { append(QOSCArgument::Nil, QVariant()); }

    int getSize() const { return m_arguments.size(); }
    const QString& getAddress() const { return m_address; }
    const QList<QOSCArgument*>& getArguments() const { return m_arguments; }

    bool isIntArgument(int i) const { return isKind(i, QOSCArgument::Int); }
    bool isFloatArgument(int i) const { return isKind(i, QOSCArgument::Float); }
    bool isStringArgument(int i) const { return isKind(i, QOSCArgument::String); }
    bool isBlobArgument(int i) const { return isKind(i, QOSCArgument::Blob); }
    bool isBoolArgument(int i) const { return isKind(i, QOSCArgument::Bool); }
    bool isNullArgument(int i) const { return isKind(i, QOSCArgument::Nil); }
    bool isImpulseArgument(int i) const { return isKind(i, QOSCArgument::Impulse); }
    bool isTimeArgument(int i) const { return isKind(i, QOSCArgument::Time); }

    // The value of argument i; an index or kind the matching test rejects gives the type's
    // empty value.
    int getArgumentAsInt(int i) const { return valueAt(i, QOSCArgument::Int).toInt(); }
    float getArgumentAsFloat(int i) const { return valueAt(i, QOSCArgument::Float).toFloat(); }
    QString getArgumentAsString(int i) const { return valueAt(i, QOSCArgument::String).toString(); }
    QByteArray getArgumentAsBlob(int i) const { return valueAt(i, QOSCArgument::Blob).toByteArray(); }
    bool getArgumentAsBool(int i) const { return valueAt(i, QOSCArgument::Bool).toBool(); }
    int getArgumentAsTime(int i) const { return valueAt(i, QOSCArgument::Time).toInt(); }

    // Packs the message (integer, float, string and boolean arguments) as a bundle with the
    // immediate time tag into the message's own buffer. A message that does not fit leaves
    // the stream empty (Size() 0) and is logged.
    osc::OutboundPacketStream& getPacket();

private:
    void append(QOSCArgument::Kind kind, const QVariant& value);
    bool isKind(int i, QOSCArgument::Kind kind) const;
    QVariant valueAt(int i, QOSCArgument::Kind kind) const;
    void copyArguments(const QOSCMessage& other);
    void clearArguments();

    QString m_address;
    QList<QOSCArgument*> m_arguments;
    char m_packetBuffer[PacketSize];
    std::unique_ptr<osc::OutboundPacketStream> m_packetStream;
};

Q_DECLARE_METATYPE(QOSCMessage)
