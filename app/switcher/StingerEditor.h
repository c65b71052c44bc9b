#pragma once
// The clip chooser under the stinger list of the transition browser: shows the clip of the
// selected stinger and, on OK, stores the chosen one for it ("tq.<name>.mediapath") and the
// folder it came from ("tq.stinger.lastpath"). Nothing is stored before OK.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QWidget>

class ComboFileChooser;
class MovieItem;
class QGridLayout;
class QLabel;
class QListWidgetItem;
class QToolButton;

class Ui_StingerEditor {
    Q_DECLARE_TR_FUNCTIONS(StingerEditor)
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label_33 = nullptr;
    ComboFileChooser* clipUrl = nullptr;
    QToolButton* stingerClear = nullptr;

    void setupUi(QWidget* editor);
    void retranslateUi(QWidget* editor);
};

class StingerEditor : public QWidget, public Ui_StingerEditor {
    Q_OBJECT
public:
    explicit StingerEditor(QWidget* parent = nullptr);
    ~StingerEditor() override;

    // The stinger item shown (not owned); null clears the editor.
    void setCurrentItem(QListWidgetItem* item);
    QListWidgetItem* currentItem() const { return m_item; }

public slots:
    void beforFileOpen();
    void fileChange();
    void clearUrl();
    void accepted();

private:
    QListWidgetItem* m_item = nullptr;
};
