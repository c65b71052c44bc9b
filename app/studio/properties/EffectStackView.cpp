/*
 * Shows the effect editors of one object at a time. Each object owns a page holding a scroll area,
 * whose content widget is the direct parent of one CollapsibleWidget per effect; page 0 of the
 * stack is the empty one. presentView picks the object in m_presented, matches its editors to its
 * effects, refreshes and sorts them, then raises the page. Dragging starts in eventFilter, which
 * records the press, continues in mouseMoveEvent and startDrag, and reorders the effects in
 * dragMoveEvent while the pointer is still moving, so the drop itself has nothing left to do.
 */
#include "app/studio/properties/EffectStackView.h"

#include "app/studio/properties/CollapsibleWidget.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using KStudio::BaseEditor;

namespace {

const QString kEffectFormat = QStringLiteral("effect");

QScrollArea* scrollAreaOf(QWidget* page)
{
    // Direct children only, so a scroll area nested inside an effect's editor is not taken for the
    // page's own. Null for a page that addPageWidget has not built yet, and contentOf passes that
    // null on.
    return page ? page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* contentOf(BaseEditor* object)
{
    QScrollArea* area = scrollAreaOf(object ? object->effectPage() : nullptr);
    return area ? area->widget() : nullptr;
}

QVBoxLayout* newContentLayout(QWidget* content)
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

QList<CollapsibleWidget*> editorsOf(QWidget* content)
{
    // Returns a copy in child order, not display order, so callers may drop editors while looping
    // over it. An editor counts for as long as the content widget is its parent.
    return content ? content->findChildren<CollapsibleWidget*>(QString(), Qt::FindDirectChildrenOnly)
                   : QList<CollapsibleWidget*>();
}

bool isGenerator(const CollapsibleWidget* editor)
{
    KStudio::EffectEditor* effect = editor ? editor->effectEditor() : nullptr;
    return effect && effect->effect().categoryName() == QLatin1String("Generator");
}

BaseEditor* parentOf(BaseEditor* object)
{
    return object ? object->parentEditor() : nullptr;
}

} // namespace

// Sorts by descending z-index: 1, 3, 2 becomes 3, 2, 1. The strict comparison is what std::sort
// requires for equal elements. Neither pointer is checked, so both editors need a live effect.
bool caseIndex(CollapsibleWidget* a, CollapsibleWidget* b)
{
    return a->effectEditor()->zIndex() > b->effectEditor()->zIndex();
}

void Ui_EffectStackView::setupUi(QWidget* stack)
{
    if (stack->objectName().isEmpty())
        stack->setObjectName(QStringLiteral("EffectStackView"));
    stack->resize(650, 438);
    verticalLayout_2 = new QVBoxLayout(stack);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(stack);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    emptyPage = new QWidget();
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    // Must be added first: presentView selects index 0 when there is nothing to show.
    stackedWidget->addWidget(emptyPage);
    verticalLayout_2->addWidget(stackedWidget);
}

EffectStackView::EffectStackView(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    setStyleSheet(getStyleSheet());
    setAcceptDrops(true);
}

EffectStackView::~EffectStackView()
{
    // The pages belong to their objects, which delete them: hand them back before the stacked
    // widget takes its children with it.
    for (int i = ui.stackedWidget->count() - 1; i >= 0; --i) {
        // Counting down keeps the indexes still to be visited valid as pages are taken out.
        QWidget* page = ui.stackedWidget->widget(i);
        if (page == ui.emptyPage)
            continue;
        ui.stackedWidget->removeWidget(page);
        // QStackedWidget::removeWidget leaves the page's parent unchanged, so without this the
        // stack would still delete it.
        page->setParent(nullptr);
    }
}

QString EffectStackView::getStyleSheet()
{
    // The colour is written into the sheet as a fixed name, unlike the palette() references, which
    // the style sheet engine resolves.
    const QString window = QApplication::palette().color(QPalette::Current, QPalette::Window).name();
    const QString frames =
        QStringLiteral("QFrame#decoframe {border-top-left-radius:5px;border-top-right-radius:5px;"
                       "border-bottom:2px solid palette(mid);border-top:1px solid palette(light);}"
                       " QFrame#decoframe[active=\"true\"] {background: %1;}")
            .arg(window);
    const QString headers = QStringLiteral("QFrame#frame {margin-bottom:2px;border-top-left-radius:5px;"
                                           "border-top-right-radius:5px;}  QFrame#frame[target=\"true\"] "
                                           "{background: palette(highlight);}");
    return frames + headers;
}

void EffectStackView::presentView(BaseEditor* editor)
{
    // While hidden, the request is dropped entirely and m_presented keeps its previous object.
    if (isHidden())
        return;
    if (!editor) {
        m_presented = nullptr;
        ui.stackedWidget->setCurrentIndex(0);
    } else if (editor->editorType() == KStudio::EditorEffect) {
        // Selecting an effect presents the object that carries it; an effect without an owner
        // leads to the empty page.
        m_presented = editor->parentEditor();
        if (!m_presented)
            ui.stackedWidget->setCurrentIndex(0);
    } else {
        m_presented = editor;
    }
    if (m_presented) {
        // The order matters: editors of effects that are gone must be dropped before the next two
        // calls ask the remaining ones for their values and z-indexes.
        listEffectsOf(m_presented);
        showEffectValues();
        sortEffectWidget();
        QWidget* page = m_presented->effectPage();
        // A page that is not in the stack gives -1, and the current page then stays in front.
        const int index = page ? ui.stackedWidget->indexOf(page) : -1;
        if (index >= 0)
            ui.stackedWidget->setCurrentIndex(index);
    }
    keyframeStatus(m_presented);
}

void EffectStackView::listEffectsOf(BaseEditor* object)
{
    if (!object || !object->effectPage())
        return;
    // Works in two passes: the first drops stale editors and notes the effects that already have
    // one, the second adds editors for the rest. Calling it again for an unchanged object
    // therefore adds no duplicates. Preview effects get no editor.
    QList<BaseEditor*> carried;
    for (KStudio::BaseLayer* layer : object->effectEditors())
        if (auto* effect = dynamic_cast<BaseEditor*>(layer); effect && !effect->isPreviewType())
            carried << effect;
    // An editor of an effect the object no longer carries goes without asking its effect
    // anything (the pointer is only compared).
    QList<BaseEditor*> listed;
    for (CollapsibleWidget* editor : editorsOf(contentOf(object))) {
        if (carried.contains(editor->effectEditor()))
            listed << editor->effectEditor();
        else
            dropEditor(editor);
    }
    for (BaseEditor* effect : carried)
        if (!listed.contains(effect))
            addEffectWidget(effect);
}

void EffectStackView::showEffectValues()
{
    for (CollapsibleWidget* editor : collapsibleWidgets())
        editor->updateObject();
}

QList<CollapsibleWidget*> EffectStackView::collapsibleWidgets() const
{
    return editorsOf(contentOf(m_presented));
}

// Sorts the presented object only. An editor added to another object's page keeps its inserted
// place until presentView shows that object.
void EffectStackView::sortEffectWidget()
{
    QList<CollapsibleWidget*> list = collapsibleWidgets();
    if (list.isEmpty())
        return;
    std::sort(list.begin(), list.end(), caseIndex);
    BaseEditor* owner = parentOf(list.first()->effectEditor());
    QWidget* content = contentOf(owner);
    if (!content || !content->layout())
        return;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, and it also discards the old stretch, which would otherwise pile up with each
    // sort.
    delete content->layout();
    QVBoxLayout* layout = newContentLayout(content);
    for (CollapsibleWidget* editor : list) {
        // Generators go to the top whatever their z-index: A (3), generator G (2), B (1) are laid
        // out as G, A, B.
        if (isGenerator(editor))
            layout->insertWidget(0, editor);
        else
            layout->addWidget(editor);
    }
    // Takes up the spare height, so the editors keep together at the top.
    layout->addStretch(10000);
}

void EffectStackView::keyframeStatus(BaseEditor* editor)
{
    QWidget* content = contentOf(editor);
    if (!content)
        return;
    for (CollapsibleWidget* widget : editorsOf(content))
        widget->updateKeyframeStatus(editor);
}

void EffectStackView::addPageWidget(BaseEditor* object)
{
    QWidget* page = object ? object->effectPage() : nullptr;
    if (!page)
        return;
    // Page contents and stack entry are tested separately, so a repeated call adds neither twice,
    // and a page removed earlier returns with its editors. The content widget has no layout until
    // the first effect is added.
    if (!scrollAreaOf(page)) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* area = new QScrollArea(page);
        area->setObjectName(object->name() + QStringLiteral("_scrollArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(new QWidget());
        layout->addWidget(area);
    }
    if (ui.stackedWidget->indexOf(page) < 0)
        ui.stackedWidget->addWidget(page);
}

void EffectStackView::removePageWidget(BaseEditor* object)
{
    QWidget* page = object ? object->effectPage() : nullptr;
    if (!page || ui.stackedWidget->indexOf(page) < 0)
        return;
    ui.stackedWidget->removeWidget(page);
    // The page belongs to the object, so it must not stay a child of the stack, which would delete
    // it along with itself.
    page->setParent(nullptr);
    if (m_presented == object)
        m_presented = nullptr;
}

void EffectStackView::addEffectWidget(BaseEditor* effect)
{
    auto* model = dynamic_cast<KStudio::EffectEditor*>(effect);
    BaseEditor* owner = parentOf(effect);
    if (!model || !owner || !owner->effectPage())
        return;
    // Builds the page on demand, so an effect can be added before its object was ever presented.
    if (!scrollAreaOf(owner->effectPage()))
        addPageWidget(owner);
    QWidget* content = contentOf(owner);
    if (!content)
        return;
    if (!content->layout())
        newContentLayout(content);
    auto* editor = new CollapsibleWidget(model, model->effect(), content);
    const QList<CollapsibleWidget*> existing = editorsOf(content);
    // The new editor is already a child of content and so is in this list, hence the test against
    // itself. When the first child is a generator, the new editor goes below it at index 1,
    // otherwise to index 0.
    const bool generatorFirst = !existing.isEmpty() && existing.first() != editor && isGenerator(existing.first());
    if (auto* layout = qobject_cast<QBoxLayout*>(content->layout()))
        layout->insertWidget(generatorFirst ? 1 : 0, editor);
    editor->installEventFilter(this);
    connect(editor, &CollapsibleWidget::collapseChange, this, &EffectStackView::collapseChanged);
    sortEffectWidget();
    if (ui.stackedWidget->indexOf(owner->effectPage()) >= 0)
        ui.stackedWidget->setCurrentWidget(owner->effectPage());
}

void EffectStackView::removeEffectWidget(BaseEditor* effect)
{
    // The page is found through the effect's parent, so this has to run while the effect is alive
    // and still attached to its object.
    BaseEditor* owner = parentOf(effect);
    QWidget* page = owner ? owner->effectPage() : nullptr;
    if (!page)
        return;
    if (!scrollAreaOf(page))
        addPageWidget(owner);
    QWidget* content = contentOf(owner);
    for (CollapsibleWidget* editor : editorsOf(content)) {
        if (editor->effectEditor() != effect)
            continue;
        dropEditor(editor);
        sortEffectWidget();
        return;
    }
}

void EffectStackView::dropEditor(CollapsibleWidget* editor)
{
    // Otherwise the next mouse move could start a drag with an editor that is about to be deleted.
    if (m_pressed == editor) {
        m_pressed = nullptr;
        m_dragged = nullptr;
    }
    // The removal may come from inside the editor's own slot ("Delete Effect"): it leaves the
    // page now and goes once that slot has returned.
    if (QWidget* content = editor->parentWidget(); content && content->layout())
        content->layout()->removeWidget(editor);
    editor->hide();
    editor->removeEventFilter(this);
    editor->disconnect(this);
    // Without a parent the editor no longer appears in editorsOf, so a sort before the deferred
    // deletion cannot put it back in the layout.
    editor->setParent(nullptr);
    editor->deleteLater();
}

void EffectStackView::moveEffectWidget(BaseEditor* from, BaseEditor* to, BaseEditor* effect)
{
    QWidget* source = contentOf(from);
    QWidget* target = contentOf(to);
    if (!source || !target)
        return;
    CollapsibleWidget* moved = nullptr;
    for (CollapsibleWidget* editor : editorsOf(source))
        if (editor->effectEditor() == effect)
            moved = editor;
    if (!moved)
        return;
    if (source->layout())
        source->layout()->removeWidget(moved);
    if (!target->layout())
        newContentLayout(target);
    // Reparenting hides a widget, which is why show() follows.
    moved->setParent(target);
    if (auto* layout = qobject_cast<QBoxLayout*>(target->layout()))
        layout->insertWidget(0, moved);
    moved->show();
    sortEffectWidget();
}

void EffectStackView::collapseChanged()
{
    sortEffectWidget();
}

bool EffectStackView::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<CollapsibleWidget*>(watched);
    if (!editor || event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    // Generators keep their place at the top and cannot be dragged. Returning false lets the press
    // go on to the editor.
    if (isGenerator(editor)) {
        m_pressed = nullptr;
        m_dragged = nullptr;
        return false;
    }
    QWidget* header = editor->form().frame;
    QLabel* title = editor->title();
    // The press position is relative to the editor and has to be mapped into the header and the
    // title before testing. Only a left press on one of them arms a drag.
    const bool onHeader = header && header->rect().contains(header->mapFrom(editor, press->pos()));
    const bool onTitle = title && title->isVisible() && title->rect().contains(title->mapFrom(editor, press->pos()));
    if (press->button() == Qt::LeftButton && (onHeader || onTitle)) {
        // Stored in global coordinates because mouseMoveEvent, which measures the distance,
        // belongs to a different widget.
        m_pressPoint = press->globalPos();
        m_dragged = editor->effectEditor();
        m_pressed = editor;
        m_firstMove = true;
    } else {
        // (0, 0) stands for "no press" and is tested as such in mouseMoveEvent.
        m_pressPoint = QPoint(0, 0);
        m_pressed = nullptr;
        m_dragged = nullptr;
    }
    press->accept();
    return true;
}

void EffectStackView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton) && m_pressPoint != QPoint(0, 0)
        && (event->globalPos() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QWidget::mouseMoveEvent(event);
}

void EffectStackView::startDrag()
{
    CollapsibleWidget* editor = m_pressed;
    // Grabbed before dragingStart(), so nothing that call changes can show up in the drag picture.
    const QPixmap picture = editor->grab(editor->rect());
    editor->dragingStart();
    auto* drag = new QDrag(this);
    drag->setPixmap(picture);
    auto* data = new QMimeData;
    // The data serves as a format marker for dragEnterEvent; which effect is being moved is kept
    // in m_dragged and m_pressed.
    data->setData(kEffectFormat, QByteArray());
    drag->setMimeData(data);
    drag->setHotSpot(editor->mapFromGlobal(QCursor::pos()));
    // exec() processes events until the drag ends, and dropEditor may delete the editor meanwhile;
    // the guarded pointer then becomes null.
    QPointer<CollapsibleWidget> guard(editor);
    drag->exec(Qt::MoveAction);
    if (guard)
        guard->dragingFinish();
    m_pressed = nullptr;
    m_pressPoint = QPoint(0, 0);
    update();
}

void EffectStackView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = nullptr;
    m_dragged = nullptr;
    QWidget::mouseReleaseEvent(event);
}

void EffectStackView::paintEvent(QPaintEvent*) {}

void EffectStackView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(kEffectFormat))
        event->acceptProposedAction();
}

void EffectStackView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (!m_dragged || !m_pressed)
        return;
    for (CollapsibleWidget* editor : collapsibleWidgets()) {
        if (editor == m_pressed || isGenerator(editor))
            continue;
        // Only the header band of an editor counts as a target, not its body: an editor at y = 120
        // with a 24-pixel header is hit from 120 to 143.
        const QRect hit(editor->mapTo(this, QPoint(0, 0)), editor->form().frame->size());
        if (!hit.contains(event->pos()))
            continue;
        KStudio::BaseLayer* layer = m_dragged->parent();
        BaseEditor* target = editor->effectEditor();
        if (!layer || target == m_dragged)
            return;
        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        // m_firstMove is set on press, so the first reordering of a drag is the one wrapped in an
        // undo collection. The collection opens before moveChild and closes after sort(), so it
        // spans all three calls.
        const bool first = m_firstMove;
        if (first && undo)
            undo->beginCollection(QStringLiteral("Effect Drag&Drop"));
        // Dragging the child at index 2 over the header of the one at index 0 calls moveChild(2,
        // 0).
        layer->moveChild(layer->indexOfChild(m_dragged), layer->indexOfChild(target));
        layer->zIndexing();
        layer->sort();
        if (first) {
            if (undo)
                undo->endCollection(true, false);
            m_firstMove = false;
        }
        return;
    }
}

void EffectStackView::dragLeaveEvent(QDragLeaveEvent*) {}

void EffectStackView::dropEvent(QDropEvent* event)
{
    // The effects were already reordered in dragMoveEvent, so the drop just has to be accepted.
    event->accept();
}
