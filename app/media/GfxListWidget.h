#pragma once
// The M/E browser of one slot: the studio projects this slot can play (the contents list),
// the scenes of the project loaded in the slot (the scene list), the slot's property panel and
// the transport bar. Making a contents entry current loads that project into the slot; the
// selections, transport buttons and toggles are bound to the slot's control values. The
// contents list is kept in the project's "MEDIA" object under the slot's display name; an
// entry whose file is gone is looked for by file name below the Contents folder.
//
// The scene list shows the scenes of the project the slot plays; choosing one makes the slot
// play it, and the scene buttons and menu add, duplicate, rename, remove and reorder scenes,
// saving the project each time. Projects made here (internal mode 1) open in the studio window
// ("Edit", a double click on its entry or the gear of the slot's tile), which locks the contents
// controls until the studio has saved; any other project is not opened, and a box says why. A
// project whose file another program changed is read again when the browser is shown or its
// entry clicked; while it is on air it plays on as it was read, the browser lists the file as it
// is on disk (scenes and kinets, marked so, not editable) and the project is read again the
// moment it leaves air, or at once when the operator chooses one of those scenes.
//
// The projects chosen in the contents browser are read on a worker, one pick at a time (a pick
// made while another's files are read follows them), and listed as they come.
//
// Thread: the user-interface thread (the reading of chosen projects excepted). Owns its form.

#include "app/common/ProgramWindow.h"
#include "app/media/IListWidget.h"
#include "app/media/BarPlay.h"
#include "app/media/TitleOnDisk.h"
#include "app/studio/library/ThumbnailQueue.h"

#include <QJsonArray>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

class CheckBox;
class Frame;
class Kinet;
class ListWidget;
class MediaGroup;
class MePropertyWidget;
class MediaSlider;
class MovieItem;
class QLabel;
class QListWidgetItem;
class QToolButton;
class SearchLineEdit;
class Splitter;

namespace KStudio {
class SceneEditor;
}

struct Ui_GfxListWidget {
    QWidget* widget;
    QToolButton* multiSelect;
    QLabel* label;
    SearchLineEdit* lineEdit;
    Frame* frame;
    Splitter* contentsSplitter;
    QWidget* contentsGroup;
    ListWidget* contentsList;
    QLabel* label_2;
    QToolButton* addContents;
    QToolButton* removeContents;
    Splitter* sceneSplitter;
    QWidget* sceneGroup;
    ListWidget* sceneList;
    QLabel* label_3;
    QToolButton* duplicateScene;
    QToolButton* addScene;
    QToolButton* removeScene;
    MePropertyWidget* propertyWidget;
    Frame* controlContainer;
    QToolButton* importMedia;
    MediaSlider* positionSlider;
    QToolButton* previous;
    QToolButton* previousFrame;
    QToolButton* play;
    QToolButton* nextFrame;
    QToolButton* next;
    QToolButton* playlist;
    QToolButton* repeat;
    QToolButton* autoTransition;
    QWidget* autoplayContainer;
    CheckBox* autoplay;
    CheckBox* autopause;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class GfxListWidget : public QWidget, public IListWidget, public BarPlay<GfxListWidget> {
    Q_OBJECT
public:
    explicit GfxListWidget(QWidget* parent = nullptr);
    ~GfxListWidget() override;

    // Restores the splitters and binds the browser to its slot's control values.
    void initModelBinding(int layout, int index);
    int layoutType() const override { return m_layout; }
    int layoutIndex() const override { return m_index; }
    QListWidget* listWidget() const override;
    MediaSlider* mediaSlider() const;
    Ui_GfxListWidget* form() const { return ui; }

    // The slot's "MEDIA" array (empty when absent).
    QJsonArray read() const;
    int itemCount() const;
    // Loads read() (one loaded signal per element); selections take effect afterwards. Files that
    // cannot be opened are dropped from the project's list.
    bool loadItems();
    void clearItems();
    void write();
    MovieItem* findItem(const QString& path) const;
    bool containsItems(const QString& path) const { return findItem(path) != nullptr; }
    static double itemDuration(const QListWidgetItem* item);
    // Whether the slot's project may be opened in the studio from here, and opening it.
    bool isEnableEdit(MediaGroup* group) const;
    // Why the studio here does not open the slot's project: empty when it does, or when the
    // slot has nothing to open.
    QString editRefusal(MediaGroup* group) const;
    void edit(MediaGroup* group, bool show);
    // The operator asks to edit the slot's project (null: this browser's slot), from whichever
    // control: the studio opens it, shown, or a box says why it does not. False when not opened.
    bool askEdit(MediaGroup* group);

    bool isDrawPosition() const override { return false; }
    // The projects of a pick are read or wait to be.
    bool isLoading() const { return m_imports.isReading(); }

signals:
    // One project element processed: the layout type and 1.
    void loaded(int type, int step);

public slots:
    void importMedia();
    // Appends an entry per element that can be opened; the number of those that cannot.
    int loadMedia(const QJsonArray& elements);
    void contentsItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void sceneItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void addContents();
    void removeContents();
    void durationContents();
    void duplicateScene();
    void addScene();
    void removeScene();
    void renameScene();
    void currentRowChange(int row) override;
    void currentSceneChange(int row);
    void positionChange(int value);
    void textFilterChanged(const QString& text);
    void showContextMenu(const QPoint& pos);
    // Stores a scene that the studio saved.
    void gfxKinetSave(QString path);
    void selectModeChange(bool value);
    void itemClick(QListWidgetItem* item);
    void itemDoubleClick(QListWidgetItem* item);
    void previousFrame();
    void nextFrame();
    void sliderPress();
    void contentsItemMove(QListWidgetItem* src, QListWidgetItem* dst);
    void sceneItemMove(QListWidgetItem* src, QListWidgetItem* dst);

private:
    // The slot's scene source, or null.
    Kinet* kinet() const;
    // Plays the entry's project, chosen scene current where the project has it (else its last).
    void playContents(QListWidgetItem* current, const QString& scene);
    // Lists the scenes of what the slot plays, chosen current where there (else the file's last).
    void rebuildScenes(const QString& chosen = QString());
    // The entry's project read again, the scene the slot plays kept where the file still has it.
    void readAgain(QListWidgetItem* current);
    // Reads the slot's project again when another program changed its file since this one
    // last read or wrote it, as choosing its entry does. A project open in the studio window
    // keeps what it plays; one on air too, and the file is listed as on disk until it is off.
    void rereadChangedTitle();
    // The scene list and panel show the file on disk while the slot plays an older copy on air;
    // dropDiskCopy() shows what plays again.
    void listDiskCopy(Kinet* source);
    void dropDiskCopy();
    bool listsDiskCopy() const { return m_onDisk.document() != nullptr; }
    // While the file on disk is listed: reads the project again once it is off air.
    void offAirCheck();
    // A scene of the file on disk chosen: the project is read again and plays that scene.
    void playSceneOnDisk(const QString& name);
    QListWidgetItem* addSceneEntry(KStudio::SceneEditor* scene);
    void showSceneMenu(const QPoint& pos);
    // Asks for a scene name ("Scene N" proposed); empty when cancelled.
    QString askSceneName(const QString& title);
    bool sceneLimitReached(Kinet* source);
    void setContentsLocked(bool locked);
    // The entry of the file, or null (the refusal told as attempt says).
    MovieItem* makeItem(const QString& path, ProgramWindow::FileAttempt attempt,
                        ProgramWindow::FilePick pick = ProgramWindow::NoPick) const;
    // A project of a pick read: listed (once), or told.
    void importRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail, quint64 pick);
    // A pick's projects are all read: the list written, its first entry current when none is.
    void importEnded();
    QString displayName() const;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    MediaGroup* group() const;
    // The scene column's heading, shortened to the room it has (which it never widens).
    void setSceneHeading(const QString& text, const QString& tip);
    void fitSceneHeading();

    Ui_GfxListWidget* ui;
    TitleOnDisk m_onDisk;
    const Kinet* m_onDiskFor = nullptr; // the source playing the older copy (compared only)
    QTimer m_offAirWatch;
    const QSize thumbnailSize{140, 78};
    // The projects picked in the contents browser, read on a worker.
    ThumbnailQueue m_imports{thumbnailSize};
    bool itemsLoaded = false;
    int m_layout = -1;
    int m_index = -1;
    QString rememberedPath;
    QString m_sceneHeading;
};
