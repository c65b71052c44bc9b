#pragma once
// A combo box of file names with a browse button that opens a media file (or folder) dialog;
// a choice replaces the list with that one path. User-interface thread; owned by its Qt parent.

#include <QWidget>

class ComboBox;
class QToolButton;

class ComboFileChooser : public QWidget {
    Q_OBJECT
public:
    enum Mode { File = 0, Directory = 1 };

    explicit ComboFileChooser(QWidget* parent = nullptr);
    ~ComboFileChooser() override;

    void addItem(const QString& name);
    void addItems(const QStringList& names);
    void clear();
    QString fileName() const;
    Mode mode() const { return m_mode; }
    // Media kinds of the file filter (MediaExtensions::Kind bits) and the dialog's start folder.
    void setKinds(int kinds) { m_kinds = kinds; }
    int kinds() const { return m_kinds; }
    void setStartFolder(const QString& folder) { m_startFolder = folder; }
    // The filter the file dialog offers for the current kinds.
    QString mediaFilter() const;

    ComboBox* combo() const { return m_combo; }
    QToolButton* button() const { return m_button; }

signals:
    void fileNameChanged(QString name);
    void beforFileOpen();

public slots:
    void setFileName(const QString& fn);
    void setMode(Mode m) { m_mode = m; }

private slots:
    void chooseFile();

private:
    ComboBox* m_combo = nullptr;
    QToolButton* m_button = nullptr;
    Mode m_mode = File;
    int m_kinds = 7;
    QString m_startFolder;
};
