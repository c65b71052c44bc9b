#pragma once
// The studio's style library: saved fill-and-stroke styles of shapes and text as thumbnails, one
// ".stl" file each in the "shape" folder of the Styles folder. Hovering over a style previews it
// on the selected objects (nothing recorded), a click applies it as one undo step "Style
// change", the filter hides styles by name and the item menu deletes one. "Add to Styles" saves
// the selected object's style under a name of the operator's.
//
// Names are kept as typed inside the file (escaped for XML); the file name is made safe from
// them (no separators, control characters or leading dots) so every file stays in "shape".
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"
#include "libkinetstudio/values/Text.h"

#include <QList>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class Frame;
class ListWidget;
class SearchLineEdit;

namespace KStudio {
class BaseEditor;
class IEvent;
} // namespace KStudio

struct Ui_StylesView {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* label = nullptr;
    SearchLineEdit* lineEdit = nullptr;
    Frame* frame_2 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* shape = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    ListWidget* shapeList = nullptr;
    void setupUi(QWidget* panel);
};

struct StyleBackup {
    KStudio::BaseEditor* editor = nullptr;
    KStudio::FillStyle fill;
    KStudio::StrokeStyle stroke;
    KStudio::Text text;
};

class StylesView : public QWidget {
    Q_OBJECT
public:
    explicit StylesView(QWidget* parent = nullptr);
    ~StylesView() override;

    void initialize();
    void loadStyles();
    void presentView(KStudio::BaseEditor* editor);
    // Saves and lists the object's style; false (nothing written) for a name no file can carry.
    bool addStyle(KStudio::BaseEditor* editor, const QString& name);
    // The path of the written file; empty when the name was refused.
    QString saveStyle(KStudio::BaseEditor* editor, const QString& name);
    void addItem(QListWidget* list, const QString& name, const QString& path, const KStudio::FillStyle* fill,
                 const KStudio::StrokeStyle* stroke) const;

    // The file name a style name is saved under (without folder); empty when refused.
    static QString styleFileName(const QString& name);
    // The name as the file's "name" attribute carries it.
    static QString escapedName(const QString& name);
    // The folder new styles are written to.
    QString shapeFolder() const;

    ListWidget* list() const { return ui.shapeList; }
    SearchLineEdit* filterField() const { return ui.lineEdit; }
    // The object last presented (kept for the window's routing).
    KStudio::BaseEditor* presented() const { return m_presented; }
    int previewRecords() const { return backups.size(); }
    bool isStyleApplied() const { return styleApplied; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void itemClicked(QListWidgetItem* item);
    void textFilterChanged(QString text);
    void showContextMenu(const QPoint& pos);

private:
    void restoreBackups(bool redrawText);
    void preview(QListWidgetItem* item);
    void onObjectState(KStudio::IEvent* event);

    Ui_StylesView ui;
    QList<StyleBackup> backups;
    bool styleApplied = false;
    bool m_listening = false;
    KStudio::BaseEditor* m_presented = nullptr;
};
