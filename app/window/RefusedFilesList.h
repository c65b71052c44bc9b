#pragma once
// The files refused together (an import of several, a browser's folder), one a line, on a
// panel laid over the window just above its status bar: the whole list is read, nothing of the
// window moves and no focus is taken. It goes after a while or at a click.
//
// Thread: the user-interface thread.

#include <QLabel>
#include <QTimer>

class QStatusBar;

class RefusedFilesList : public QLabel {
    Q_OBJECT
public:
    explicit RefusedFilesList(QWidget* window);

    // Shows the lines above the bar for ms milliseconds (again from now).
    void showLines(const QStringList& lines, const QStatusBar* bar, int ms);
    QStringList lines() const { return m_lines; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList m_lines;
    QTimer m_hide;
};
