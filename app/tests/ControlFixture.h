#pragma once
// The control model as the program builds it (dispatcher first, then the model manager), with
// the application's settings in a private folder, and a delegate that records every change
// the dispatcher hands on.

#include "app/control/CommandManager.h"
#include "app/control/ICommandDelegate.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace apptest {

struct RecordingDelegate : ICommandDelegate {
    void commandChange(const Model& model) override { records.push_back(model); }
    // The records of one command type, in order.
    std::vector<Model> of(int commandType) const
    {
        std::vector<Model> out;
        for (const Model& m : records)
            if (m.commandType == commandType)
                out.push_back(m);
        return out;
    }
    std::vector<Model> records;
};

// Points the application's settings at a folder of the test's own.
inline void privateSettings(const QTemporaryDir& dir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        privateSettings(settingsDir);
        dispatcher = std::make_unique<CommandManager>();
        model = std::make_unique<ModelManager>();
    }
    void TearDown() override
    {
        model.reset();
        dispatcher.reset();
    }

    Variant* v(int commandType, int layoutType = LayoutType::Switcher, int index = 0) const
    {
        return model->variant(commandType, layoutType, index);
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<CommandManager> dispatcher;
    std::unique_ptr<ModelManager> model;
};

} // namespace apptest
