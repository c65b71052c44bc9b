/*
 * Holds properties by id and relays their changes. A tracked property's changed signal is
 * connected to propertyChangeTracker(), which passes the change to the listeners and then to the
 * valueChanged callback, with RenderingGuard deciding who hears of it. Values leave through
 * getValueMap() and come back through applyMap(), which setValueMap() and initValueMap() share and
 * which drops entries that do not fit.
 */
#include "libkinetstudio/model/PropertySet.h"
#include "libkinetstudio/model/RenderingGuard.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace KStudio {

PropertySet::~PropertySet()
{
    for (auto& entry : m_propertyMap)
        delete entry.second;
    m_propertyMap.clear();
    for (ScopedConnection* handle : m_trackerConnections)
        delete handle;
}

void PropertySet::addProperty(PropertyBase* p)
{
    if (!p)
        return;
    // A property without a definition is entered under a null id and is never tracked.
    const QString id = p->definition ? p->definition->id : QString();
    m_propertyMap.emplace(id, p);
    m_propertyList.push_back(p);
    if (p->definition && p->definition->tracked) {
        m_trackerConnections.push_back(new ScopedConnection(
            p->changed.connect(this, &SignalFunction::method_stub<PropertySet, &PropertySet::propertyChangeTracker>)));
    }
    // The index is checked against the current size on each pass, so a listener may add another
    // one during the call without invalidating the loop.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->onPropertyAdded(this, p);
}

void PropertySet::removeProperty(const QString& id)
{
    auto it = m_propertyMap.find(id);
    if (it == m_propertyMap.end())
        return;
    PropertyBase* p = it->second;
    auto listed = std::find(m_propertyList.begin(), m_propertyList.end(), p);
    if (listed != m_propertyList.end())
        m_propertyList.erase(listed);
    // Listeners are called before the delete, so they can still read the property, and
    // getProperty() still finds it because the map entry goes last.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->onPropertyRemoved(this, p);
    delete p;
    m_propertyMap.erase(id);
}

void PropertySet::removeProperty(PropertyBase* p)
{
    if (p && p->definition)
        removeProperty(p->definition->id);
}

bool PropertySet::hasProperty(const QString& id) const
{
    return m_propertyMap.count(id) != 0;
}

PropertyBase* PropertySet::getProperty(const QString& id) const
{
    auto it = m_propertyMap.find(id);
    return it == m_propertyMap.end() ? nullptr : it->second;
}

void PropertySet::propertyChangeTracker(const PropertyBase* property, QVariant)
{
    // A frame rendered on another thread than the user interface's reaches no listener from
    // there: the panels and the history belong to the user-interface thread.
    if (RenderingGuard::active()) {
        // Without an application object there is no user-interface thread to compare with, and the
        // listeners are called.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            return;
    }
    auto* p = const_cast<PropertyBase*>(property);
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->onPropertyChanged(this, p);
    // Any change of a value (the user's, Undo's and Redo's, a program's) can change the picture
    // of the object's scene; the values a frame applies while it renders are the frame's own.
    if (valueChanged && !RenderingGuard::active())
        valueChanged(p);
}

void PropertySet::addListener(PropertySetListener* listener)
{
    // A listener is entered once however often it is added, so one removeListener() is enough to
    // end its calls.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void PropertySet::removeListener(PropertySetListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void PropertySet::removeAllListener()
{
    m_listeners.clear();
}

QMap<QString, PropertyValue> PropertySet::getValueMap() const
{
    QMap<QString, PropertyValue> map;
    for (const auto& entry : m_propertyMap) {
        const PropertyBase* p = entry.second;
        PropertyValue value;
        value.type = p->definition->type;
        value.text = QLatin1String("");
        // A code that holds no value still gets an entry, with a null value; applyMap() skips such
        // entries on the way back.
        if (hasValueKind(value.type))
            value.value = p->variantValue();
        map.insert(p->definition->id, value);
    }
    return map;
}

// Walks the map in id order and hands apply only the entries whose id is known and whose code
// matches: a PT_INT (2) value for a PT_REAL (6) property is skipped, not converted. An unknown id
// is no error.
template <class Apply>
void PropertySet::applyMap(const QMap<QString, PropertyValue>& map, Apply apply)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        PropertyBase* p = getProperty(it.key());
        if (!p || !p->definition || !hasValueKind(it->type))
            continue;
        // A value of another code than the definition's would be forced into the wrong type.
        if (it->type != p->definition->type)
            continue;
        apply(p, it->value);
    }
}

void PropertySet::setValueMap(const QMap<QString, PropertyValue>& map)
{
    applyMap(map, [](PropertyBase* p, const QVariant& v) { p->setVariantValue(v); });
}

void PropertySet::initValueMap(QMap<QString, PropertyValue>& map)
{
    // QMap shares its data between copies; detaching first gives the caller's map its own data
    // before any property is touched.
    map.detach();
    applyMap(map, [](PropertyBase* p, const QVariant& v) { p->initVariantValue(v); });
}

void PropertySet::changePropertyType(PropertyValue* value, PropertyType type)
{
    // createFromString() takes the text by value, so it works on its own copy while *value is
    // overwritten.
    if (value)
        *value = PropertyValue::createFromString(type, value->text);
}

bool isNan(const QPointF& p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

bool isNan(const QRectF& r)
{
    // The far edges are tested as sums, which also catches a NaN width or height: left 5 with
    // width NaN gives NaN.
    return std::isnan(r.left()) || std::isnan(r.left() + r.width()) || std::isnan(r.top()) ||
           std::isnan(r.top() + r.height());
}

} // namespace KStudio
