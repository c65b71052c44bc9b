#include "app/contents/ContentsListDialog.h"

ContentsListDialog::ContentsListDialog(QWidget* parent) : QDialog(parent) {}
ContentsListDialog::~ContentsListDialog() = default;
