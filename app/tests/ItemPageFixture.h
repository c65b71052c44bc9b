#pragma once
// An item page of the Property group on its own window beside the standalone studio, loaded as
// the Property group's page loads it: the object selected on the canvas, the page given the
// panel and then the object the panel shows.

#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/undo/UndoManager.h"

template <class Page>
class ItemPageStudio : public PanelStudio {
protected:
    void SetUp() override
    {
        PanelStudio::SetUp();
        if (HasFatalFailure())
            return;
        page = new Page(nullptr);
        page->initialize(panel);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    }
    void TearDown() override
    {
        delete page;
        page = nullptr;
        PanelStudio::TearDown();
    }
    // Selects the object on the canvas and loads the page with what the panel shows.
    void choose(KStudio::BaseEditor* objectShown)
    {
        select({objectShown});
        ASSERT_EQ(panel->lastObject(), objectShown);
        page->updateObject(panel->lastObject());
    }
    static KStudio::UndoManager* undo() { return KStudio::UndoManager::instance(); }

    Page* page = nullptr;
};
