#pragma once
// An effect instance: category and effect name, their display texts, the ordered parameter
// values and an enabled flag. A value type, registered as "EffectModel" and streamed with
// QDataStream (category, name, value count, values; display texts and the flag are not stored).

#include "libeffect/model/EffectValue.h"

#include <QList>
#include <QVariant>

class EffectModel {
public:
    EffectModel();
    EffectModel(const QString& categoryName, const QString& effectName);
    EffectModel(const EffectModel& other);
    EffectModel& operator=(const EffectModel& other);
    virtual ~EffectModel();

    virtual const QList<EffectValue>& values() const;
    virtual void setValues(const QList<EffectValue>& values);
    virtual QString categoryName() const;
    virtual QString effectName() const;
    virtual QString displayCategoryName();
    virtual QString displayEffectName();
    virtual void setDisplayCategoryName(const QString& name);
    virtual void setDisplayEffectName(const QString& name);
    // A QVariant of meta type "EffectModel" holding a copy of this model's EffectModel part.
    virtual QVariant effectModel();
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);

    // Registers "EffectModel" (and "EffectValue") with their stream operators.
    static void registerMetaType();

    // True when this model's values have the count and kinds of definition's values, so an
    // effect built from definition can read them by position.
    bool matchesDefinition(const EffectModel& definition) const;
    // This model's settings fitted to definition (the registered effect's own model): values
    // of the right kind are kept in place (numbers limited to the defined range, unknown list
    // items replaced by the default), missing or mismatched values come from the defaults and
    // extra values are dropped. Names and display texts come from the definition; the enabled
    // flag from this model.
    EffectModel reconciledWith(const EffectModel& definition) const;

protected:
    QList<EffectValue>& mutableValues() { return m_values; }

private:
    friend QDataStream& operator<<(QDataStream&, const EffectModel&);
    friend QDataStream& operator>>(QDataStream&, EffectModel&);

    QString m_categoryName;
    QString m_effectName;
    QString m_displayCategoryName;
    QString m_displayEffectName;
    QList<EffectValue> m_values;
    bool m_enabled = false;
};

QDataStream& operator<<(QDataStream& stream, const EffectModel& model);
// Replaces the names and the values; display texts and the enabled flag stay. A stream that
// ends early gives a shorter value list.
QDataStream& operator>>(QDataStream& stream, EffectModel& model);

Q_DECLARE_METATYPE(EffectModel)
