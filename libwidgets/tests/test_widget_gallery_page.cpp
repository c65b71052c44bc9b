// The gallery page of the widget set builds with one of every widget kind, shows, and goes
// away cleanly (the page itself is compiled here so the gallery never falls behind the set).

#include "bench/widgets/WidgetSetPage.cpp"

#include "libwidgets/tests/WidgetTestSupport.h"

#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

TEST(WidgetGalleryPage, ShowsEveryWidgetKind)
{
    QWidget window;
    window.resize(1400, 900);
    auto* layout = new QVBoxLayout(&window);
    QWidget* page = makeWidgetSetPage(&window);
    layout->addWidget(page);
    ASSERT_TRUE(WidgetTest::showAndWait(&window));
    const QStringList kinds = {
        "TabWidget", "TabBar", "StatusBar", "Splitter", "SplitterHandle", "Frame", "CheckBox", "RadioButton",
        "ButtonGroup", "LineEdit", "ListView", "SpinBox", "Slider", "BaseSlider", "RangeSlider", "SpanSlider",
        "ComboBox", "ItemDelegate", "ListWidget", "SearchLineEdit", "LineEditButton", "CheckComboBox",
        "ComboFileChooser", "ComboBoxDelegate", "KeySequenceEdit", "MidiSequenceEdit", "ColorButton",
        "GradientTool", "GradientToolSlider", "RoundProgressBar", "ProgressIndicator", "FileChooser", "Menu",
        "Widget", "FontComboBox", "Dial", "LetterBoxWidget", "SlideCheckBox", "ClickableLabel", "CroppingLabel",
        "SimpleListWidget"};
    QSet<QString> present;
    for (QObject* o : page->findChildren<QObject*>())
        present.insert(QString::fromLatin1(o->metaObject()->className()));
    for (const QString& kind : kinds)
        EXPECT_TRUE(present.contains(kind)) << kind;
    // Classes without a meta-object of their own.
    EXPECT_FALSE(page->findChildren<ProgressBar*>().isEmpty());
    EXPECT_FALSE(page->findChildren<GroupBox*>().isEmpty());
    EXPECT_FALSE(page->findChildren<TreeWidget*>().isEmpty());
    // The moving gauges and the spinner run while the page is up.
    QTest::qWait(300);
    auto gauges = page->findChildren<RoundProgressBar*>();
    ASSERT_FALSE(gauges.isEmpty());
    EXPECT_GT(gauges.first()->value(), 0.0);
}

} // namespace
