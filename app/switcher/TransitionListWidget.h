#pragma once
// The transition browser, the second page beside the switcher panel: the built-in and the
// user's own transition scenes, and for the background bus the stinger scenes with the clip
// chooser. OK puts the chosen scene into the transition panel that opened the browser once a
// worker has read its file into a copy, from which the scene is built (a file on a slow share
// keeps the window answering and is opened once; an OK while one is read follows it); one that
// cannot be opened then is told each time it is chosen and the panel keeps what it has. Opening a project lets the reads under way go. A scene file of the user's
// own that cannot be opened is told (once a run) and drops out of the list.
//
// Thread: the user-interface thread.

#include "app/studio/library/ThumbnailQueue.h"
#include "app/switcher/TransitionWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class Frame;
class ListWidget;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QListWidgetItem;
class QVBoxLayout;
class SearchLineEdit;
class StingerEditor;
class TabWidget;

class Ui_TransitionListWidget {
    Q_DECLARE_TR_FUNCTIONS(TransitionListWidget)
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    TabWidget* tabWidget = nullptr;
    QWidget* Transition = nullptr;
    QWidget* widget_2 = nullptr;
    QLabel* name = nullptr;
    QLabel* label = nullptr;
    SearchLineEdit* transitionSearch = nullptr;
    ListWidget* listWidget = nullptr;
    QWidget* Stinger = nullptr;
    QWidget* widget_3 = nullptr;
    QLabel* stingerName = nullptr;
    QLabel* label_2 = nullptr;
    SearchLineEdit* stingerSearch = nullptr;
    ListWidget* stingerList = nullptr;
    StingerEditor* stingerEditor = nullptr;
    Frame* frame = nullptr;
    QWidget* widget = nullptr;
    QDialogButtonBox* okCancel = nullptr;

    void setupUi(QWidget* browser);
    void retranslateUi(QWidget* browser);
};

class TransitionListWidget : public QWidget {
    Q_OBJECT
public:
    explicit TransitionListWidget(QWidget* parent = nullptr);
    ~TransitionListWidget() override;

    // Attaches the browser to the panel it chooses for; fromButton: opened by the gear button.
    void seCurrentItem(TransitionWidget* panel, bool fromButton);
    TransitionWidget* currentPanel() const { return m_panel; }
    bool currentFlag() const { return m_fromButton; }

    int itemCount() const;
    void loadItems();
    void clearItems();
    // The user's own transition scenes ("ContentsList", "Transition").
    QStringList contentsFiles() const;
    void loadItem(ListWidget* list, const QString& path, bool isDefault, bool emitLoaded);
    void updateContentSetting();

    Ui_TransitionListWidget* form() const { return ui; }
    // A file chosen with OK is being read, or waits for one that is.
    bool isReading() const { return m_reads.isReading(); }

signals:
    void loaded(int kind, int steps);

public slots:
    void textFilterChanged(QString text);
    void stingerChange(QListWidgetItem* current, QListWidgetItem* previous);
    void itemEnter(QListWidgetItem* item);
    void accepted();
    void rejected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList(ListWidget* list);
    bool stingerShown() const;
    bool readsFor(const TransitionWidget* panel) const;
    void chosenRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail, quint64 pick);

    Ui_TransitionListWidget* ui;
    QSize m_thumbnailSize{80, 45};
    QPointer<TransitionWidget> m_panel;
    bool m_fromButton = false;
    QWidget* m_stingerPage = nullptr;
    // The files chosen with OK, read on a worker into copies of their own (kept for the run: the
    // scenes built from them keep their document's path), and the panel each pick is for.
    QTemporaryDir m_copies{QDir::temp().filePath(QStringLiteral("tornquil-transitions-XXXXXX"))};
    ThumbnailQueue m_reads{m_thumbnailSize};
    QHash<quint64, QPointer<TransitionWidget>> m_readsFor;
};
