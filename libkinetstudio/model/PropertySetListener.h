#pragma once
// What a property set tells its listeners (the undo history, the property panel, the timeline).

namespace KStudio {

class PropertyBase;
class PropertySet;

class PropertySetListener {
public:
    virtual ~PropertySetListener() = default;
    virtual void onPropertyRemoved(PropertySet*, PropertyBase*) {}
    virtual void onPropertyAdded(PropertySet*, PropertyBase*) {}
    virtual void onPropertyChanged(PropertySet*, PropertyBase*) {}
    virtual void onPropertySetRebuilt(PropertySet*) {}
};

} // namespace KStudio
