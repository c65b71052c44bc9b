#pragma once
// The program's combo box: never reacts to the wheel (the panel around it scrolls), takes focus
// by click and tab only, returns the current item's data for a role, and can hold a grouped
// list of disabled heading rows ("parent") with selectable rows under them ("child").
// User-interface thread; owned by its Qt parent; owns its grouped-list model once created.

#include <QComboBox>
#include <QListView>

class QStandardItemModel;

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    QVariant currentData(int role = Qt::UserRole) const;
    // A heading row; the first call installs the grouped-list model and its delegate.
    void addParentItem(const QString& text);
    // A selectable row under the last heading, carrying data as its Qt::UserRole.
    void addChildItem(const QString& text, const QVariant& data);

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    void ensureGroupedModel();

    QStandardItemModel* m_model = nullptr;
};

// A list view that remembers the combo box it belongs to.
class ComboBoxListView : public QListView {
    Q_OBJECT
public:
    explicit ComboBoxListView(QComboBox* combo);
    QComboBox* combo() const { return m_combo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* m_combo = nullptr;
};
