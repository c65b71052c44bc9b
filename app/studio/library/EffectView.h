#pragma once
// The studio's effect library panel: a tree of the effect library's effects by category, with a
// search field, above the effect stack of the presented object. Entries are dragged onto the
// canvas or the timeline, or chosen in the window's Effect menu; an effect lands in the objects
// it is dropped on or that are selected, a generator becomes a canvas-sized "Generator" object
// of its own. Each addition or removal is one named undo step.
//
// While an entry is dragged over a receiver the panel keeps a drag object in the current scene
// (an empty shape for a generator, a bare effect otherwise) and lights the objects that would
// take the effect; neither reaches the undo history.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "app/studio/properties/EffectStackView.h"
#include "libkinetstudio/facade/DragDropHandler.h"

#include <QVariant>
#include <QWidget>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QTreeWidgetItem;
class QVBoxLayout;
class Frame;
class SearchLineEdit;
class Splitter;
class TreeWidget;

namespace KStudio {
class BaseEditor;
}

struct Ui_EffectView {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* label = nullptr;
    SearchLineEdit* lineEdit = nullptr;
    Frame* frame_2 = nullptr;
    Splitter* splitter = nullptr;
    TreeWidget* treeWidget = nullptr;
    EffectStackView* effectProperties = nullptr;
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

namespace Ui {
class EffectView : public Ui_EffectView {};
} // namespace Ui

class EffectView : public QWidget, public Ui::EffectView, public KStudio::DragDropHandler {
    Q_OBJECT
public:
    explicit EffectView(QWidget* parent = nullptr);
    ~EffectView() override;

    // Fills the tree from the engine's effect library (in the live program only the categories
    // an operator uses there, translated), connects the filter and registers the panel as the
    // tree's drag handler with the canvas and the timeline's two areas.
    void initialize();
    EffectStackView* effectStackView() const { return effectProperties; }

    QTreeWidgetItem* addRoot(const QString& name);
    QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const QString& name, const QVariant& data);
    QTreeWidgetItem* findTopLevelItem(const QString& name) const;

    bool onDragEnter(QEvent* event, QPointF& pos) override;
    void onDragLeave() override;
    bool onDragMove(KStudio::HandlerType type, unsigned int modifiers, QPointF& pos) override;
    void onDragDropped(KStudio::HandlerType type, QPointF& pos) override;

    KStudio::BaseEditor* createObject(QTreeWidgetItem* item, bool drag, KStudio::BaseEditor* parent);
    KStudio::BaseEditor* createEffect(QTreeWidgetItem* item, bool drag, KStudio::BaseEditor* parent);

    // The temporary object of the drag in progress; null between drags.
    KStudio::BaseEditor* dragObjectInScene() const { return dragObject; }

public slots:
    void textFilterChanged(QString text);
    void setEffect(QAction* action);
    void removeEffect();

private:
    KStudio::BaseEditor* effectTargetAt(const QPointF& pos) const;
    KStudio::BaseEditor* placeEffect(KStudio::BaseEditor* target, const QString& name, const QVariant& model,
                                     int startFrame, int endFrame, int zIndex, bool keyframes);

    KStudio::BaseEditor* dragObject = nullptr;
};
