#pragma once
// The scripts the browser runs in its pages: the style-sheet link added to every main-frame
// document that finishes loading, and the page-bridge messages ("Visibility", "Active",
// "DispatchJSEvent", "executeCallback"), each turned into the script that calls the page's own
// handler when the page defines one. Pure; any thread.

#include <QString>
#include <QVariantList>

namespace PageScripts {

// The style address of a style text: a base64 data address of type text/css.
QString styleAddress(const QString& styleText);
// The script appending a stylesheet link with that address to the document's head.
QString styleLinkScript(const QString& styleText);

struct Message {
    bool claimed = false; // the name is one of the bridge's messages (letter case counts)
    QString script;       // what runs in the page; empty when nothing does
};

// "Visibility"/"Active" (argument 0: bool) call obsstudio.onVisibilityChange/onActiveChange;
// "DispatchJSEvent" is claimed without effect; "executeCallback" (0: callback number,
// 1: text) calls the page function stored under that number once and forgets it.
Message message(const QString& name, const QVariantList& arguments);

} // namespace PageScripts
