// The registry of links: lookup and removal by name (the first of the same name), ownership, the
// default and NDI settings, and the one instance pointer.
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Opening is what gives a link its name and address. The NDI type lets that happen without a
// device or a connection. The caller owns the result until it is added to a registry.
PtzControl* namedLink(const QString& name, int address)
{
    auto* link = new PtzControl;
    PtzSettings settings = PtzManager::ndiSetting();
    settings.portName = name;
    settings.address = address;
    link->openSerialPort(settings);
    return link;
}

} // namespace

TEST(PtzRegistry, LinksAreFoundAndRemovedByNameFirstAddedFirst)
{
    // Holds only while no other registry is alive in the test process.
    EXPECT_EQ(PtzManager::m_instance, nullptr);
    // A QPointer turns null when its object is deleted, so deletion can be checked without
    // touching freed memory.
    QPointer<PtzControl> second, other;
    {
        // The inner block ends the registry's life before the last checks, which look at what its
        // destructor did.
        PtzManager registry;
        EXPECT_EQ(PtzManager::m_instance, &registry);
        EXPECT_EQ(registry.findPtzControl("cam"), nullptr);
        registry.removePtzControl("cam"); // nothing there: nothing happens

        PtzControl* first = namedLink("cam", 1);
        second = namedLink("cam", 2);
        other = namedLink("Cam", 3);
        registry.addPtzControl(first);
        registry.addPtzControl(second);
        registry.addPtzControl(other);
        EXPECT_EQ(registry.ptzControls(), (QList<PtzControl*>{first, second, other}));
        EXPECT_EQ(registry.findPtzControl("cam"), first);
        EXPECT_EQ(registry.findPtzControl("Cam"), other) << "names are case-sensitive";

        // Deletes `first`, a plain pointer that must not be used from here on. The second link of
        // that name, with address 2, now answers the lookup.
        registry.removePtzControl("cam");
        EXPECT_EQ(registry.findPtzControl("cam"), second.data());
        EXPECT_EQ(registry.ptzControls().size(), 2);
        EXPECT_EQ(registry.findPtzControl("cam")->settings().address, 2);

        registry.clearItems();
        EXPECT_TRUE(registry.ptzControls().isEmpty());
        EXPECT_TRUE(second.isNull());
        EXPECT_TRUE(other.isNull());

        // Added after clearItems, so that the destructor has a link left to delete.
        second = namedLink("again", 1);
        registry.addPtzControl(second);
    }
    EXPECT_TRUE(second.isNull()) << "the registry deletes its links";
    EXPECT_EQ(PtzManager::m_instance, nullptr);
}

TEST(PtzRegistry, DefaultAndNdiSettings)
{
    const PtzSettings d = PtzManager::defaultSetting();
    EXPECT_EQ(d.type, PtzSettings::LINK_TCP);
    EXPECT_EQ(d.port, 0);
    EXPECT_TRUE(d.portName.isEmpty());
    EXPECT_EQ(d.baudRate, 9600);
    EXPECT_EQ(d.protocol, VISCA);
    EXPECT_EQ(d.address, 1);
    EXPECT_EQ(d.currentPreset, 0);
    EXPECT_TRUE(d.presets.isEmpty() && d.snapshots.isEmpty());

    const PtzSettings n = PtzManager::ndiSetting();
    EXPECT_EQ(n.type, PtzSettings::LINK_NDI);
    EXPECT_EQ(n.portName, "NDI");
    EXPECT_EQ(n.baudRate, 0);
    EXPECT_EQ(n.address, 1);

    // A plainly constructed record differs from defaultSetting: its type is -1, no link, but its
    // address is already 1.
    const PtzSettings fresh;
    EXPECT_EQ(fresh.type, -1);
    EXPECT_EQ(fresh.address, 1);

    // The record travels in QVariants under its registered name.
    PtzManager registry;
    PtzSettings withPresets = d;
    withPresets.presets.insert(2, "Stage");
    // The variant holds its own copy of the record, and the preset inserted above must come back
    // out of it.
    const QVariant value = QVariant::fromValue(withPresets);
    EXPECT_STREQ(value.typeName(), "PtzSettings");
    EXPECT_EQ(value.value<PtzSettings>().presets.value(2), "Stage");
}
