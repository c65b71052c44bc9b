/*
 * Builds the live event form in one pass: small helpers create labels, containers and row layouts,
 * and setupUi stacks the rows in the dialog's vertical layout. The members are plain pointers that
 * own nothing; the widgets belong to the dialog through Qt's parent chain and go with it. setupUi
 * calls retranslateUi once the labels exist, then connects the buttons, and looks up slots by name
 * last, because that search needs the finished child tree.
 */
#include "app/outputs/streaming/Ui_EventDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>

namespace {

QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Appends the widget to the layout at once, so the order of calls in setupUi is the order of rows
// on screen. Label and fields are created as children of the returned widget, so hiding it hides
// them too.
QWidget* container(QDialog* dialog, QVBoxLayout* layout, const char* name)
{
    auto* widget = new QWidget(dialog);
    widget->setObjectName(QLatin1String(name));
    layout->addWidget(widget);
    return widget;
}

// Passing the widget to the constructor installs the layout on it. Zero margins keep the row from
// being indented a second time inside the dialog's own margins.
QHBoxLayout* rowLayout(QWidget* widget)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// The horizontal stretch of 1 lets the box take the width left over in its row, while the label
// beside it stays at its fixed 80.
ComboBox* choiceBox(QWidget* parent, const char* name)
{
    auto* box = new ComboBox(parent);
    box->setObjectName(QLatin1String(name));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    box->setSizePolicy(policy);
    return box;
}

} // namespace

void Ui_EventDialog::setupUi(QDialog* dialog)
{
    // A name already given by the caller is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("EventDialog"));
    dialog->resize(642, 382);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    titleContainer = container(dialog, verticalLayout, "titleContainer");
    QHBoxLayout* row = rowLayout(titleContainer);
    label_title = rowLabel(titleContainer, "label_title");
    label_title->setMinimumWidth(70);
    title = new QLineEdit(titleContainer);
    title->setObjectName(QStringLiteral("title"));
    // The limit covers text set by code as well as typed text: of 120 characters the first 100
    // stay.
    title->setMaxLength(100);
    row->addWidget(label_title);
    row->addWidget(title);

    timeContainer = container(dialog, verticalLayout, "timeContainer");
    row = rowLayout(timeContainer);
    label_starttime = rowLabel(timeContainer, "label_starttime");
    label_starttime->setMinimumWidth(70);
    startDateTime = new QDateEdit(timeContainer);
    startDateTime->setObjectName(QStringLiteral("startDateTime"));
    // A fixed pattern, independent of the locale: 5 March 2024 shows as 2024-03-05. Capital MM is
    // the month; mm would be minutes.
    startDateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    startTime = new ComboBox(timeContainer);
    startTime->setObjectName(QStringLiteral("startTime"));
    labelEndTime = rowLabel(timeContainer, "labelEndTime");
    endTime = new ComboBox(timeContainer);
    endTime->setObjectName(QStringLiteral("endTime"));
    endDateTime = new QDateEdit(timeContainer);
    endDateTime->setObjectName(QStringLiteral("endDateTime"));
    endDateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    enableEndTime = new CheckBox(timeContainer);
    enableEndTime->setObjectName(QStringLiteral("enableEndTime"));
    // The element type is spelled out because the pointers have different classes. The end runs
    // time first, then date, mirroring the start around the dash. Widgets were created in this
    // same order, which also gives the default Tab order, so move both together.
    for (QWidget* widget : std::initializer_list<QWidget*>{label_starttime, startDateTime, startTime, labelEndTime, endTime, endDateTime, enableEndTime})
        row->addWidget(widget);
    // Takes the spare width, so the time fields stay together at the left.
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    descContainer = container(dialog, verticalLayout, "descContainer");
    row = rowLayout(descContainer);
    label_desc = rowLabel(descContainer, "label_desc");
    decription = new QTextEdit(descContainer);
    decription->setObjectName(QStringLiteral("decription"));
    row->addWidget(label_desc);
    row->addWidget(decription);

    tagContainer = container(dialog, verticalLayout, "tagContainer");
    auto* grid = new QGridLayout(tagContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    label_tag = rowLabel(tagContainer, "label_tag");
    label_tag->setMinimumWidth(70);
    tag = new QLineEdit(tagContainer);
    tag->setObjectName(QStringLiteral("tag"));
    tag->setMaxLength(100);
    label_tag_2 = new QLabel(tagContainer);
    label_tag_2->setObjectName(QStringLiteral("label_tag_2"));
    label_tag_2->setText(QStringLiteral("ex) funny animals, amazing space, newton, super car"));
    grid->addWidget(label_tag, 0, 0);
    grid->addWidget(tag, 0, 1);
    // Row 1, column 1 puts the example text directly under the input, with the cell below the
    // label left empty.
    grid->addWidget(label_tag_2, 1, 1);

    streamTypeContainer = container(dialog, verticalLayout, "streamTypeContainer");
    row = rowLayout(streamTypeContainer);
    label_streamtype = rowLabel(streamTypeContainer, "label_streamtype");
    label_streamtype->setFixedWidth(80);
    streamtype = new ComboBox(streamTypeContainer);
    streamtype->setObjectName(QStringLiteral("streamtype"));
    fbinfo = new QLabel(streamTypeContainer);
    fbinfo->setObjectName(QStringLiteral("fbinfo"));
    row->addWidget(label_streamtype);
    row->addWidget(streamtype);
    row->addWidget(fbinfo);

    privacyContainer = container(dialog, verticalLayout, "privacyContainer");
    row = rowLayout(privacyContainer);
    label_privacy = rowLabel(privacyContainer, "label_privacy");
    label_privacy->setFixedWidth(80);
    privacy = choiceBox(privacyContainer, "privacy");
    row->addWidget(label_privacy);
    row->addWidget(privacy);

    cartegoryContainer = container(dialog, verticalLayout, "cartegoryContainer");
    row = rowLayout(cartegoryContainer);
    label_cartegory = rowLabel(cartegoryContainer, "label_cartegory");
    label_cartegory->setFixedWidth(80);
    category = choiceBox(cartegoryContainer, "category");
    row->addWidget(label_cartegory);
    row->addWidget(category);

    // Created without a parent; addLayout below hands it to verticalLayout. The expanding spacer
    // in front pushes the buttons to the right.
    auto* bottom = new QHBoxLayout();
    bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    bottom->addWidget(buttonBox);
    verticalLayout->addLayout(bottom);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Connects slots of the dialog named on_<object name>_<signal>, so renaming an object can
    // silently drop such a connection.
    QMetaObject::connectSlotsByName(dialog);
}

// Needs the widgets from setupUi, since it writes through their pointers. It also sets the title's
// starting text, so a later call replaces what the user typed there. A text without a translation
// comes back as its English source.
void Ui_EventDialog::retranslateUi(QDialog* dialog)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("EventDialog", text); };
    dialog->setWindowTitle(tr("Channel"));
    label_title->setText(tr("Title:"));
    title->setText(tr("Untitled"));
    label_starttime->setText(tr("Start Time:"));
    labelEndTime->setText(tr("-"));
    enableEndTime->setText(tr("End Time"));
    label_desc->setText(tr("Description:"));
    label_tag->setText(tr("Tag:"));
    label_streamtype->setText(tr("StreamType:"));
    label_privacy->setText(tr("Privacy:"));
    label_cartegory->setText(tr("Category:"));
}
