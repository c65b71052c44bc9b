/*
 * Builds, compares and streams a single effect parameter whose kind decides which of its fields
 * carry the setting. The constructors fill the fields of their kind and pass the names to
 * setNames, which derives the display texts and registers the type. Display texts depend on the
 * translation in use, so the stream leaves them out and sameSetting ignores them, while operator==
 * includes them.
 */
#include "libeffect/model/EffectValue.h"

#include <QCoreApplication>

QString effectDisplayText(const QString& text)
{
    // The named byte array keeps the characters alive while translate reads them. If no
    // translation is found, Qt hands back the source text.
    const QByteArray local = text.toLocal8Bit();
    return QCoreApplication::translate("QObject", local.constData());
}

void EffectValue::registerMetaType()
{
    static const int id = [] {
        const int typeId = qRegisterMetaType<EffectValue>("EffectValue");
        qRegisterMetaTypeStreamOperators<EffectValue>("EffectValue");
        return typeId;
    }();
    Q_UNUSED(id);
}

void EffectValue::setNames(const QString& aName, const QString& aComment)
{
    name = aName;
    comment = aComment;
    displayName = effectDisplayText(aName);
    displayComment = effectDisplayText(aComment);
    registerMetaType();
}

EffectValue::EffectValue()
    : type(Number), name(QStringLiteral("test")), comment(QStringLiteral("comment")), minimum(0.0),
      maximum(100.0), value(50.0)
{
    // This constructor bypasses setNames, so it registers the type itself and leaves the display
    // texts empty.
    registerMetaType();
}

EffectValue::EffectValue(const QString& aName, const QString& aComment, double aMinimum, double aMaximum,
                         double aValue)
    : type(Number), minimum(aMinimum), maximum(aMaximum), value(aValue)
{
    setNames(aName, aComment);
}

EffectValue::EffectValue(const QString& aName, const QString& aComment, bool aChecked)
    : type(Switch), checked(aChecked)
{
    setNames(aName, aComment);
}

EffectValue::EffectValue(const QString& aName, const QString& aComment, const QStringList& aItems,
                         const QString& aText)
    : type(List), items(aItems), text(aText)
{
    setNames(aName, aComment);
    // displayItems runs parallel to items: the same index gives the raw entry and its shown form.
    for (const QString& item : aItems)
        displayItems.append(effectDisplayText(item));
    displayText = effectDisplayText(aText);
}

EffectValue::EffectValue(const QString& aName, const QString& aComment, const QColor& aColor)
    : type(Colour), color(aColor)
{
    setNames(aName, aComment);
}

EffectValue::EffectValue(const QString& aName, const QString& aComment, Qt::GlobalColor aColor)
    : EffectValue(aName, aComment, QColor(aColor))
{
}

EffectValue::EffectValue(const QString& aName, const QString& aComment)
    : type(Button)
{
    setNames(aName, aComment);
}

bool EffectValue::sameSetting(const EffectValue& o) const
{
    // Doubles are compared exactly, so a value holding NaN differs even from its own copy.
    return type == o.type && name == o.name && comment == o.comment && minimum == o.minimum &&
           maximum == o.maximum && value == o.value && checked == o.checked && items == o.items &&
           text == o.text && color == o.color;
}

bool EffectValue::operator==(const EffectValue& o) const
{
    return sameSetting(o) && displayName == o.displayName && displayComment == o.displayComment &&
           displayItems == o.displayItems && displayText == o.displayText;
}

QDataStream& operator<<(QDataStream& stream, const EffectValue& v)
{
    // The record has one layout for every kind, unused fields included, so the reader needs no
    // branch on type. Reader and writer must use the same QDataStream version for the colour and
    // strings to agree.
    stream << qint32(v.type) << v.name << v.comment << v.minimum << v.maximum << v.value << v.checked;
    stream << qint32(v.items.size());
    for (const QString& item : v.items)
        stream << item;
    stream << v.text << v.color;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EffectValue& v)
{
    qint32 type = 0;
    stream >> type >> v.name >> v.comment >> v.minimum >> v.maximum >> v.value >> v.checked;
    v.type = type;
    qint32 count = 0;
    stream >> count;
    v.items.clear();
    // The status test ends the loop at the first failed read, so an overlarge count does not keep
    // it running. A zero or negative count reads no items.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString item;
        stream >> item;
        if (stream.status() != QDataStream::Ok)
            break;
        v.items.append(item);
        // If the data ends among the items, the read of text below fails and sets the status by
        // which the model's reader drops this record.
        if (stream.atEnd())
            break;
    }
    stream >> v.text >> v.color;
    return stream;
}
