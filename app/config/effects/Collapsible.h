#pragma once
// One foldable effect editor of the input effect page: a header (fold, on/off, title, reset)
// and one row per parameter of the effect (numbers, switches, choices, colours, buttons). It
// edits the source's own effect model in place; the frame loop reads the same model, so every
// write is made under the engine's canvas-change mutex, between frames.
//
// Thread: the user-interface thread.

#include <QMap>
#include <QWidget>

class EffectModel;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class Frame;

struct Ui_Collapsible {
    QVBoxLayout* verticalLayout = nullptr;
    Frame* decoframe = nullptr;
    QGridLayout* Layout2 = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* collapseBtn = nullptr;
    QToolButton* enabledBtn = nullptr;
    QSpacerItem* spacer = nullptr;
    QToolButton* resetBtn = nullptr;
    QFrame* widgetFrame = nullptr;
    void setupUi(QWidget* editor);
};

class Collapsible : public QWidget {
    Q_OBJECT
public:
    Collapsible(EffectModel* model, QWidget* parent = nullptr);
    ~Collapsible() override;

    EffectModel* model() const { return m_model; }
    bool isExpanded() const { return m_expanded; }
    Ui_Collapsible& form() { return ui; }
    QLabel* title() const { return m_title; }
    // The object that reaches a parameter's controls (a row object, colour or push button).
    QWidget* row(const QString& name) const { return m_rows.value(name); }
    static void clearLayout(QLayout* layout);

signals:
    void effectChanged();
    void collapseChange();

public slots:
    void visibleEffect(bool on);
    void resetEffect();
    void valueChanged(qreal value = 0, bool firstValue = true);
    void buttonClicked();
    void collapseChanged(bool expanded);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void store(const EffectModel& model);

    Ui_Collapsible ui;
    QMap<QString, QWidget*> m_rows;
    QList<QObject*> m_rowObjects;
    QVBoxLayout* m_parameters = nullptr;
    QHBoxLayout* m_colourRow = nullptr;
    QLabel* m_title = nullptr;
    EffectModel* m_model;
    bool m_expanded = false;
};
