/*
 * Stores no text of its own: setProdect() writes straight to the window title.
 */
#include "app/shell/About.h"

About::About(QWidget* parent) : QDialog(parent) {}
About::~About() = default;

void About::setProdect(const QString& text)
{
    setWindowTitle(text);
}
