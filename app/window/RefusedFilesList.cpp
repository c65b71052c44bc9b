#include "app/window/RefusedFilesList.h"

#include <QStatusBar>

#include <algorithm>

RefusedFilesList::RefusedFilesList(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("refusedFilesList"));
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setMargin(6);
    setToolTip(tr("Click to close"));
    hide();
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void RefusedFilesList::showLines(const QStringList& lines, const QStatusBar* bar, int ms)
{
    m_lines = lines;
    setText(lines.join(QLatin1Char('\n')));
    QWidget* window = parentWidget();
    const QPoint barTop = bar->mapTo(window, QPoint(0, 0));
    const QSize wanted = sizeHint();
    const int width = std::min(wanted.width(), window->width());
    const int height = std::min(wanted.height(), barTop.y());
    setGeometry(barTop.x(), barTop.y() - height, width, height);
    raise();
    show();
    m_hide.start(ms);
}

void RefusedFilesList::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    m_hide.stop();
    hide();
}
