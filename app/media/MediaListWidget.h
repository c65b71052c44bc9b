#pragma once
// The clip, still or audio browser of one slot: the slot's media files as a grid of
// thumbnails with a filter row above and a transport bar below. Making an entry current loads
// its file into the slot; the transport controls are bound to the slot's control values, so
// shortcuts, macros and the remote drive the same controls as the mouse. The list is kept in
// the project's "MEDIA" object under the slot's display name. Files come in by the import
// button, by drops and by watch folders; added files are probed on a worker of Qt's global
// pool, one pick at a time (ThumbnailQueue), and appear one by one.
//
// Thread: the user-interface thread (the probing of added files excepted). Owns its form.

#include "app/media/IListWidget.h"
#include "app/media/BarPlay.h"
#include "app/studio/library/ThumbnailQueue.h"

#include <QJsonArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class CheckBox;
class Frame;
class ListWidget;
class MediaPreset;
class MediaSlider;
class MovieItem;
class QLabel;
class QListWidgetItem;
class QToolButton;
class SearchLineEdit;

struct Ui_MediaListWidget {
    QWidget* widget;
    QToolButton* multiSelect;
    QLabel* label;
    SearchLineEdit* lineEdit;
    Frame* frame;
    ListWidget* listWidget;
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
    void setToolTips();
};

class MediaListWidget : public QWidget, public IListWidget, public BarPlay<MediaListWidget> {
    Q_OBJECT
public:
    explicit MediaListWidget(QWidget* parent = nullptr);
    ~MediaListWidget() override;

    // Binds the browser to its slot's control values and play position.
    void initModelBinding(int layout, int index);
    int layoutType() const override { return m_layout; }
    int layoutIndex() const override { return m_index; }
    QListWidget* listWidget() const override;
    MediaSlider* mediaSlider() const;
    Ui_MediaListWidget* form() const { return ui; }

    // The slot's "MEDIA" array, or in a sample project its Demo folder's files.
    QJsonArray read() const;
    int itemCount() const;
    // Loads read() on this thread (one loaded signal per element) and writes the section back.
    bool loadItems();
    void clearItems();
    // Probes path and appends it; false (nothing appended) when it does not load.
    bool loadItem(const QString& path, double duration);
    // Stores the list as the slot's "MEDIA" array.
    void write();
    MovieItem* findItem(const QString& path) const;
    bool containsItems(const QString& path) const { return findItem(path) != nullptr; }
    // Files of the own kind among files (lower-cased suffix in the kind's extension list).
    QStringList mediaOfKind(const QStringList& files) const;
    // The playing time of an entry (seconds; 10 until set) and the preset it loads with.
    static double itemDuration(const QListWidgetItem* item);
    static void setItemDuration(QListWidgetItem* item, double seconds);
    bool isLoading() const;

    bool isDrawPosition() const override { return false; }

signals:
    // One project element processed (loaded or dropped): the layout type and 1.
    void loaded(int type, int step);
    // loadMedia took files (those of the browser's kind) with a wait of waitMs before each.
    void loadRequested(const QStringList& files, int waitMs);

public slots:
    // The Open dialog; the files picked are added as a background load, after those of the
    // loads that run or wait, so that the caller never waits.
    void importMedia();
    // Adds the files of the browser's kind as a background load, waitMs before each file; while
    // a load runs the files follow it, so the caller never waits.
    void loadMedia(const QStringList& files, int waitMs = 0);
    void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void currentRowChange(int row) override;
    void showContextMenu(const QPoint& pos);
    void positionChange(int value);
    void textFilterChanged(const QString& text);
    void selectModeChange(bool value);
    void itemClick(QListWidgetItem* item);
    void previousFrame();
    void nextFrame();
    void sliderPress();
    void itemMove(QListWidgetItem* src, QListWidgetItem* dst);

private:
    // The per-element step of a background load: each probed file is listed or told.
    // pick: the operator's pick the file came with (ProgramWindow::FilePick).
    void appendProbed(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail, quint64 pick);
    // The end of a pick: the list written, its first entry current when none is.
    void loadFinish();
    void endLoad(bool writing);
    // The files of the pick are probed after those of the picks that run or wait.
    void queueLoad(const QStringList& files, int waitMs);
    void setStepButtons(int value);
    QString displayName() const;
    QStringList kindExtensions() const;
    void durationOfSelected();
    void removeSelected();

    Ui_MediaListWidget* ui;
    const QSize thumbnailSize{140, 78};
    bool itemsLoaded = false;
    int m_layout = -1;
    int m_index = -1;
    QString rememberedPath;
    // The background loads: the files picked, dropped or found in a watch folder.
    ThumbnailQueue loads{thumbnailSize};
};
