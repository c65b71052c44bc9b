#pragma once
// The status bar's single line for what went wrong with several entries: the sentences that
// fit its width, whole, then how many more there are ("…, and 2 more; see the button's tip.",
// where the tip lists them all). No sentence is ever cut at the edge of the bar: one too long
// for it alone ends after its last word that fits.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

class StatusLine {
    Q_DECLARE_TR_FUNCTIONS(StatusLine)
public:
    // The line for sentences (each ending with a full stop) in width pixels of the font.
    static QString fitted(const QStringList& sentences, const QFontMetrics& metrics, int width);
};
