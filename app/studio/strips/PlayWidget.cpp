/*
 * Builds the strip as one row of controls inside widget_5, with empty holders for the align and
 * play tools, then widens the fit button to suit its translated text. The constructor runs setupUi
 * first because the measuring reads the button that setupUi creates. Widgets and layouts have Qt
 * parents, so the strip deletes them with itself.
 */
#include "app/studio/strips/PlayWidget.h"

#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A checkable button shows the On picture while it is checked and the Off picture otherwise, so
// the icon changes without a slot.
QIcon twoStateIcon(const char* on, const char* off)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(on), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QString::fromLatin1(off), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}
} // namespace

void Ui::PlayWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("PlayWidget"));
    form->resize(1144, 38);
    form->setMinimumHeight(38);
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    widget_5 = new QWidget(form);
    widget_5->setObjectName(QStringLiteral("widget_5"));
    auto* row = new QHBoxLayout(widget_5);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 4);

    collapsible = new QToolButton(widget_5);
    collapsible->setObjectName(QStringLiteral("collapsible"));
    collapsible->setCheckable(true);
    collapsible->setAutoRaise(true);
    collapsible->setIconSize(QSize(20, 20));
    collapsible->setIcon(twoStateIcon(":/resources/appicons/arrowdown.png", ":/resources/appicons/arrowup.png"));
    row->addWidget(collapsible);
    row->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));

    zoomComboBox = new ComboBox(widget_5);
    zoomComboBox->setObjectName(QStringLiteral("zoomComboBox"));
    zoomComboBox->setFixedWidth(100);
    zoomComboBox->setStyleSheet(QString());
    row->addWidget(zoomComboBox);

    fitInWindow = new QPushButton(widget_5);
    fitInWindow->setObjectName(QStringLiteral("fitInWindow"));
    fitInWindow->setText(QCoreApplication::translate("PlayWidget", "Fit"));
    fitInWindow->setMaximumHeight(28);
    row->addWidget(fitInWindow);
    // This spacer and its twin after alignTools take up the row's spare width alike, which keeps
    // the align tools away from both ends.
    row->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    alignTools = new QWidget(widget_5);
    alignTools->setObjectName(QStringLiteral("alignTools"));
    // The holder is still empty and has no size of its own; the minimum width reserves its place
    // in the row.
    alignTools->setMinimumWidth(180);
    row->addWidget(alignTools);
    row->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    playTools = new QWidget(widget_5);
    playTools->setObjectName(QStringLiteral("playTools"));
    playTools->setMinimumWidth(200);
    row->addWidget(playTools);
    outer->addWidget(widget_5);
}

PlayWidget::PlayWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    // Room for the translated "Fit" and a margin, never narrower than 40.
    const int text = QFontMetrics(font()).horizontalAdvance(ui.fitInWindow->text());
    // A text 24 pixels wide asks for 34 and gets 40, while one of 52 gets 62. The width is taken
    // once, in the strip's own font.
    ui.fitInWindow->setMinimumWidth(std::max(40, text + 10));
}
