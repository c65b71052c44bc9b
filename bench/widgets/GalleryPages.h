#pragma once
// The style gallery's pages: each function builds one page of widgets under parent, owned by it.

class QWidget;

QWidget* makeButtonsPage(QWidget* parent);
QWidget* makeInputsPage(QWidget* parent);
QWidget* makeContainersPage(QWidget* parent);
QWidget* makeItemViewsPage(QWidget* parent);
QWidget* makeMenusPage(QWidget* parent);
QWidget* makeWindowsPage(QWidget* parent);
