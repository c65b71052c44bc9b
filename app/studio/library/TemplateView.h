#pragma once
// The studio's object template library: every template of the user's template folder as a
// thumbnail whose preview movie scrubs under the pointer, filtered by name, deleted from the
// context menu, and dragged onto the canvas or the timeline to make its objects in the current
// scene. While a template is dragged over a target, a transparent placeholder of its size
// follows the pointer and snaps; the drop puts the template's objects in its place as one undo
// step, "Add Template", with the placeholder's stacking place and frames.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/clipboard/ObjectTemplateData.h"
#include "libkinetstudio/facade/DragDropHandler.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class Frame;
class ListWidget;
class QLabel;
class QListWidget;
class SearchLineEdit;

namespace KStudio {
class BaseEditor;
}

class TemplateView : public QWidget, public KStudio::DragDropHandler {
    Q_OBJECT
public:
    // The bottom strip of an entry (its caption) does not scrub.
    static constexpr int CaptionStrip = 13;

    explicit TemplateView(QWidget* parent = nullptr);
    ~TemplateView() override;

    // Registers with the three drop targets and lists the template folder.
    void initialize();
    bool isInitialized() const { return m_initialized; }
    void prepareView();
    void prepareView(const QString& name, const std::vector<KStudio::ObjectTemplateData>* objects);
    void removeItem(const QString& name);
    void clearView();
    // The pointer rests on an entry.
    bool isDrawPosition() const { return m_drawPosition; }
    static void fileList(const QString& pattern, QStringList& files);
    QStringList names() const;

    QListWidget* list() const;
    SearchLineEdit* searchField() const { return m_lineEdit; }
    KStudio::BaseEditor* placeholder() const { return m_dragPreview; }

    bool onDragEnter(QEvent* event, QPointF& point) override;
    void onDragLeave() override;
    bool onDragMove(KStudio::HandlerType target, unsigned int value, QPointF& point) override;
    void onDragDropped(KStudio::HandlerType target, QPointF& point) override;

public slots:
    void selectionChanged();
    void textFilterChanged(const QString& text);
    void slotShowContextMenuForWidget(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addEntry(const QString& name, const std::vector<KStudio::ObjectTemplateData>& objects);
    void stopAll();

    Frame* m_frame = nullptr;
    QLabel* m_label = nullptr;
    SearchLineEdit* m_lineEdit = nullptr;
    Frame* m_line = nullptr;
    ListWidget* m_listWidget = nullptr;
    QString m_templateName;
    KStudio::BaseEditor* m_dragPreview = nullptr;
    bool m_drawPosition = false;
    bool m_initialized = false;
};
