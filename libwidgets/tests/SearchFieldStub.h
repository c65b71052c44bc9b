#pragma once
// A line edit the style recognises by class name as the search field.

#include <QLineEdit>

class SearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};
