// The project dialog's format part: canvas sizes and rates, and keeping the selected item's
// working document in step with the user's choices.
#include "app/shell/ProjectDialog.h"

#include <QListWidget>

// Returns a copy, so changing it does not alter the combo. With no current entry, or one without
// data, the result is a default-made SizeDefinition.
SizeDefinition ProjectDialog::currentSize() const
{
    return m_ui.canvasSizeCombo->currentData(SizeRole).value<SizeDefinition>();
}

// For a name other than "CUSTOM" only the size decides: the first entry of that size is selected,
// and without a match the combo stays as it was. Signals are blocked because canvasChange() would
// otherwise write into the working document.
void ProjectDialog::reloadSize(const QString& name, const QSize& size)
{
    m_ui.customContainer->hide();
    const QSignalBlocker block(m_ui.canvasSizeCombo);
    QComboBox* combo = m_ui.canvasSizeCombo;
    if (name != QLatin1String("CUSTOM")) {
        for (int i = 0; i < combo->count(); ++i) {
            const QVariant data = combo->itemData(i, SizeRole);
            // Separators carry no size and are skipped.
            if (data.isValid() && data.value<SizeDefinition>().size == size) {
                combo->setCurrentIndex(i);
                break;
            }
        }
        return;
    }
    const int custom = combo->findText(QStringLiteral("CUSTOM"));
    if (custom >= 0)
        combo->setCurrentIndex(custom);
    m_ui.customContainer->show();
    // The spin boxes are not blocked. A value that changes runs customChange(), which puts the
    // size into the CUSTOM entry for currentSize() to return.
    m_ui.customWidth->setValue(size.width());
    m_ui.customHeight->setValue(size.height());
}

// Rebuilds the list with interlaced rates first, then progressive ones. Signals are blocked, so
// frameRateChange() does not run; a caller that wants the chosen rate reads it from the combo
// afterwards.
void ProjectDialog::reloadFps(const SizeDefinition& definition, double rate, bool interlaced)
{
    const QSignalBlocker block(m_ui.fpsCombo);
    QComboBox* combo = m_ui.fpsCombo;
    combo->clear();
    for (double r : definition.interlaced) {
        combo->addItem(QStringLiteral("%1i").arg(SizeDefinition::rateText(r)));
        combo->setItemData(combo->count() - 1, r, RateRole);
        combo->setItemData(combo->count() - 1, true, InterlacedRole);
    }
    // Added only after interlaced entries, so index 0, the fallback below, is never a separator.
    if (combo->count() > 0)
        combo->insertSeparator(combo->count());
    for (double r : definition.progressive) {
        combo->addItem(QStringLiteral("%1p").arg(SizeDefinition::rateText(r)));
        combo->setItemData(combo->count() - 1, r, RateRole);
        combo->setItemData(combo->count() - 1, false, InterlacedRole);
    }
    // The search goes by text: 25 progressive looks for "25p" if rateValue() gives "25". A rate
    // that this canvas does not offer falls back to the first entry.
    const int index = combo->findText(QStringLiteral("%1%2").arg(SizeDefinition::rateValue(rate), interlaced ? "i" : "p"));
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void ProjectDialog::projectSelecton(int)
{
    QListWidgetItem* item = m_currentList ? m_currentList->currentItem() : nullptr;
    if (!item) {
        m_ui.openBtn->setEnabled(false);
        m_ui.createBtn->setEnabled(false);
        return;
    }
    const QJsonObject document = item->data(DocumentRole).toJsonObject();
    // Selecting an item starts again from the document as loaded and drops format changes made
    // during an earlier selection.
    item->setData(WorkingDocumentRole, document);
    const QJsonObject application = document.value(QStringLiteral("APPLICATION")).toObject();
    const QString rate = application.value(QStringLiteral("FRAMERATE")).toString();
    const bool interlaced = application.value(QStringLiteral("INTERLACED")).toBool(false);
    const QSize size = SizeDefinition::parseResolution(application.value(QStringLiteral("RESOLUTION")).toString());
    const QString define = application.value(QStringLiteral("DEFINE")).toString();
    m_ui.openBtn->setEnabled(true);
    m_ui.createBtn->setEnabled(true);
    // The canvas comes first, because the rates offered depend on the entry that currentSize()
    // then returns. A document without DEFINE is matched by its resolution.
    reloadSize(define, size);
    reloadFps(currentSize(), rate.toDouble(), interlaced);
}

void ProjectDialog::canvasChange(QString)
{
    const SizeDefinition definition = currentSize();
    // The preferred rate comes from m_preset. The new canvas may not offer it, so the rate to
    // store is read back from the combo after the rebuild.
    reloadFps(definition, m_preset.videoOutput()->frameRate, m_preset.videoOutput()->interlaced);
    const QString rate = SizeDefinition::rateValue(m_ui.fpsCombo->currentData(RateRole).toDouble());
    const bool interlaced = m_ui.fpsCombo->currentData(InterlacedRole).toBool();
    m_ui.customContainer->setVisible(definition.name == QLatin1String("CUSTOM"));

    QListWidgetItem* item = m_currentList ? m_currentList->currentItem() : nullptr;
    if (!item)
        return;
    QJsonObject document = item->data(WorkingDocumentRole).toJsonObject();
    QJsonObject application = document.value(QStringLiteral("APPLICATION")).toObject();
    const QString resolution = QStringLiteral("%1x%2").arg(definition.size.width()).arg(definition.size.height());
    // A document without an APPLICATION block is not given one, and an unchanged resolution leaves
    // the working document alone.
    if (application.isEmpty() || application.value(QStringLiteral("RESOLUTION")).toString() == resolution)
        return;
    application.insert(QStringLiteral("DEFINE"), definition.name);
    application.insert(QStringLiteral("RESOLUTION"), resolution);
    application.insert(QStringLiteral("FRAMERATE"), rate);
    application.insert(QStringLiteral("INTERLACED"), interlaced);
    // JSON objects are values: the changed block must be put back into the document, and the
    // document back into the item, or the change is lost.
    document.insert(QStringLiteral("APPLICATION"), application);
    item->setData(WorkingDocumentRole, document);
}

void ProjectDialog::customChange()
{
    if (!m_currentList || !m_currentList->currentItem())
        return;
    SizeDefinition definition = currentSize();
    definition.size = QSize(m_ui.customWidth->value(), m_ui.customHeight->value());
    // The size must be stored before canvasChange() runs, since that reads it through
    // currentSize(). The combo's index does not change here, so no signal would make the call.
    // Width 2048 and height 1080 end up as "2048x1080" in RESOLUTION.
    m_ui.canvasSizeCombo->setItemData(m_ui.canvasSizeCombo->currentIndex(), QVariant::fromValue(definition), SizeRole);
    canvasChange(m_ui.canvasSizeCombo->currentText());
}

void ProjectDialog::frameRateChange(QString)
{
    QListWidgetItem* item = m_currentList ? m_currentList->currentItem() : nullptr;
    if (!item)
        return;
    QJsonObject document = item->data(WorkingDocumentRole).toJsonObject();
    QJsonObject application = document.value(QStringLiteral("APPLICATION")).toObject();
    if (application.isEmpty())
        return;
    const QString rate = SizeDefinition::rateValue(m_ui.fpsCombo->currentData(RateRole).toDouble());
    const bool interlaced = m_ui.fpsCombo->currentData(InterlacedRole).toBool();
    // Both parts are compared because going from 50i to 50p leaves the rate text the same and
    // changes only the interlaced flag.
    if (application.value(QStringLiteral("FRAMERATE")).toString() == rate &&
        application.value(QStringLiteral("INTERLACED")).toBool(false) == interlaced)
        return;
    const SizeDefinition definition = currentSize();
    application.insert(QStringLiteral("DEFINE"), definition.name);
    application.insert(QStringLiteral("RESOLUTION"), QStringLiteral("%1x%2").arg(definition.size.width()).arg(definition.size.height()));
    application.insert(QStringLiteral("FRAMERATE"), rate);
    application.insert(QStringLiteral("INTERLACED"), interlaced);
    document.insert(QStringLiteral("APPLICATION"), application);
    item->setData(WorkingDocumentRole, document);
}
