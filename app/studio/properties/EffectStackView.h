#pragma once
// The effect stack: for the object presented in the studio, its effects as foldable editors in a
// scroll area, generators first and then the other effects from the highest stacking index down.
// Every object that can carry effects keeps its own page; the stack builds the page's contents,
// lists the pages and shows the presented object's one. The timeline feeds it with the object
// model's object-state notifications (pages and editors come and go with their objects). A
// presented object's page lists the effects the object carries, however they were made, and its
// editors show the values the effects hold; the studio window has them read again after each
// undo and redo.
//
// An effect's header bar dragged over another effect's header moves the effect there in its
// layer's child order; the first move of a gesture is one undo step "Effect Drag&Drop".
//
// Thread: the user-interface thread. Created by the effect library panel's form.

#include <QPoint>
#include <QWidget>

class CollapsibleWidget;
class QStackedWidget;
class QVBoxLayout;

namespace KStudio {
class BaseEditor;
}

struct Ui_EffectStackView {
    QVBoxLayout* verticalLayout_2 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* emptyPage = nullptr;
    void setupUi(QWidget* stack);
};

class EffectStackView : public QWidget {
    Q_OBJECT
public:
    explicit EffectStackView(QWidget* parent = nullptr);
    ~EffectStackView() override;

    static QString getStyleSheet();

    void presentView(KStudio::BaseEditor* editor);
    // The editors of the presented object's page show its effects' values and visibility as
    // the effects hold them now.
    void showEffectValues();
    void sortEffectWidget();
    void keyframeStatus(KStudio::BaseEditor* editor);
    void addPageWidget(KStudio::BaseEditor* object);
    void removePageWidget(KStudio::BaseEditor* object);
    void addEffectWidget(KStudio::BaseEditor* effect);
    void removeEffectWidget(KStudio::BaseEditor* effect);
    void moveEffectWidget(KStudio::BaseEditor* from, KStudio::BaseEditor* to, KStudio::BaseEditor* effect);
    QList<CollapsibleWidget*> collapsibleWidgets() const;

    KStudio::BaseEditor* presented() const { return m_presented; }
    QStackedWidget* stackedWidget() const { return ui.stackedWidget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void collapseChanged();

private:
    void startDrag();
    // The page of the object lists exactly the effects it carries (not drag objects).
    void listEffectsOf(KStudio::BaseEditor* object);
    // Takes the editor off its page and deletes it once the events in hand are done.
    void dropEditor(CollapsibleWidget* editor);

    Ui_EffectStackView ui;
    KStudio::BaseEditor* m_presented = nullptr;
    CollapsibleWidget* m_pressed = nullptr;
    QPoint m_pressPoint;
    KStudio::BaseEditor* m_dragged = nullptr;
    bool m_firstMove = false;
};

bool caseIndex(CollapsibleWidget* a, CollapsibleWidget* b);
