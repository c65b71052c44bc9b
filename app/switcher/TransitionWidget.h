#pragma once
// A transition panel of the switcher (one for the background bus, one per downstream keyer).
// Until the panels are built it is an empty frame that knows its transition layer.
//
// Thread: the user-interface thread.

#include <QWidget>

class TransitionWidget : public QWidget {
    Q_OBJECT
public:
    // layer: 0 the background bus, k + 1 the downstream keyer k.
    explicit TransitionWidget(int layer, QWidget* parent = nullptr) : QWidget(parent), m_layer(layer) {}

    int layer() const { return m_layer; }

private:
    int m_layer;
};
