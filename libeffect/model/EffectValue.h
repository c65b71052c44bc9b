#pragma once
// One parameter of an effect: a number with a range, a switch, a choice from a list, a colour
// or a push button, with its name, comment, display texts and current setting. Registered with
// Qt's meta-type system as "EffectValue" and streamed with QDataStream in the system's stored
// format (see operator<<).

#include <QColor>
#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>

class EffectValue {
public:
    enum Kind { Number = 1, Switch = 2, List = 3, Colour = 4, Button = 5 };

    // A number named "test" with comment "comment", range 0 to 100, value 50.
    EffectValue();
    EffectValue(const QString& name, const QString& comment, double minimum, double maximum, double value);
    EffectValue(const QString& name, const QString& comment, bool checked);
    EffectValue(const QString& name, const QString& comment, const QStringList& items, const QString& text);
    EffectValue(const QString& name, const QString& comment, const QColor& color);
    // Keeps Qt::red and friends from choosing the switch constructor.
    EffectValue(const QString& name, const QString& comment, Qt::GlobalColor color);
    EffectValue(const QString& name, const QString& comment);

    // Registers "EffectValue" and its stream operators; repeated calls are harmless.
    static void registerMetaType();

    // Every field equal, display texts included.
    bool operator==(const EffectValue& other) const;
    bool operator!=(const EffectValue& other) const { return !(*this == other); }
    // The fields the stream carries equal (display texts left out).
    bool sameSetting(const EffectValue& other) const;

    qint32 type = Number;
    QString name;
    QString comment;
    QString displayName;
    QString displayComment;
    double minimum = 0.0;
    double maximum = 0.0;
    double value = 0.0;
    bool checked = false;
    QStringList items;
    QString text;
    QStringList displayItems;
    QString displayText;
    QColor color;

private:
    void setNames(const QString& name, const QString& comment);
};

// The translated display form of a text (the QObject context, local 8-bit encoding).
QString effectDisplayText(const QString& text);

QDataStream& operator<<(QDataStream& stream, const EffectValue& value);
// Reads the stored fields into value; its display texts stay as they were. A record cut short
// leaves the stream in a failed state.
QDataStream& operator>>(QDataStream& stream, EffectValue& value);

Q_DECLARE_METATYPE(EffectValue)
