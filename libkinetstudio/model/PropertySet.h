#pragma once
// The named, typed properties of one scene object. Tracked properties pass their accepted
// changes to the set's listeners; values cross the system as maps of id to PropertyValue.

#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/model/PropertySetListener.h"
#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <map>
#include <vector>

namespace KStudio {

class BaseEditor;

class PropertySet {
public:
    PropertySet() = default;
    // Deletes every property; no listener is called.
    virtual ~PropertySet();
    PropertySet(const PropertySet&) = delete;
    PropertySet& operator=(const PropertySet&) = delete;

    // Takes ownership; the first property entered under an id stays the one found by it.
    void addProperty(PropertyBase* property);
    virtual void removeProperty(const QString& id);
    void removeProperty(PropertyBase* property);
    bool hasProperty(const QString& id) const;
    PropertyBase* getProperty(const QString& id) const;

    void propertyChangeTracker(const PropertyBase* property, QVariant value);

    void addListener(PropertySetListener* listener);
    void removeListener(PropertySetListener* listener);
    void removeAllListener();

    QMap<QString, PropertyValue> getValueMap() const;
    // As user changes (setters, signals, listeners), in id order.
    void setValueMap(const QMap<QString, PropertyValue>& map);
    // Silently, as an object is created or loaded.
    void initValueMap(QMap<QString, PropertyValue>& map);
    // The value read again from its kept text under another code.
    static void changePropertyType(PropertyValue* value, PropertyType type);

    BaseEditor* owner = nullptr;
    // Called after each change of a tracked value made outside a render (RenderingGuard), on the
    // thread that made it, with the property changed; the owner tells its scene's canvas. None
    // by default.
    std::function<void(const PropertyBase*)> valueChanged;

private:
    template <class Apply>
    void applyMap(const QMap<QString, PropertyValue>& map, Apply apply);

    std::map<QString, PropertyBase*> m_propertyMap;
    std::vector<PropertyBase*> m_propertyList;
    std::vector<ScopedConnection*> m_trackerConnections;
    std::vector<PropertySetListener*> m_listeners;
};

bool isNan(const QPointF& point);
bool isNan(const QRectF& rect);

} // namespace KStudio
