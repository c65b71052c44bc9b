#pragma once
// The chat panel of the main window (live comments of the streaming platforms). Until the
// chat is built it is an empty frame.
//
// Thread: the user-interface thread.

#include <QWidget>

class ChatWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChatWidget(QWidget* parent = nullptr);
    ~ChatWidget() override;

    void initModelBinding();
};
