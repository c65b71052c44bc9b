/*
 * Builds the streaming dialog: a tab widget with the streaming and local-copy pages at the left,
 * the preset list at the right and a Close button below. Pages are created without a parent,
 * filled, and handed over by addTab. Tab titles stay empty until retranslateUi looks the pages up
 * by their widgets. Connections then tie the save and split options to their check boxes, and
 * slots are matched by object name at the very end. The included widget headers are needed because
 * the form's header merely declares those classes.
 */
#include "app/outputs/streaming/Ui_StreamingSetup.h"

#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>
#include <QSpacerItem>

namespace {

// The minimum width of 70 makes the inputs on the local-copy page start at one column; a longer
// translated text widens its own label and shifts that row.
QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void Ui_StreamingSetup::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("StreamingSetup"));
    dialog->resize(697, 300);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // No outer margins or spacing, so the tab widgets reach the dialog's edges.
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    tabStreaming = new TabWidget(dialog);
    tabStreaming->setObjectName(QStringLiteral("tabStreaming"));
    QSizePolicy left(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Stretch 7 here against 3 for tabPreset shares the width 70 to 30, as far as the minimum
    // widths allow.
    left.setHorizontalStretch(7);
    tabStreaming->setSizePolicy(left);
    // No parent yet: addTab takes the page over, and the dialog then owns it through the tab
    // widget.
    streaming = new QWidget();
    streaming->setObjectName(QStringLiteral("streaming"));
    auto* streamingLayout = new QVBoxLayout(streaming);
    streamingLayout->setContentsMargins(0, 0, 0, 0);
    baseWidget = new BaseWidget(streaming);
    baseWidget->setObjectName(QStringLiteral("baseWidget"));
    streamingLayout->addWidget(baseWidget);
    frame = new Frame(streaming);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Raised);
    streamingLayout->addWidget(frame);
    encoderList = new EncoderListWidget(streaming);
    encoderList->setObjectName(QStringLiteral("encoderList"));
    streamingLayout->addWidget(encoderList);
    // Takes the spare height, so the provider form, separator and encoder list stay at the top of
    // the page.
    streamingLayout->addItem(new QSpacerItem(20, 226, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabStreaming->addTab(streaming, QString());

    save = new QWidget();
    save->setObjectName(QStringLiteral("save"));
    auto* saveLayout = new QVBoxLayout(save);
    saveLayout->setSpacing(0);
    streamingSave = new CheckBox(save);
    streamingSave->setObjectName(QStringLiteral("streamingSave"));
    saveLayout->addWidget(streamingSave);
    // Holds the options of the local copy, with streamingSave outside it. The check box must stay
    // outside, or switching it off would disable the box itself and leave no way to switch it on
    // again.
    saveGroup = new QWidget(save);
    saveGroup->setObjectName(QStringLiteral("saveGroup"));
    auto* groupLayout = new QVBoxLayout(saveGroup);
    auto* row1 = new QHBoxLayout();
    label_4 = rowLabel(saveGroup, "label_4");
    folder = new QLineEdit(saveGroup);
    folder->setObjectName(QStringLiteral("folder"));
    browse = new QPushButton(saveGroup);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setMinimumWidth(80);
    // A click on the button leaves the keyboard focus where it was, and Tab skips it.
    browse->setFocusPolicy(Qt::NoFocus);
    row1->addWidget(label_4);
    row1->addWidget(folder);
    row1->addWidget(browse);
    groupLayout->addLayout(row1);
    auto* row2 = new QHBoxLayout();
    label_38 = rowLabel(saveGroup, "label_38");
    fileTag = new QLineEdit(saveGroup);
    fileTag->setObjectName(QStringLiteral("fileTag"));
    namingEdit = new QToolButton(saveGroup);
    namingEdit->setObjectName(QStringLiteral("namingEdit"));
    namingEdit->setMinimumSize(26, 26);
    namingEdit->setIcon(QIcon(QStringLiteral(":/resources/appicons/gear.png")));
    namingEdit->setIconSize(QSize(14, 14));
    row2->addWidget(label_38);
    row2->addWidget(fileTag);
    row2->addWidget(namingEdit);
    groupLayout->addLayout(row2);
    auto* row3 = new QHBoxLayout();
    label_23 = rowLabel(saveGroup, "label_23");
    containerList = new ComboBox(saveGroup);
    containerList->setObjectName(QStringLiteral("containerList"));
    splitFile = new CheckBox(saveGroup);
    splitFile->setObjectName(QStringLiteral("splitFile"));
    splitTimeList = new ComboBox(saveGroup);
    splitTimeList->setObjectName(QStringLiteral("splitTimeList"));
    splitTimeList->setMinimumWidth(100);
    row3->addWidget(label_23);
    row3->addWidget(containerList);
    // The expanding spacer keeps the format at the left and pushes the split options to the right
    // edge.
    row3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row3->addWidget(splitFile);
    row3->addWidget(splitTimeList);
    groupLayout->addLayout(row3);
    saveLayout->addWidget(saveGroup);
    saveLayout->addItem(new QSpacerItem(17, 88, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabStreaming->addTab(save, QString());
    horizontalLayout->addWidget(tabStreaming);

    tabPreset = new TabWidget(dialog);
    tabPreset->setObjectName(QStringLiteral("tabPreset"));
    QSizePolicy right(QSizePolicy::Expanding, QSizePolicy::Expanding);
    right.setHorizontalStretch(3);
    tabPreset->setSizePolicy(right);
    // At the starting width of 697 a share of 3 in 10 would be about 209, so this minimum of 260
    // decides. The 70 to 30 split needs a width of roughly 867, where 3 in 10 reaches 260.
    tabPreset->setMinimumWidth(260);
    tabWidgetPage1 = new QWidget();
    tabWidgetPage1->setObjectName(QStringLiteral("tabWidgetPage1"));
    auto* presetLayout = new QVBoxLayout(tabWidgetPage1);
    // Read first so that the style's own top margin survives; the other three sides are set to 12.
    const QMargins margins = presetLayout->contentsMargins();
    presetLayout->setContentsMargins(12, margins.top(), 12, 12);
    auto* nameRow = new QHBoxLayout();
    presetName = new QLineEdit(tabWidgetPage1);
    presetName->setObjectName(QStringLiteral("presetName"));
    presetName->setClearButtonEnabled(true);
    addPreset = new QToolButton(tabWidgetPage1);
    addPreset->setObjectName(QStringLiteral("addPreset"));
    addPreset->setMinimumSize(26, 26);
    removePreset = new QToolButton(tabWidgetPage1);
    removePreset->setObjectName(QStringLiteral("removePreset"));
    removePreset->setMinimumSize(26, 26);
    nameRow->addWidget(presetName);
    nameRow->addWidget(addPreset);
    nameRow->addWidget(removePreset);
    presetLayout->addLayout(nameRow);
    presetList = new QListWidget(tabWidgetPage1);
    presetList->setObjectName(QStringLiteral("presetList"));
    // The list takes no focus, so picking a preset with the mouse does not pull the focus out of
    // the name field.
    presetList->setFocusPolicy(Qt::NoFocus);
    presetLayout->addWidget(presetList);
    tabPreset->addTab(tabWidgetPage1, QString());
    horizontalLayout->addWidget(tabPreset);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    buttonBox->setCenterButtons(false);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    // Close has the reject role, so the box would report rejected. Listening to clicked instead
    // ends the dialog as accepted, while Escape still rejects by QDialog's default.
    QObject::connect(buttonBox, &QDialogButtonBox::clicked, dialog, &QDialog::accept);
    // Disabling the group disables its children too. Qt remembers a child that was disabled by
    // itself: if splitFile was switched off, splitTimeList stays disabled when the group is
    // enabled again. So the two connections work together in either order.
    QObject::connect(streamingSave, &QCheckBox::toggled, saveGroup, &QWidget::setEnabled);
    QObject::connect(splitFile, &QCheckBox::toggled, splitTimeList, &QWidget::setEnabled);
    tabStreaming->setCurrentIndex(0);
    // Index -1 means no entry is selected. As this runs before the lookup by name, slots connected
    // there do not see the change.
    containerList->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(dialog);
}

// Call it after the pages are added: indexOf finds each page by its widget, so titles stay right
// if tabs are reordered, but a page not yet added has no index.
void Ui_StreamingSetup::retranslateUi(QDialog* dialog)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("StreamingSetup", text); };
    dialog->setWindowTitle(tr("Streaming"));
    tabStreaming->setTabText(tabStreaming->indexOf(streaming), tr("Streaming"));
    streamingSave->setText(tr("Save"));
    label_4->setText(tr("Location:"));
    browse->setText(tr("Select..."));
    label_38->setText(tr("Name:"));
    // This is the field's content, not a label, so another call overwrites an edited pattern.
    // translate is given no count and leaves the % codes as they are.
    fileTag->setText(tr("%P %Y-%M-%D %h-%m-%s %C_%B_%R"));
    label_23->setText(tr("Format:"));
    splitFile->setText(tr("Split File:"));
    tabStreaming->setTabText(tabStreaming->indexOf(save), tr("Save"));
    addPreset->setText(tr("+"));
    removePreset->setText(tr("-"));
}
