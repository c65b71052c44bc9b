#pragma once
// A path field: a line edit with a "load" button beside it that opens an open-file dialog
// restricted to media files, or a folder dialog. Reports the path through one signal.
// User-interface thread; owned by its Qt parent.

#include <QWidget>

class QLineEdit;
class QPushButton;

class FileChooser : public QWidget {
    Q_OBJECT
public:
    enum Mode { File = 0, Directory = 1 };

    explicit FileChooser(QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QString fileName() const;
    // The single filter the file dialog offers.
    static QString mediaFilter();

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QPushButton* button() const { return m_button; }

signals:
    void fileNameChanged(QString name);

public slots:
    void setFileName(const QString& fn);
    void setMode(Mode m) { m_mode = m; }

private slots:
    void chooseFile();

private:
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_button = nullptr;
    Mode m_mode = File;
};
