/*
 * Builds the controls of the web-page and chat forms and places them in a grid. Each setupUi makes
 * the widgets, gives them object names and ends with retranslateUi, which sets the visible texts.
 * Texts are kept apart from construction, so they can be set again without rebuilding the form.
 * The widgets belong to their Qt parents, and the structs only keep pointers to them.
 */
#include "app/studio/itempages/WebPageForms.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace itemform;

namespace {

// Puts the chat labels at the right end of their cells, next to the controls they name.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The box has no text yet; retranslateUi sets it. The parent owns the box, but the caller still
// has to place it in a layout.
CheckBox* checkBox(QWidget* parent, const char* name)
{
    auto* box = new CheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Makes a widget with a horizontal layout of its own, so that several controls can share one grid
// cell. The layout comes back through the last argument, and the caller adds the returned widget
// to the grid.
QWidget* bareRow(QWidget* parent, const char* name, const char* layoutName, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* line = new QHBoxLayout(row);
    line->setObjectName(QString::fromLatin1(layoutName));
    // Without this the style's default margins would indent the row against the other cells of the
    // grid.
    line->setContentsMargins(0, 0, 0, 0);
    *layout = line;
    return row;
}

} // namespace

void Ui_BrowserProperty::setupUi(QWidget* page)
{
    // A name the page already has is kept.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("BrowserProperty"));
    browserGroup = groupWithGrid(page, "browserGroup", "gridLayout_3", &gridLayout_3);
    browserKey = keyButton(browserGroup, "browserKey");
    gridLayout_3->addWidget(browserKey, 0, 0);
    widget = bareRow(browserGroup, "widget", "horizontalLayout_3", &horizontalLayout_3);
    label_10 = new QLabel(widget);
    label_10->setObjectName(QStringLiteral("label_10"));
    // The address starts empty: the page shows the object's own once it loads one.
    webUrl = new QLineEdit(widget);
    webUrl->setObjectName(QStringLiteral("webUrl"));
    horizontalLayout_3->addWidget(label_10);
    horizontalLayout_3->addWidget(webUrl);
    gridLayout_3->addWidget(widget, 0, 1);
    // Stands in column 2, beside the address row only; the page's constructor hides it.
    browserReset = resetButton(browserGroup, "browserReset");
    gridLayout_3->addWidget(browserReset, 0, 2);

    widget_2 = bareRow(browserGroup, "widget_2", "horizontalLayout_4", &horizontalLayout_4);
    interact = checkBox(widget_2, "interact");
    webLowLatency = checkBox(widget_2, "webLowLatency");
    reload = iconButton(widget_2, "reload", "navi_reload.png", false);
    goBack = iconButton(widget_2, "goBack", "navi_priv.png", false);
    goForward = iconButton(widget_2, "goForward", "navi_next.png", false);
    horizontalLayout_4->addWidget(interact);
    horizontalLayout_4->addWidget(webLowLatency);
    // The stretch takes up the spare width, which keeps the boxes at the left and the three
    // navigation buttons at the right.
    horizontalLayout_4->addStretch();
    horizontalLayout_4->addWidget(reload);
    horizontalLayout_4->addWidget(goBack);
    horizontalLayout_4->addWidget(goForward);
    gridLayout_3->addWidget(widget_2, 1, 1);
    retranslateUi(page);
}

// Needs the widgets from setupUi. The context string is part of the key under which translations
// are found, so changing it would bring back the untranslated texts.
void Ui_BrowserProperty::retranslateUi(QWidget*)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("BrowserProperty", text); };
    label_10->setText(tr("Url:"));
    interact->setText(tr("Interact"));
    webLowLatency->setText(tr("Low Latency"));
}

// The labels end at column 3 and the controls start at column 5. Most labels span columns 2 and 3;
// label_20 starts at column 1 and spans three, so its right edge is the same. Row 3 holds no
// widget.
void Ui_ChatProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ChatProperty"));
    chatGroup = groupWithGrid(page, "chatGroup", "gridLayout_13", &gridLayout_13);
    QGridLayout* grid = gridLayout_13;
    chatKey = keyButton(chatGroup, "chatKey");
    grid->addWidget(chatKey, 0, 0);
    label_19 = label(chatGroup, "label_19");
    grid->addWidget(label_19, 0, 2, 1, 2, kRight);
    chatFontFamily = new FontComboBox(chatGroup);
    chatFontFamily->setObjectName(QStringLiteral("chatFontFamily"));
    // Without typing, currentText() can only be a family from the list, and that is the text the
    // page stores.
    chatFontFamily->setEditable(false);
    grid->addWidget(chatFontFamily, 0, 5, 1, 5);
    chatReset = resetButton(chatGroup, "chatReset");
    grid->addWidget(chatReset, 0, 10);

    label_30 = label(chatGroup, "label_30");
    grid->addWidget(label_30, 1, 2, 1, 2, kRight);
    chatFontSize = spinBox(chatGroup, "chatFontSize", 14, 200, 38);
    grid->addWidget(chatFontSize, 1, 5, 1, 5);

    label_32 = label(chatGroup, "label_32");
    grid->addWidget(label_32, 2, 2, 1, 2, kRight);
    chatMgsColor = new ColorButton(chatGroup);
    chatMgsColor->setObjectName(QStringLiteral("chatMgsColor"));
    // Colour and opacity share the width of the controls above: three columns from 5 and two from
    // 8 fill columns 5 to 9.
    grid->addWidget(chatMgsColor, 2, 5, 1, 3);
    // Holds percent, while the colour's alpha runs from 0 to 255; ChatProperty converts between
    // the two.
    chatMsgOpacity = spinBox(chatGroup, "chatMsgOpacity", 0, 100, 100);
    grid->addWidget(chatMsgOpacity, 2, 8, 1, 2);

    label_21 = label(chatGroup, "label_21");
    grid->addWidget(label_21, 4, 2, 1, 2, kRight);
    chatFontBold = checkBox(chatGroup, "chatFontBold");
    grid->addWidget(chatFontBold, 4, 5, 1, 4);
    chatMgsUnderName = checkBox(chatGroup, "chatMgsUnderName");
    grid->addWidget(chatMgsUnderName, 5, 5, 1, 4);
    chatHideWebIcon = checkBox(chatGroup, "chatHideWebIcon");
    grid->addWidget(chatHideWebIcon, 6, 5, 1, 3);
    chatHideUserIcon = checkBox(chatGroup, "chatHideUserIcon");
    grid->addWidget(chatHideUserIcon, 7, 5, 1, 3);
    label_20 = label(chatGroup, "label_20");
    grid->addWidget(label_20, 8, 1, 1, 3, kRight);
    chatYoutube = checkBox(chatGroup, "chatYoutube");
    grid->addWidget(chatYoutube, 8, 5, 1, 2);
    chatTwitch = checkBox(chatGroup, "chatTwitch");
    grid->addWidget(chatTwitch, 8, 7, 1, 2);
    retranslateUi(page);
}

// As with the web page, it runs after the widgets exist, and its context string has to match the
// translations.
void Ui_ChatProperty::retranslateUi(QWidget*)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ChatProperty", text); };
    label_19->setText(tr("Font:"));
    label_30->setText(tr("Font Size:"));
    label_32->setText(tr("Message:"));
    label_21->setText(tr("Option:"));
    chatFontBold->setText(tr("Bold"));
    chatMgsUnderName->setText(tr("Message under the name"));
    chatHideWebIcon->setText(tr("Hide web icon"));
    chatHideUserIcon->setText(tr("Hide user icon"));
    label_20->setText(tr("Show Chats:"));
    chatYoutube->setText(tr("YouTube"));
    chatTwitch->setText(tr("Twitch"));
}
