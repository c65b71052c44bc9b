/*
 * Builds the editor window's widgets and layouts in code and then gives them their translated
 * texts. setupUi fills the member pointers, which are null before it, and calls retranslateUi as
 * its last step. The widgets end up as children of the dialog, directly or through the bar and the
 * stack, so Qt deletes them with it. No signals are connected here; that is left to the class that
 * uses the form.
 */
#include "app/studio/itempages/TextEditorForm.h"

#include "app/studio/itempages/ItemForm.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

using namespace itemform;

namespace {

// The layout installs itself on its owner, and a widget takes only one layout, so call this once
// per owner. Zero margins keep the row flush with the grid around it.
QHBoxLayout* bareRow(QWidget* owner, const char* name)
{
    auto* row = new QHBoxLayout(owner);
    row->setObjectName(QString::fromLatin1(name));
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// With auto-raise off the button keeps its frame when the mouse is elsewhere.
QToolButton* fileButton(QWidget* parent, const char* name, const char* icon)
{
    QToolButton* button = iconButton(parent, name, icon, false);
    button->setAutoRaise(false);
    return button;
}

// The text is a starting value and is not translated; retranslateUi leaves these fields alone.
QLineEdit* lineEdit(QWidget* parent, const char* name, const char* text)
{
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The grid has five columns: the bar in row 0 and the document in row 1 span them all, and row 3
// holds the style list, the pages and the buttons. Unless set otherwise, the Tab key follows the
// order in which widgets are created, so moving lines here can change it.
void Ui_TextEditor::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TextEditor"));
    dialog->resize(797, 401);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout_2 = bareRow(widget, "horizontalLayout_2");
    // The namespace is written out because the member label hides the helper of the same name.
    label = itemform::label(widget, "label");
    fontFamily = new FontComboBox(widget);
    fontFamily->setObjectName(QStringLiteral("fontFamily"));
    // Only listed families can be picked.
    fontFamily->setEditable(false);
    label_2 = itemform::label(widget, "label_2");
    fontSize = spinBox(widget, "fontSize", 8, 500, 48);
    label_3 = itemform::label(widget, "label_3");
    // Opaque white, the same as the starting value of TextEditor's m_oscColor.
    textColor = new ColorButton(QColor(255, 255, 255, 255), widget);
    textColor->setObjectName(QStringLiteral("textColor"));
    // The list type is spelled out because the pointers differ in type and the compiler could not
    // deduce a common one.
    for (QWidget* control : std::initializer_list<QWidget*>{label, fontFamily, label_2, fontSize, label_3, textColor})
        horizontalLayout_2->addWidget(control);
    horizontalLayout_2->addStretch();
    // Made without a parent; addLayout below hands it to the outer row. The stretch before it
    // pushes the style buttons to the right.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    buttonBold = styleButton(widget, "buttonBold", "textbold.png", "B");
    buttonItalic = styleButton(widget, "buttonItalic", "textitalic.png", "I");
    buttonUnder = styleButton(widget, "buttonUnder", "textunderline.png", "U");
    line_2 = new QFrame(widget);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::VLine);
    line_2->setFrameShadow(QFrame::Sunken);
    buttonAlignLeft = styleButton(widget, "buttonAlignLeft", "textleft.png", "L");
    buttonAlignCenter = styleButton(widget, "buttonAlignCenter", "textcenter.png", "C");
    buttonAlignRight = styleButton(widget, "buttonAlignRight", "textright.png", "R");
    // Exclusion works among auto-exclusive buttons of one parent. Bold, italic and underline share
    // that parent, so they are left out of this loop to stay independent.
    for (QToolButton* align : {buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        align->setAutoExclusive(true);
    // Gives the group a checked button from the start; after that, checking another one is what
    // unchecks it.
    buttonAlignLeft->setChecked(true);
    for (QWidget* control : std::initializer_list<QWidget*>{buttonBold, buttonItalic, buttonUnder, line_2,
                                                            buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        horizontalLayout->addWidget(control);
    horizontalLayout->addSpacing(40);
    horizontalLayout_2->addLayout(horizontalLayout);
    gridLayout->addWidget(widget, 0, 0, 1, 5);

    textEdit = new QTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    gridLayout->addWidget(textEdit, 1, 0, 1, 5);

    textStyle = new QComboBox(dialog);
    textStyle->setObjectName(QStringLiteral("textStyle"));
    textStyle->setMinimumWidth(100);
    // The items are empty until retranslateUi names them by index, so both must exist before it
    // runs. Adding the first makes it current, so the list starts at normal text.
    textStyle->addItem(QString());
    textStyle->addItem(QString());
    gridLayout->addWidget(textStyle, 3, 0);
    // Columns 1 and 3 hold nothing in row 3 and share the spare width, which keeps the style list
    // left, the pages in the middle and OK and Cancel right.
    gridLayout->setColumnStretch(1, 1);
    gridLayout->setColumnStretch(3, 1);

    stackedWidget = new QStackedWidget(dialog);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Created without a parent; addWidget gives the page to the stack. The order of the two
    // addWidget calls sets the page indexes, 0 for the files and 1 for OSC, matching the style
    // list.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    horizontalLayout_4 = bareRow(page, "horizontalLayout_4");
    clearDoc = fileButton(page, "clearDoc", "filenew.png");
    openDoc = fileButton(page, "openDoc", "fileopen.png");
    saveDoc = fileButton(page, "saveDoc", "filesave.png");
    for (QToolButton* button : {clearDoc, openDoc, saveDoc})
        horizontalLayout_4->addWidget(button);
    horizontalLayout_4->addStretch();
    stackedWidget->addWidget(page);
    page_2 = new QWidget();
    page_2->setObjectName(QStringLiteral("page_2"));
    horizontalLayout_3 = bareRow(page_2, "horizontalLayout_3");
    label_4 = new QLabel(page_2);
    label_4->setObjectName(QStringLiteral("label_4"));
    url = lineEdit(page_2, "url", "127.0.0.1");
    // The operator can select and copy the address but not edit it.
    url->setReadOnly(true);
    label_5 = new QLabel(page_2);
    label_5->setObjectName(QStringLiteral("label_5"));
    // The address and port set here stand until TextEditor::setInit replaces them.
    address = lineEdit(page_2, "address", "/text");
    label_6 = new QLabel(page_2);
    label_6->setObjectName(QStringLiteral("label_6"));
    port = lineEdit(page_2, "port", "8000");
    port->setFixedWidth(60);
    for (QWidget* control : std::initializer_list<QWidget*>{label_4, url, label_5, address, label_6, port})
        horizontalLayout_3->addWidget(control);
    stackedWidget->addWidget(page_2);
    gridLayout->addWidget(stackedWidget, 3, 2);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 3, 4);
    gridLayout->setRowStretch(2, 0);
    // Must stay last, as it uses the labels, list items and buttons made above.
    retranslateUi(dialog);
}

// Sets texts only, so calling it again after a change of language keeps the font, style and OSC
// fields as they are.
void Ui_TextEditor::retranslateUi(QDialog* dialog)
{
    // The context string is part of the key translations are found by; without a match the English
    // text is returned.
    auto tr = [](const char* text) { return QCoreApplication::translate("TextEditor", text); };
    dialog->setWindowTitle(tr("TextEditor"));
    label->setText(tr("Font:"));
    label_2->setText(tr("Size:"));
    label_3->setText(tr("Color:"));
    textColor->setText(QString());
    textStyle->setItemText(0, tr("Normal Text"));
    textStyle->setItemText(1, tr("OSC Text"));
    clearDoc->setToolTip(tr("Clear documents"));
    clearDoc->setText(tr("..."));
    openDoc->setToolTip(tr("Open text file"));
    openDoc->setText(tr("..."));
    saveDoc->setToolTip(tr("Save as text file"));
    saveDoc->setText(tr("..."));
    label_4->setText(tr("udp url:"));
    label_5->setText(tr("address:"));
    label_6->setText(tr("port:"));
}
