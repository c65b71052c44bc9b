/*
 * Wires a page's keyframe buttons to the page's own signals and makes its keyframe and reset
 * buttons. Buttons have to be added before initialize() runs, because it connects just those in
 * the list at that moment.
 */
#include "app/studio/properties/PropertyPage.h"

#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QToolButton>

void PropertyPage::initialize(PropertyView* view)
{
    m_view = view;
    LibKinetStudio* library = LibKinetStudio::instance();
    const bool internal = library && library->internalMode();
    for (KeyframeButton* button : qAsConst(m_keyButtons)) {
        if (internal)
            button->hide();
        connect(button, &KeyframeButton::addKeyframe, this, &PropertyPage::addKeyframe);
        connect(button, &KeyframeButton::removeKeyframe, this, &PropertyPage::removeKeyframe);
        connect(button, &KeyframeButton::previousKeyframe, this, &PropertyPage::previousKeyframe);
        connect(button, &KeyframeButton::nextKeyframe, this, &PropertyPage::nextKeyframe);
    }
}

// The name is also the key by which PropertyView::keyButtons() finds the button again, so both
// have to agree.
KeyframeButton* PropertyPage::addKeyButton(QWidget* parent, const QString& name, int type)
{
    auto* button = new KeyframeButton(parent);
    button->setObjectName(name);
    button->setKeyframeType(type);
    m_keyButtons << button;
    return button;
}

// PropertyView::playStatus() looks reset buttons up by this name to disable them during playback.
QToolButton* PropertyPage::addResetButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tr("Reset"));
    button->setIcon(QIcon(QStringLiteral("://resources/appicons/reset.png")));
    return button;
}
