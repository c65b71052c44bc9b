#pragma once
// The operator's router panel: a combo box of discovered routers ("None" first), the connected
// router's inputs (sources) and outputs (destinations) as numbered icons. Choosing a router
// connects to it, choosing a destination shows the source that feeds it, choosing a source
// routes it to the chosen destination; the router's answer comes back as a state change.
// Selections made in answer to router events never send a route back.
//
// Thread: the user-interface thread. Owns its Videohub.

#include "librouter/hub/VideohubTypes.h"

#include <QWidget>

class ComboBox;
class ListWidget;
class QHBoxLayout;
class QVBoxLayout;
class Videohub;

class VideohubWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideohubWidget(QWidget* parent = nullptr);
    ~VideohubWidget() override;

    ComboBox* videohubList() const { return m_videohubList; }
    ListWidget* srcList() const { return m_srcList; }
    ListWidget* dstList() const { return m_dstList; }
    Videohub* videohub() const { return m_videohub; }
    const QList<VideohubState>& states() const { return m_states; }

    static constexpr int kIconWidth = 74;
    static constexpr int kIconHeight = 60;

private slots:
    void deviceChanged(int state, QString name, QString address);
    void stateChanged(QList<VideohubState> states);
    void stateChanged(VideohubState state);
    void stateChanged(int inputs, int outputs);
    void videohubChanged(int index);
    void srcChanged(int row);
    void dstChanged(int row);

private:
    void setupUi();
    void initializeGui();
    void initializeHub();
    void selectSource(int input);
    static QIcon numberedIcon(int number, const QColor& fill);

    QVBoxLayout* m_verticalLayout = nullptr;
    QHBoxLayout* m_horizontalLayout = nullptr;
    ComboBox* m_videohubList = nullptr;
    ListWidget* m_srcList = nullptr;
    ListWidget* m_dstList = nullptr;
    Videohub* m_videohub = nullptr;
    QList<VideohubState> m_states;
};
