// Typed properties and property sets: setters that refuse, forced writes, NaN, following a
// target, listeners and their order, removal during notification, and value maps.
#include "libkinetstudio/model/ParentProperty.h"
#include "libkinetstudio/model/Property.h"
#include "libkinetstudio/model/PropertySet.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace KStudio;

namespace {

// An owner whose setter counts its calls and accepts what `accept` says.
struct Owner {
    int calls = 0;
    bool accept = true;
    bool setOpacity(PropertyBase*, const int&)
    {
        ++calls;
        return accept;
    }
    bool setEffect(PropertyBase*, const EffectModel&)
    {
        ++calls;
        return true;
    }
    bool setParent(PropertyBase*, const ParentProperty::Handle&)
    {
        ++calls;
        return false; // the parent's change stands all the same
    }
};

struct Recorder : PropertySetListener {
    std::vector<QString> events;
    QString name;
    std::function<void()> onChange;
    void onPropertyChanged(PropertySet*, PropertyBase* p) override
    {
        events.push_back(name + ":changed:" + p->definition->id);
        if (onChange)
            onChange();
    }
    void onPropertyAdded(PropertySet*, PropertyBase* p) override { events.push_back(name + ":added:" + p->definition->id); }
    void onPropertyRemoved(PropertySet*, PropertyBase* p) override
    {
        events.push_back(name + ":removed:" + p->definition->id);
    }
};

// A slot that counts the change signals it sees.
struct Counter {
    int count = 0;
    QVariant last;
    void slot(const PropertyBase*, QVariant v)
    {
        ++count;
        last = v;
    }
    void connectTo(PropertyBase& p) { p.changed.connect(this, &SignalFunction::method_stub<Counter, &Counter::slot>); }
};

const PropertyDef opacityDef("opacity", "Opacity", "", PT_INT);
const PropertyDef visibleDef("visible", "Visible", "", PT_BOOL);
const PropertyDef featherDef("feather", "Feather", "", PT_REAL);
const PropertyDef selectedDef("selected", "Selected", "", PT_BOOL, true, true, false);
const PropertyDef effectDef("effect", "Effect", "", PT_EFFECT);
const PropertyDef parentDef("parent", "Parent", "", PT_UNSIGNED_LONG);

} // namespace

TEST(Property, EqualValuesNotifyOnlyWhenForced)
{
    Owner owner;
    std::unique_ptr<Property<int>> p(Property<int>::bound<Owner, &Owner::setOpacity>(&opacityDef, 100, &owner));
    Counter counter;
    counter.connectTo(*p);
    const struct {
        int value;
        bool force;
        int calls, notified, current;
    } steps[] = {
        {100, false, 0, 0, 100}, // equal: nothing
        {100, true, 1, 1, 100}, // forced: setter and slot once
        {50, false, 2, 2, 50},
        {50, false, 2, 2, 50},
    };
    for (const auto& s : steps) {
        p->setValue(s.value, s.force);
        EXPECT_EQ(owner.calls, s.calls);
        EXPECT_EQ(counter.count, s.notified);
        EXPECT_EQ(p->value(), s.current);
    }
    EXPECT_EQ(p->previousValue(), 100);
    EXPECT_EQ(counter.last, QVariant(50));
}

TEST(Property, ARefusedValueLeavesNoTraceAndKeepsTheTarget)
{
    Owner owner;
    owner.accept = false;
    Property<int> target(&opacityDef, 10);
    std::unique_ptr<Property<int>> p(Property<int>::bound<Owner, &Owner::setOpacity>(&opacityDef, 1, &owner));
    Counter counter;
    counter.connectTo(*p);
    owner.accept = true;
    p->setTarget(&target);
    EXPECT_EQ(p->value(), 10);
    owner.accept = false;
    p->setValue(99, false);
    EXPECT_EQ(p->value(), 10);
    EXPECT_EQ(p->previousValue(), 10);
    EXPECT_EQ(counter.count, 1); // only the adoption of the target
    owner.accept = true;
    target.setValue(20, false);
    EXPECT_EQ(p->value(), 20); // still following
}

TEST(Property, FollowingATarget)
{
    Property<int> target(&opacityDef, 5);
    Property<int> follower(&opacityDef, 0);
    Counter counter;
    counter.connectTo(follower);
    follower.setTarget(&target);
    EXPECT_EQ(follower.value(), 5);
    target.setValue(5, true); // even an equal value arrives
    EXPECT_EQ(counter.count, 2);
    target.setValue(7, false);
    EXPECT_EQ(follower.value(), 7);
    follower.setValue(1, false); // a user change ends following
    target.setValue(8, false);
    EXPECT_EQ(follower.value(), 1);
    {
        Property<int> shortLived(&opacityDef, 3);
        shortLived.setTarget(&target);
    }
    target.setValue(9, false); // the dead follower's record is dropped, nothing is called
    EXPECT_EQ(target.changed.size(), 0);
}

TEST(Property, NanAlwaysChangesAndConversionsFallBackToDefaults)
{
    Property<double> feather(&featherDef, std::nan(""));
    Counter counter;
    counter.connectTo(feather);
    feather.setValue(std::nan(""), false);
    feather.setValue(std::nan(""), false);
    EXPECT_EQ(counter.count, 2);

    Property<int> opacity(&opacityDef, 0);
    Counter intCounter;
    intCounter.connectTo(opacity);
    opacity.setVariantValue(QVariant("not a number"));
    EXPECT_EQ(intCounter.count, 0);
    opacity.setVariantValue(QVariant("12"));
    EXPECT_EQ(opacity.value(), 12);
}

// A text-only edit of an effect is a change (it is stored in the effect's saved form).
TEST(Property, EffectModelsCompareEveryStoredField)
{
    EffectModel base("Key", "Chroma");
    base.setValues({EffectValue("amount", "", 0, 1, 0.5), EffectValue("label", "caption")});
    Owner owner;
    std::unique_ptr<Property<EffectModel>> p(
        Property<EffectModel>::bound<Owner, &Owner::setEffect>(&effectDef, base, &owner));
    const auto edited = [&](const std::function<void(EffectValue&)>& edit, int index) {
        EffectModel m = base;
        QList<EffectValue> values = m.values();
        edit(values[index]);
        m.setValues(values);
        return m;
    };
    p->setValue(EffectModel(base), false);
    EXPECT_EQ(owner.calls, 0);
    const std::function<void(EffectValue&)> edits[] = {
        [](EffectValue& v) { v.text = "new caption"; },
        [](EffectValue& v) { v.items = QStringList{"x"}; },
        [](EffectValue& v) { v.checked = true; },
        [](EffectValue& v) { v.comment = "other"; },
        [](EffectValue& v) { v.value = 0.5000001; },
    };
    int expected = 0;
    for (int i = 0; i < 5; ++i) {
        const EffectModel m = edited(edits[i], i == 4 ? 0 : 1);
        p->setValue(m, false);
        EXPECT_EQ(owner.calls, ++expected);
        p->setValue(base, false);
        ++expected;
    }
}

TEST(ParentProperty, EqualHandlesNeverNotifyAndRefusalIsIgnored)
{
    Owner owner;
    ParentProperty parent(&parentDef, 0, &owner, &ParentProperty::method_stub<Owner, &Owner::setParent>);
    Counter counter;
    counter.connectTo(parent);
    parent.setValue(0, true);
    EXPECT_EQ(counter.count, 0);
    parent.setValue(0x1234, false);
    EXPECT_EQ(parent.value(), 0x1234u);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(parent.valueName().isEmpty());
}

TEST(PropertySet, ListenersInOrderWithoutDuplicates)
{
    PropertySet set;
    Recorder a, b;
    a.name = "a";
    b.name = "b";
    set.addListener(&a);
    set.addListener(&b);
    set.addListener(&a);
    set.removeListener(nullptr);
    auto* opacity = new Property<int>(&opacityDef, 0);
    auto* selected = new Property<bool>(&selectedDef, false);
    set.addProperty(opacity);
    set.addProperty(selected);
    std::vector<QString> all;
    a.onChange = [&] { all.push_back("a"); };
    b.onChange = [&] { all.push_back("b"); };
    opacity->setValue(3, false);
    selected->setValue(true, false); // untracked: no listener hears it
    EXPECT_EQ(all, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(a.events, (std::vector<QString>{"a:added:opacity", "a:added:selected", "a:changed:opacity"}));

    set.removeProperty("opacity");
    EXPECT_EQ(a.events.back(), "a:removed:opacity");
    EXPECT_EQ(set.getProperty("opacity"), nullptr);
    set.removeProperty("opacity"); // absent: nothing
    auto* visible = new Property<bool>(&visibleDef, false);
    set.addProperty(visible);
    visible->setValue(true, false);
    EXPECT_EQ(b.events.back(), "b:changed:visible");
}

TEST(PropertySet, SlotsDisconnectedDuringANotificationAreDropped)
{
    PropertySet set;
    auto* opacity = new Property<int>(&opacityDef, 0);
    set.addProperty(opacity);
    Counter late;
    ScopedConnection lateHandle;
    // A listener that ends the later slot's connection while the change is being announced.
    Recorder breaker;
    breaker.onChange = [&] { lateHandle.release(); };
    set.addListener(&breaker);
    lateHandle.assign(opacity->changed.connect(&late, &SignalFunction::method_stub<Counter, &Counter::slot>));
    opacity->setValue(1, false);
    EXPECT_EQ(late.count, 0);
    opacity->setValue(2, false);
    EXPECT_EQ(late.count, 0);
    EXPECT_EQ(opacity->changed.size(), 1); // only the set's own connection is left
}

TEST(PropertySet, ValueMaps)
{
    PropertySet set;
    Recorder recorder;
    auto* visible = new Property<bool>(&visibleDef, true);
    auto* opacity = new Property<int>(&opacityDef, 100);
    Owner owner;
    set.addProperty(visible);
    set.addProperty(new ParentProperty(&parentDef, 0, &owner, &ParentProperty::method_stub<Owner, &Owner::setParent>));
    set.addProperty(opacity);
    set.addListener(&recorder);

    const QMap<QString, PropertyValue> map = set.getValueMap();
    EXPECT_EQ(map.value("parent").value.toULongLong(), 0u);
    EXPECT_EQ(map.value("parent").type, PT_UNSIGNED_LONG);
    EXPECT_EQ(map.value("visible").value, QVariant(true));
    EXPECT_EQ(map.value("missing").type, PT_NONE);
    EXPECT_TRUE(map.value("missing").text.isNull());

    const auto entry = [](PropertyType type, const QVariant& v) {
        PropertyValue pv;
        pv.type = type;
        pv.value = v;
        return pv;
    };
    set.setValueMap({{"visible", entry(PT_BOOL, true)}, {"unknown", entry(PT_INT, 1)}});
    EXPECT_TRUE(recorder.events.empty());
    // An entry of another code than the definition's is not forced into the property.
    set.setValueMap({{"opacity", entry(PT_STRING, "55")}, {"visible", entry(PT_UNUSED_19, false)}});
    EXPECT_EQ(opacity->value(), 100);
    EXPECT_TRUE(visible->value());
    set.setValueMap({{"opacity", entry(PT_INT, 40)}});
    EXPECT_EQ(recorder.events, std::vector<QString>{":changed:opacity"});

    QMap<QString, PropertyValue> load{{"opacity", entry(PT_INT, 7)}, {"visible", entry(PT_BOOL, false)}};
    set.initValueMap(load);
    EXPECT_EQ(opacity->value(), 7);
    EXPECT_EQ(opacity->previousValue(), 100);
    EXPECT_FALSE(visible->value());
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(PropertyTypes, NamesAndDefaults)
{
    EXPECT_EQ(PropertyDef::getTypeName(PT_UNSIGNED_LONG), "unsigned long");
    EXPECT_EQ(PropertyDef::getTypeName(PT_REAL), "Real");
    EXPECT_EQ(PropertyDef::getTypeName(PT_COLOUR), "ColourValue");
    EXPECT_EQ(PropertyDef::getTypeName(PT_EULER), "Euler");
    EXPECT_TRUE(PropertyDef::getTypeName(PT_SIZE).isEmpty());
    const PropertyValue none;
    EXPECT_EQ(none.type, 999);
    EXPECT_TRUE(none.value.isNull());
    EXPECT_TRUE(none.text.isNull());
    EXPECT_TRUE(isNan(QPointF(0, std::nan(""))));
    EXPECT_FALSE(isNan(QRectF(0, 0, 1, 1)));
    EXPECT_TRUE(isNan(QRectF(0, 0, std::nan(""), 1)));
}
