#pragma once
// The files refused together (an import of several, a browser's folder), one a line, on a
// panel laid over the window just above its status bar, with a line in the bar that stands for
// it: the whole list is read, nothing of the window moves and no focus is taken. The panel
// takes no click: every click goes to the control under it (also when the panel has a window of
// its own on the display), and a press on it also sends it away. The panel and the bar's line
// go together: after a while, at that press, or when the bar shows something else.
//
// Thread: the user-interface thread.

#include <QLabel>
#include <QPointer>
#include <QTimer>

class QStatusBar;

class RefusedFilesList : public QLabel {
    Q_OBJECT
public:
    explicit RefusedFilesList(QWidget* window);

    // Shows the lines above the bar, and summary in the bar, for ms milliseconds (again from now).
    void showLines(const QStringList& lines, QStatusBar* bar, const QString& summary, int ms);
    QStringList lines() const { return m_lines; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The panel goes, and the bar's line with it while the bar still shows it.
    void dismiss();
    void barMessageChange(const QString& message);
    // The display too lets presses through the panel, when the panel has a window of its own.
    void passPressesThrough();

    QStringList m_lines;
    QString m_summary;
    QPointer<QStatusBar> m_bar;
    QTimer m_hide;
};
