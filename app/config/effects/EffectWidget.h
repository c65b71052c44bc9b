#pragma once
// The effect page of the input configuration dialog: one foldable editor per effect of the
// slot's source, in a scroll area. A change requests a fresh frame of the source, so the
// engine shows it even while the source is paused.
//
// Thread: the user-interface thread.

#include <QList>
#include <QWidget>

class Collapsible;
class EffectModel;
class MediaGroup;
class QScrollArea;

class EffectWidget : public QWidget {
    Q_OBJECT
public:
    explicit EffectWidget(QWidget* parent = nullptr);
    ~EffectWidget() override;

    // (Re)builds the page for the slot.
    void initLayout(int layoutType, int layoutIndex);
    void addEffectWidget(QWidget* parent, EffectModel& model);
    const QList<Collapsible*>& editors() const { return m_editors; }
    QScrollArea* scrollArea() const { return m_scroll; }

public slots:
    void effectChange();
    void collapseChanged();
    void mediaChanged(int notify, MediaGroup* media);

private:
    QWidget* rebuildFrame();

    QList<Collapsible*> m_editors;
    QScrollArea* m_scroll = nullptr;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
};
