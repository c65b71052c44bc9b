/*
 * Links a combo box of input slots to the virtual preset of one shape layer. setLayer goes from
 * preset to list with the box's signals blocked, so showing a layer writes nothing back. A choice
 * goes the other way: currentIndexChange stores the slot pair, then the row's own signal passes
 * the change on.
 */
#include "app/media/ShapeItem.h"

#include "app/control/Model.h"
#include "app/media/SlotChoices.h"
#include "libkinetstudio/media/LiveLayers.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QLabel>
#include <QVBoxLayout>

void Ui_ShapeItem::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("ShapeItem"));
    verticalLayout = new QVBoxLayout(root);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    name = new QLabel(root);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(true);
    verticalLayout->addWidget(name);
    comboBox = new ComboBox(root);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFocusPolicy(Qt::NoFocus);
    verticalLayout->addWidget(comboBox);
}

void Ui_ShapeItem::retranslateUi(QWidget*) {}

ShapeItem::ShapeItem(QWidget* parent) : QWidget(parent), ui(new Ui_ShapeItem)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    // Filled before connecting, so adding the entries raises no change.
    SlotChoices::fill(ui->comboBox, "ShapeItem", true,
                      {LayoutType::Cam, LayoutType::Clip, LayoutType::Still, LayoutType::Me});
    auto changed = static_cast<void (QComboBox::*)(int)>(&QComboBox::currentIndexChanged);
    // Qt runs connections in the order they were made, so the preset is already written when
    // currentIndexChanged reaches its listeners.
    connect(ui->comboBox, changed, this, &ShapeItem::currentIndexChange);
    connect(ui->comboBox, changed, this, &ShapeItem::currentIndexChanged);
}

ShapeItem::~ShapeItem()
{
    delete ui;
}

void ShapeItem::setLayer(KStudio::BaseLayer* layer)
{
    // Kept even if it is no shape layer; the row then shows its former entry and choices are not
    // written.
    m_layer = layer;
    auto* shape = dynamic_cast<KStudio::ShapeEditor*>(layer);
    if (!shape)
        return;
    const KStudio::VirtualPreset preset = shape->virtualPreset();
    for (int row = 0; row < ui->comboBox->count(); ++row) {
        const QPair<int, int> pair = SlotChoices::pairOf(ui->comboBox->itemData(row));
        // Both numbers must match: a preset of -1/-1 selects "DEFAULT".
        if (pair.first == preset.layoutType && pair.second == preset.layoutIndex) {
            const bool blocked = ui->comboBox->blockSignals(true);
            ui->comboBox->setCurrentIndex(row);
            ui->comboBox->blockSignals(blocked);
            break;
        }
    }
}

void ShapeItem::currentIndexChange(int)
{
    auto* shape = dynamic_cast<KStudio::ShapeEditor*>(m_layer);
    if (!shape)
        return;
    const QPair<int, int> pair = SlotChoices::pairOf(ui->comboBox->currentData());
    // Starts from the layer's present preset, so fields other than the slot pair keep their
    // values.
    KStudio::VirtualPreset preset = shape->virtualPreset();
    preset.layoutType = pair.first;
    preset.layoutIndex = pair.second;
    shape->setVirtualPreset(preset);
}
