#pragma once
// The video-router panel. Until router control is built it is an empty frame.
//
// Thread: the user-interface thread.

#include <QWidget>

class VideohubWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideohubWidget(QWidget* parent = nullptr);
    ~VideohubWidget() override;

};
