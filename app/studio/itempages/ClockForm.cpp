/*
 * Creates the widgets of the clock page and lays them out on a four-column grid, from type and
 * format at the top, through the countdown and play rows, to font and size below a separating
 * line. setupUi() leaves the label texts to retranslateUi(), which it calls at the end. Lists such
 * as the clock type and the finish action are created empty here, and no signals are connected.
 */
#include "app/studio/itempages/ClockForm.h"

#include "app/studio/itempages/ItemForm.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

using namespace itemform;

namespace {
// Labels sit against the right edge of their column, next to the control they name.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

void Ui_ClockProperty::setupUi(QWidget* page)
{
    // A name already given to the page is kept; the default applies only to an unnamed one.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ClockProperty"));
    page->resize(403, 206);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(6, 6, 0, 0);

    // An empty widget takes up the first column of the top row; its minimum width of 50 also
    // indents the rows below, whose labels start in column 1.
    textKey = new QWidget(page);
    textKey->setObjectName(QStringLiteral("textKey"));
    textKey->setMinimumSize(50, 20);
    gridLayout->addWidget(textKey, 0, 0);
    label = itemform::label(page, "label");
    gridLayout->addWidget(label, 0, 1, kRight);
    clockType = new ComboBox(page);
    clockType->setObjectName(QStringLiteral("clockType"));
    gridLayout->addWidget(clockType, 0, 2);
    reset = resetButton(page, "reset");
    gridLayout->addWidget(reset, 0, 3);

    label_2 = itemform::label(page, "label_2");
    gridLayout->addWidget(label_2, 1, 1, kRight);
    formatType = new ComboBox(page);
    formatType->setObjectName(QStringLiteral("formatType"));
    // The format can be typed as well as picked, so its text need not match an entry of the list.
    formatType->setEditable(true);
    gridLayout->addWidget(formatType, 1, 2);
    formatSetting = iconButton(page, "formatSetting", "gear.png", false);
    // Without a focus policy the button leaves the keyboard focus where it is when clicked, for
    // instance in the format field being edited.
    formatSetting->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(formatSetting, 1, 3);

    // The countdown controls share one container with a grid of its own, so hiding or showing that
    // single widget affects both rows at once. The container spans all four outer columns, and its
    // inner columns do not line up with theirs.
    countdownContainer = new QWidget(page);
    countdownContainer->setObjectName(QStringLiteral("countdownContainer"));
    gridLayout_2 = new QGridLayout(countdownContainer);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(4);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    finishActionLabel = itemform::label(countdownContainer, "finishActionLabel");
    gridLayout_2->addWidget(finishActionLabel, 0, 0, kRight);
    finishAction = new ComboBox(countdownContainer);
    finishAction->setObjectName(QStringLiteral("finishAction"));
    gridLayout_2->addWidget(finishAction, 0, 1);
    durationLabel = itemform::label(countdownContainer, "durationLabel");
    gridLayout_2->addWidget(durationLabel, 1, 0, kRight);
    duration = new QTimeEdit(countdownContainer);
    duration->setObjectName(QStringLiteral("duration"));
    // The duration is held as a time of day: 90 seconds reads 00:01:30, and the longest value is
    // 23:59:59, as a time edit does not go past one day.
    duration->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    gridLayout_2->addWidget(duration, 1, 1);
    gridLayout->addWidget(countdownContainer, 2, 0, 1, 4);

    // Start and stop are grouped in the same way, so they can be hidden together without touching
    // the rows around them.
    playContainer = new QWidget(page);
    playContainer->setObjectName(QStringLiteral("playContainer"));
    horizontalLayout = new QHBoxLayout(playContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    play = iconButton(playContainer, "play", "navi_next.png", true);
    // With auto-raise off the button keeps its frame when the mouse is elsewhere, so it looks like
    // a push button with icon and text.
    play->setAutoRaise(false);
    play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    stop = iconButton(playContainer, "stop", "tool_rectangle.png", false);
    stop->setAutoRaise(false);
    stop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    horizontalLayout->addWidget(play);
    horizontalLayout->addWidget(stop);
    gridLayout->addWidget(playContainer, 3, 1, 1, 3);

    frame = new Frame(page);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Raised);
    gridLayout->addWidget(frame, 4, 0, 1, 4);

    label_3 = itemform::label(page, "label_3");
    gridLayout->addWidget(label_3, 5, 1, kRight);
    fontComboBox = new FontComboBox(page);
    fontComboBox->setObjectName(QStringLiteral("fontComboBox"));
    // Unlike the format, a font can only be picked from the list, so free text cannot name an
    // unknown family.
    fontComboBox->setEditable(false);
    gridLayout->addWidget(fontComboBox, 5, 2, 1, 2);

    label_4 = itemform::label(page, "label_4");
    gridLayout->addWidget(label_4, 6, 1, kRight);
    // The row starts without a parent and is a local, not a field of the form; addLayout() below
    // hands it to the grid, which then owns it.
    auto* sizeRow = new QHBoxLayout();
    sizeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    fontSize = spinBox(page, "fontSize", 8, 500, 100);
    bold = styleButton(page, "bold", "textbold.png", "B");
    italic = styleButton(page, "italic", "textitalic.png", "I");
    sizeRow->addWidget(fontSize);
    sizeRow->addWidget(bold);
    sizeRow->addWidget(italic);
    // The stretch takes the spare width, so the size box and the style buttons stay together on
    // the left.
    sizeRow->addStretch();
    gridLayout->addLayout(sizeRow, 6, 2, 1, 2);
    // This has to stay last: it writes to labels and buttons through the fields, which must all be
    // set by then.
    retranslateUi(page);
}

// It only sets texts and does not use the page argument, so it can be called again after a change
// of language without rebuilding the form.
void Ui_ClockProperty::retranslateUi(QWidget*)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ClockProperty", text); };
    label->setText(tr("Type:"));
    label_2->setText(tr("Format:"));
    finishActionLabel->setText(tr("Action on Finish:"));
    durationLabel->setText(tr("Duration:"));
    play->setText(tr("Start"));
    stop->setText(tr("Stop"));
    label_3->setText(tr("Font:"));
    label_4->setText(tr("Size:"));
}
