#pragma once
// Brings up the running main window for tests of its preferences dialog: binds the window to
// the control values, finds its preferences dialog, runs projectLoad (what a project load does
// to the pages under test) and shows the window. Call it through ASSERT_NO_FATAL_FAILURE.

#include "app/shell/PreferencesDialog.h"
#include "app/window/WindowManager.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace apptest {

inline void showMainWindow(WindowManager*& window, PreferencesDialog*& dialog, const std::function<void()>& projectLoad)
{
    window = WindowManager::instance();
    window->initModelBinding();
    dialog = window->findChild<PreferencesDialog*>();
    ASSERT_TRUE(dialog);
    projectLoad();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

} // namespace apptest
