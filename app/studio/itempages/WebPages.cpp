/*
 * Connects the web-page and chat forms to the object last shown in the property view. For both
 * pages updateObject loads the object's preset with the controls' signals blocked, and valueChange
 * reads the controls back when one of them signals. The web page compares the whole source record
 * before it writes, and keeps Interact equal on the pages that share a source. The chat page
 * replaces only the field of the control that sent the signal.
 */
#include "app/studio/itempages/WebPages.h"

#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/ChatEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLineEdit>
#include <QToolButton>
#include <cmath>

using namespace KStudio;

namespace {

// The editorType values the two updateObject methods and the page search ask for.
constexpr int kKindWebBrowser = 210;
constexpr int kKindChat = 211;

// Every display object below the layer, at any depth.
void collect(BaseLayer* layer, QList<BaseEditor*>& into)
{
    for (BaseLayer* child : layer->displayChildren()) {
        if (auto* editor = dynamic_cast<BaseEditor*>(child))
            into << editor;
        // Goes down even when the child itself isn't an editor, so objects below plain layers are
        // found too. An object comes before those beneath it; the starting layer is not included.
        collect(child, into);
    }
}

// The web-page objects of every scene of the document that show the source of the id.
QList<WebBrowserEditor*> pagesOfSource(const QString& sourceId)
{
    QList<WebBrowserEditor*> pages;
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* document = library ? library->sceneManager() : nullptr;
    // Without a library or document the result is empty, and the caller's loop does nothing.
    if (!document)
        return pages;
    for (SceneEditor* scene : document->sceneList()) {
        QList<BaseEditor*> objects;
        collect(scene, objects);
        for (BaseEditor* object : qAsConst(objects)) {
            Media* source = object->media();
            // The preset is tested here because its id is read just below.
            if (!source || object->editorType() != kKindWebBrowser || !source->mediaPreset())
                continue;
            if (source->mediaPreset()->mediaInfo()->id == sourceId)
                if (auto* page = dynamic_cast<WebBrowserEditor*>(object))
                    pages << page;
        }
    }
    return pages;
}

} // namespace

// The web page.

BrowserProperty::BrowserProperty(QWidget* parent) : QWidget(parent)
{
    // The Low Latency box is hidden but still in use: updateObject loads it and valueChange writes
    // it back, so the stored value survives an edit of the address.
    setupUi(this);
    browserReset->hide();
    webLowLatency->hide();
}

void BrowserProperty::initialize(PropertyView* view)
{
    m_view = view;
    // The address signals on Enter, not on each key, so a half-typed one doesn't start a change by
    // itself.
    connect(webUrl, &QLineEdit::returnPressed, this, &BrowserProperty::valueChange);
    for (QToolButton* button : {reload, goBack, goForward})
        connect(button, &QToolButton::clicked, this, &BrowserProperty::valueChange);
    connect(interact, &QAbstractButton::toggled, this, &BrowserProperty::valueChange);
    connect(webLowLatency, &QAbstractButton::toggled, this, &BrowserProperty::valueChange);
}

// The three navigation buttons are missing because they signal only through clicked, which
// updateObject doesn't cause. The boxes are needed here: setChecked emits toggled when the state
// changes.
void BrowserProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{webUrl, interact, webLowLatency})
        control->blockSignals(block);
}

// For an object of another kind the controls keep what they showed before.
void BrowserProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    auto* page = object && object->editorType() == kKindWebBrowser ? dynamic_cast<WebBrowserEditor*>(object)
                                                                   : nullptr;
    if (page) {
        const MediaPreset preset = page->mediaPreset();
        webUrl->setText(preset.mediaInfo()->url);
        interact->setChecked(page->interact);
        webLowLatency->setChecked(preset.screenCaptureInfo()->lowLatency);
    }
    blockSignal(false);
}

void BrowserProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectWebBrowser))
        return;
    auto* page = dynamic_cast<WebBrowserEditor*>(shown);
    if (!page)
        return;
    // The returns all stand above this call, so the matching call with false at the end is
    // reached. A new return below it would have to lift the block first.
    m_view->setBlocakSignal(true);
    const MediaPreset old = page->mediaPreset();
    MediaPreset next = old;
    QObject* source = sender();
    if (source == reload)
        page->reload();
    else if (source == goBack)
        page->goBack();
    else if (source == goForward)
        page->goForward();
    // Both values are read whichever control sent the signal, so a button press also applies an
    // address typed without Enter. The comparison below drops the case where nothing differs.
    next.mediaInfo()->url = webUrl->text();
    next.screenCaptureInfo()->lowLatency = webLowLatency->isChecked();
    // Reloading or moving through the history leaves both records equal and makes no undo entry.
    // Without an undo manager the preset is still written, only outside a collection.
    if (!itempage::sameSourceRecords(old, next)) {
        UndoManager* undo = UndoManager::instance();
        if (undo)
            undo->beginCollection(page->name() + QStringLiteral("'s browser change"));
        page->setMediaPreset(next);
        if (undo)
            undo->endCollection(true, false);
    }
    // Interact lives on the page objects, not in the preset, so it is compared and set apart from
    // the undo collection. It goes to the pages of all scenes that show the same source id.
    if (interact->isChecked() != page->interact)
        for (WebBrowserEditor* same : pagesOfSource(next.mediaInfo()->id))
            same->interact = interact->isChecked();
    m_view->setBlocakSignal(false);
}

// The chat.

ChatProperty::ChatProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

// Cuts the fraction off: 50 percent is 127.5 and becomes 127.
int ChatProperty::alphaOf(int percent)
{
    return int(percent * 2.55);
}

// Rounds to the nearest percent, which makes up for the cut in alphaOf: 127 / 2.55 is about 49.8,
// and adding 0.5 before the floor gives 50 again. Whole percents from 0 to 100 come back
// unchanged, but not all alphas do: 128 shows as 50 and is written back as 127.
int ChatProperty::percentOf(int alpha)
{
    return int(std::floor(alpha / 2.55 + 0.5));
}

// One call per page, as a repeated one would connect the controls twice.
void ChatProperty::initialize(PropertyView* view)
{
    m_view = view;
    connect(chatFontFamily, &QFontComboBox::currentFontChanged, this, &ChatProperty::valueChange);
    for (SpinBox* box : {chatFontSize, chatMsgOpacity})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &ChatProperty::valueChange);
    connect(chatMgsColor, &ColorButton::colorChanged, this, &ChatProperty::valueChange);
    for (CheckBox* box :
         {chatFontBold, chatMgsUnderName, chatHideWebIcon, chatHideUserIcon, chatYoutube, chatTwitch})
        connect(box, &QAbstractButton::toggled, this, &ChatProperty::valueChange);
}

// Lists the same controls that initialize connects. One added there belongs here too, or loading
// an object would write to it.
void ChatProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{chatFontFamily, chatFontSize, chatMgsColor,
                                                            chatMsgOpacity, chatFontBold, chatMgsUnderName,
                                                            chatHideWebIcon, chatHideUserIcon, chatYoutube,
                                                            chatTwitch})
        control->blockSignals(block);
}

void ChatProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    auto* chat = object && object->editorType() == kKindChat ? dynamic_cast<ChatEditor*>(object) : nullptr;
    if (chat) {
        const ChatPreset preset = chat->chatPreset();
        // The match is exact, including case. A family the list doesn't have leaves the previous
        // entry showing, but the preset keeps its own name until the user picks another font.
        const int item = chatFontFamily->findText(preset.fontFamily, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            chatFontFamily->setCurrentIndex(item);
        chatFontSize->setValue(preset.fontSize, false);
        chatMgsColor->setColor(preset.messageColor);
        chatMsgOpacity->setValue(percentOf(preset.messageColor.alpha()), false);
        chatFontBold->setChecked(preset.bold);
        chatMgsUnderName->setChecked(preset.messageUnderName);
        chatHideWebIcon->setChecked(preset.hideWebIcon);
        chatHideUserIcon->setChecked(preset.hideUserIcon);
        chatYoutube->setChecked(preset.showYouTube);
        chatTwitch->setChecked(preset.showTwitch);
    }
    blockSignal(false);
}

void ChatProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectChat))
        return;
    auto* chat = dynamic_cast<ChatEditor*>(shown);
    if (!chat)
        return;
    m_view->setBlocakSignal(true);
    // Starts from the object's present preset, so the fields of the other controls keep their
    // stored values even where a control can't show them.
    ChatPreset preset = chat->chatPreset();
    QObject* source = sender();
    if (source == chatFontFamily) {
        preset.fontFamily = chatFontFamily->currentText();
    } else if (source == chatFontSize) {
        preset.fontSize = chatFontSize->value();
    } else if (source == chatMgsColor || source == chatMsgOpacity) {
        // The two controls share one stored colour, so either one rebuilds it from both: red,
        // green and blue from the button, alpha from the opacity box, whatever alpha the button's
        // colour had.
        QColor colour = chatMgsColor->color();
        colour.setAlpha(alphaOf(chatMsgOpacity->value()));
        preset.messageColor = colour;
    } else if (source == chatFontBold) {
        preset.bold = chatFontBold->isChecked();
    } else if (source == chatMgsUnderName) {
        preset.messageUnderName = chatMgsUnderName->isChecked();
    } else if (source == chatHideWebIcon) {
        preset.hideWebIcon = chatHideWebIcon->isChecked();
    } else if (source == chatHideUserIcon) {
        preset.hideUserIcon = chatHideUserIcon->isChecked();
    } else if (source == chatYoutube) {
        preset.showYouTube = chatYoutube->isChecked();
    } else if (source == chatTwitch) {
        preset.showTwitch = chatTwitch->isChecked();
    }
    chat->setChatPreset(preset);
    m_view->setBlocakSignal(false);
}
