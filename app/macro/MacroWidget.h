#pragma once
// The macro panel of the main window, a side panel of fixed width with three pages: "Create
// Macros" while there are none, the macro list with single and group play (play list and
// repeat, bound two-way to "MACRO PLAYLIST" and "MACRO REPEAT"), and the editor of one macro:
// its hotkey and its steps, which are added, removed, duplicated, moved (buttons or dragging),
// recorded from live operation and played. The panel owns no macro data: every change goes to
// the macro manager. It keeps the main window's macro menu in step (WindowManager::
// updateMacroFiles) and saves the macro file when the project is saved (write()).
//
// Thread: the user-interface thread.

#include "app/control/Model.h"

#include <QKeySequence>
#include <QMap>
#include <QString>
#include <QWidget>

class KeySequenceEdit;
class MacroGroupItem;
class MacroItem;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;
class QLabel;
class SimpleListWidget;

struct Ui_MacroWidget {
    QGridLayout* gridLayout_3;
    QStackedWidget* stackedWidget;
    QWidget* page;
    QToolButton* createMacroClose;
    QToolButton* createMacros;
    QWidget* page_3;
    QToolButton* macroClose;
    SimpleListWidget* projectList;
    QToolButton* newMacro;
    QToolButton* removeMacro;
    QToolButton* groupPlay;
    QToolButton* groupPlaylist;
    QToolButton* groupRepeat;
    QWidget* page_2;
    QToolButton* gotoProjectList;
    QLabel* label;
    KeySequenceEdit* keySequence;
    QToolButton* deleteHotkey;
    SimpleListWidget* macroList;
    QToolButton* addAction;
    QToolButton* removeAction;
    QToolButton* duplicate;
    QToolButton* upAction;
    QToolButton* downAction;
    QToolButton* recording;
    QToolButton* play;

    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
};

class MacroWidget : public QWidget {
    Q_OBJECT
public:
    enum Page { NoMacroPage = 0, ListPage = 1, EditorPage = 2 };

    explicit MacroWidget(QWidget* parent = nullptr);
    ~MacroWidget() override;

    void initModelBinding();
    void loadItems();
    void clearItems();
    // Saves the macros in row order; a failure is shown to the operator and the previous
    // file stays as it was. False when the file could not be written.
    bool write();

    Ui_MacroWidget* form() const { return ui; }
    int playRowIndex() const { return playRow; }
    // The row widgets of the two lists.
    MacroGroupItem* macroRow(int row) const;
    MacroItem* stepRow(int row) const;
    static void listItemSwap(QListWidget* list, QString direction);

public slots:
    // A macro menu entry (its data is the macro's id): plays that macro, or stops a running
    // group play and selects it.
    void activated();
    void openEditor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void valueChange();
    void record(Model model);
    void playStep(Model previous, Model current);
    void playFinish();
    void keySequenceChange(QKeySequence sequence);
    void macroNameChange(QString name);

private:
    void createMacro();
    void removeSelectedMacro();
    void selectMacro();
    void addStep();
    void removeStep();
    void duplicateStep();
    void moveStep(const QString& direction);
    void playShown();
    void groupPlayChange();
    void appendMacroRow(class MacroData* macro);
    void appendStepRow(const Model& step);
    void stepsFromRows();
    void updateMenu();
    void playRowAt(int row);

    Ui_MacroWidget* ui;
    QMap<QString, QKeySequence> hotkeys;
    int playRow = -1;
};
