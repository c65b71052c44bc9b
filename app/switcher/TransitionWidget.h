#pragma once
// The transition panel of one mix bus: a short row of scene thumbnails (six for the background,
// two for a keyer) and a duration slider. Each thumbnail owns the transition built from its
// scene; the highlighted one is handed to the bus of the panel's layer. A stinger fixes the
// duration to its clip's length and locks the slider. The gear button and a double click open
// the transition browser for this panel.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class GfxTransition;
class ITransition;
class ListWidget;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidgetItem;
class QToolButton;
class QVBoxLayout;
class Slider;

class Ui_TransitionWidget {
    Q_DECLARE_TR_FUNCTIONS(TransitionWidget)
public:
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    ListWidget* listWidget = nullptr;
    QFrame* frame_12 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* durationLabel = nullptr;
    Slider* durationSlider = nullptr;
    QToolButton* transitionSelect = nullptr;

    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

class TransitionWidget : public QWidget {
    Q_OBJECT
public:
    static const QStringList& defaultFiles();

    explicit TransitionWidget(QWidget* parent = nullptr);
    ~TransitionWidget() override;

    // layer: 0 the background bus, n the bus of DSK n. Also sets the item count (6 or 2).
    void setTransitionLayer(int layer);
    int layer() const { return m_layer; }
    int itemCount() const { return m_itemCount; }
    // The thumbnails of the stored scene files that are there, then of the defaults they do not
    // name, up to the item count. A stored file that does not load is told (once a run), leaves
    // the stored files and the next one takes its place.
    void loadItems();
    void clearItems();
    // Rebuilds every item's transition for the current project format; an item whose
    // transition does not load again is dropped, told and taken out of the stored files.
    void resetItems();
    QListWidgetItem* currentItem() const;
    QFont listWidgetFont() const;
    QSize thumbnailSize() const { return m_thumbnailSize; }
    // Puts newItem (holding its transition) in place of oldItem at the current row.
    void replaceItem(QListWidgetItem* newItem, QListWidgetItem* oldItem);
    // Appends a prepared item that holds its transition; the panel owns both from then on.
    void appendItem(QListWidgetItem* item);
    // The stored scene files of this panel ("ContentsList", "Transition_<layer>").
    QStringList contentsFiles() const;

    Ui_TransitionWidget* form() const { return ui; }

signals:
    void valueChanged(int row);
    void durationChanged(int ticks);
    void loaded(int kind, int steps);

public slots:
    void transitionChange(QListWidgetItem* current, QListWidgetItem* previous);
    void currentRowChange(int row);
    void localDurationChange(int ticks);
    void durationChange(int ticks);
    void itemEnter(QListWidgetItem* item);
    void showTransitionList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadMedia(const QString& path);
    // A file of the panel's that does not load: told as one read from its stored files (once a
    // run), and taken out of them.
    void refuse(const QString& path, const QString& why);
    // Hands the current row's transition to the bus, with a stinger's clip. While a take plays
    // the bus keeps the transition it plays (and a stinger its clip): the hand-over follows once
    // the take has ended (the panel follows the bus from before it asks), with the bus at rest.
    // A stinger's new clip is opened on a reader thread first, the bus keeping what it has
    // meanwhile: the hand-over follows once it is open (clipOpened). Once the bus holds the
    // current row's transition, the stinger it held before lets go of its clip and the
    // transitions of rows taken away meanwhile are deleted. True when the bus holds it.
    bool handToBus();
    bool putOnBus(GfxTransition* bus, ITransition* wanted);
    void clipOpened(ITransition* stinger, bool taken);
    void busStateChanged(int bus, int state);
    // The duration slider and label for the current row's transition.
    void showDuration();
    // The background bus, when the lever holds it, put at the lever's position with the
    // transition just handed over.
    void followLever();
    // Takes every transition of the panel off its bus (a take of one ends at once), before they
    // are destroyed or rebuilt.
    void releaseAll();
    // The transition of a row taken away: deleted at once, or once its bus has let go of it.
    void retire(QListWidgetItem* item);
    int controlLayout() const;
    int controlIndex() const;

    Ui_TransitionWidget* ui;
    QSize m_thumbnailSize{64, 36};
    int m_layer = 0;
    int m_itemCount = 6;
    // The duration set for the rows that are no stingers, in tenths of a second: by the slider,
    // a remote line, a macro or a project, whichever set it last.
    int m_duration = 8;
    bool m_showingDuration = false;
    // Transitions of rows taken away that the bus still played.
    std::vector<std::unique_ptr<ITransition>> m_retired;
    // The stinger whose clip the panel set last, and the one whose clip is being opened.
    ITransition* m_clipHolder = nullptr;
    ITransition* m_clipOpening = nullptr;
    bool m_handOverDue = false;
};
