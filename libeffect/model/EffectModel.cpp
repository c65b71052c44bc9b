/*
 * Keeps an effect's settings as a plain value that can travel through a QVariant or a QDataStream
 * and later be fitted to the effect's definition. A parameter is identified by its position in the
 * value list, not by its name, so the order of the values must stay the same between writer,
 * reader and definition. A model read from a stream gets its names and values there;
 * reconciledWith then carries those values over onto a definition, which supplies ranges, list
 * items and display texts.
 */
#include "libeffect/model/EffectModel.h"

void EffectModel::registerMetaType()
{
    // The static local makes the lambda run once per process, on the first call; later calls cost
    // only a check, so the constructors can call this freely.
    static const int id = [] {
        EffectValue::registerMetaType();
        const int typeId = qRegisterMetaType<EffectModel>("EffectModel");
        qRegisterMetaTypeStreamOperators<EffectModel>("EffectModel");
        return typeId;
    }();
    Q_UNUSED(id);
}

EffectModel::EffectModel()
{
    registerMetaType();
}

// Display texts are worked out here once from the raw names; a default-constructed model leaves
// them empty, and reading from a stream does not fill them.
EffectModel::EffectModel(const QString& categoryName, const QString& effectName)
    : m_categoryName(categoryName), m_effectName(effectName),
      m_displayCategoryName(effectDisplayText(categoryName)), m_displayEffectName(effectDisplayText(effectName))
{
    registerMetaType();
}

EffectModel::EffectModel(const EffectModel& other) = default;
EffectModel& EffectModel::operator=(const EffectModel& other) = default;
EffectModel::~EffectModel() = default;

const QList<EffectValue>& EffectModel::values() const
{
    return m_values;
}

void EffectModel::setValues(const QList<EffectValue>& values)
{
    if (&values == &m_values)
        return;
    m_values = values;
}

QString EffectModel::categoryName() const
{
    return m_categoryName;
}

QString EffectModel::effectName() const
{
    return m_effectName;
}

QString EffectModel::displayCategoryName()
{
    return m_displayCategoryName;
}

QString EffectModel::displayEffectName()
{
    return m_displayEffectName;
}

void EffectModel::setDisplayCategoryName(const QString& name)
{
    m_displayCategoryName = name;
}

void EffectModel::setDisplayEffectName(const QString& name)
{
    m_displayEffectName = name;
}

QVariant EffectModel::effectModel()
{
    // The explicit copy cuts a derived object down to its EffectModel part, so the variant has the
    // registered type.
    return QVariant::fromValue(EffectModel(*this));
}

bool EffectModel::isEnabled()
{
    return m_enabled;
}

void EffectModel::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool EffectModel::matchesDefinition(const EffectModel& definition) const
{
    const QList<EffectValue>& mine = m_values;
    const QList<EffectValue>& theirs = definition.m_values;
    if (mine.size() != theirs.size())
        return false;
    for (int i = 0; i < mine.size(); ++i)
        if (mine[i].type != theirs[i].type)
            return false;
    return true;
}

EffectModel EffectModel::reconciledWith(const EffectModel& definition) const
{
    EffectModel result(definition);
    result.m_enabled = m_enabled;
    QList<EffectValue> values = definition.m_values;
    for (int i = 0; i < values.size() && i < m_values.size(); ++i) {
        const EffectValue& stored = m_values[i];
        EffectValue& target = values[i];
        if (stored.type != target.type)
            continue;
        switch (target.type) {
        case EffectValue::Number:
            // NaN has no place in a range, so the default stays. With a range of 0 to 100, a
            // stored 150 becomes 100.
            if (!qIsNaN(stored.value))
                target.value = qBound(target.minimum, stored.value, target.maximum);
            break;
        case EffectValue::Switch:
            target.checked = stored.checked;
            break;
        case EffectValue::List:
            if (target.items.contains(stored.text)) {
                target.text = stored.text;
                // The display text is derived again because a stored value read from a stream
                // carries none.
                target.displayText = effectDisplayText(stored.text);
            }
            break;
        case EffectValue::Colour:
            if (stored.color.isValid())
                target.color = stored.color;
            break;
        default:
            break;
        }
    }
    result.m_values = values;
    return result;
}

QDataStream& operator<<(QDataStream& stream, const EffectModel& model)
{
    // The reader takes the fields in exactly this order, and the fixed 32-bit count tells it how
    // many records follow.
    stream << model.m_categoryName << model.m_effectName << qint32(model.m_values.size());
    for (const EffectValue& value : model.m_values)
        stream << value;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EffectModel& model)
{
    qint32 count = 0;
    stream >> model.m_categoryName >> model.m_effectName >> count;
    model.m_values.clear();
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        EffectValue value;
        stream >> value;
        // A record cut off by the end of the stream is not kept.
        if (stream.status() != QDataStream::Ok)
            break;
        model.m_values.append(value);
        // A count of 5 followed by 3 whole records gives 3 values, and the stream's status is
        // still Ok.
        if (stream.atEnd())
            break;
    }
    return stream;
}
