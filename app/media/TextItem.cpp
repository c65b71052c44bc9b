/*
 * Builds the row's form in code and carries the typed text to the layer. Return in the field runs
 * editingFinish, which writes to the layer given to setLayer, and then emits editingFinished. The
 * form struct lives exactly as long as the widget.
 */
#include "app/media/TextItem.h"

#include "libkinetstudio/media/LiveLayers.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void Ui_TextItem::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("TextItem"));
    verticalLayout = new QVBoxLayout(root);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    name = new QLabel(root);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(true);
    verticalLayout->addWidget(name);
    lineEdit = new QLineEdit(root);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    verticalLayout->addWidget(lineEdit);
}

void Ui_TextItem::retranslateUi(QWidget*) {}

TextItem::TextItem(QWidget* parent) : QWidget(parent), ui(new Ui_TextItem)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    // The text reaches the layer before the panel saves.
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, &TextItem::editingFinish);
    // Qt calls slots in the order they were connected, so this connection has to stay second. It
    // fires even when editingFinish returned early.
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, &TextItem::editingFinished);
}

TextItem::~TextItem()
{
    delete ui;
}

void TextItem::editingFinish()
{
    const QString text = ui->lineEdit->text();
    if (text.isEmpty())
        return;
    if (auto* textLayer = dynamic_cast<KStudio::TextEditor*>(m_layer))
        textLayer->setVirtualText(text);
}
