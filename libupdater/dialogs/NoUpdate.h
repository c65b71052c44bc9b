#pragma once
// The answer to an explicit check that found nothing newer: "No Updates Found" and OK.
//
// Created by the updater without a parent and run modally. Thread: the user-interface thread.

#include <QDialog>

class QLabel;

class NoUpdate : public QDialog {
    Q_OBJECT
public:
    explicit NoUpdate(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    void setApplicationIcon(const QPixmap* icon);

private:
    QLabel* m_iconLabel = nullptr;
};
