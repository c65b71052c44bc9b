#pragma once
// Helpers of the operator-panel tests: a transition of the tests' own that the panels hold like
// a scene transition (a stinger of a given clip length when asked), and the item carrying it.

#include "app/switcher/TransitionItems.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include <QListWidgetItem>
#include <QString>

namespace paneltest {

class TestTransition : public enginetest::FakeTransition {
public:
    // stingerSeconds < 0: an ordinary transition; else a stinger whose clip lasts that long
    // once a clip is set (0.0 before).
    explicit TestTransition(int frames = 10, double stingerSeconds = -1.0, int* deaths = nullptr)
        : FakeTransition(frames), m_stingerSeconds(stingerSeconds), m_deaths(deaths)
    {
    }
    ~TestTransition() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    bool isStinger() override { return m_stingerSeconds >= 0; }
    bool setStingerPath(const QString& path) override
    {
        stingerPath = path;
        return true;
    }
    double stingerDuration() override { return stingerPath.isEmpty() ? 0.0 : m_stingerSeconds; }

    QString stingerPath;

private:
    double m_stingerSeconds;
    int* m_deaths;
};

// A list item holding transition (role 256), marked a stinger (role 1001) when it is one.
inline QListWidgetItem* itemWith(const QString& name, TestTransition* transition)
{
    auto* item = new QListWidgetItem(name);
    TransitionItems::setTransition(item, transition);
    if (transition->isStinger())
        item->setData(TransitionRole::Stinger, true);
    return item;
}

} // namespace paneltest
