#pragma once
// The main window of the open project as the program shows it: a control model, the input and
// macro managers made for it (the project manager deletes them), the window bound to the model
// and shown on the display.

#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/window/WindowManager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace apptest {

// Call as ASSERT_NO_FATAL_FAILURE(showProjectWindow(window)); a project manager must be open.
inline void showProjectWindow(WindowManager*& window)
{
    new ModelManager(nullptr);
    new MediaManager;
    new MacroManager(nullptr);
    window = WindowManager::instance();
    ASSERT_NE(window, nullptr);
    window->initModelBinding();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

} // namespace apptest
