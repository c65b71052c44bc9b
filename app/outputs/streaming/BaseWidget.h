#pragma once
// The rows of a streaming destination inside the streaming dialog: provider, sign-in, servers,
// custom servers, page, channel, stream URL, stream key (masked until the eye is on) and
// sharing URL. It holds no streaming logic: the dialog fills, shows and hides the rows through
// the form's public members.
//
// Thread: the user-interface thread.

#include "app/outputs/streaming/Ui_BaseWidget.h"

#include <QWidget>

class BaseWidget : public QWidget, public Ui::BaseWidget {
    Q_OBJECT
public:
    explicit BaseWidget(QWidget* parent);
    ~BaseWidget() override;

public slots:
    void showStreamKey(bool value);
};
