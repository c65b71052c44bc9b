/*
 * Binds the clock page's controls to the shown ClockEditor in both directions. initialize fills
 * the lists and routes the control signals to valueChange, which asks m_view for the object, finds
 * the control through sender() and writes that one value. updateObject goes the other way and
 * loads the object's values with signals blocked, so nothing is written back. Writes run under the
 * engine's canvas mutex when there is one. initialize has to run before edits take effect, because
 * valueChange returns early while m_view is null.
 */
#include "app/studio/itempages/ClockProperty.h"

#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/TimeFormatDialog.h"
#include "app/studio/properties/PropertyView.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLabel>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

using namespace KStudio;

namespace {

enum ClockKind : int { KindTimeOfDay = 0, KindCountdown = 1, KindStopwatch = 2 };

// Null without an engine; QMutexLocker accepts a null mutex and then locks nothing.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// One undo step "<name>'s <word> change" around the change.
template <class Change>
void step(ClockEditor* clock, const char* word, Change change)
{
    UndoManager* undo = UndoManager::instance();
    // The change itself runs with or without an undo manager. For a clock named Timer and the word
    // fontSize the step is called "Timer's fontSize change".
    if (undo)
        undo->beginCollection(clock->name() + QStringLiteral("'s ") + QLatin1String(word) +
                              QStringLiteral(" change"));
    change();
    if (undo)
        undo->endCollection(true, false);
}

// Counts from midnight: 00:01:30 gives 90000. An invalid time gives 0.
int millisecondsOf(const QTime& time)
{
    return time.isValid() ? QTime(0, 0).msecsTo(time) : 0;
}

} // namespace

ClockProperty::ClockProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

QStringList ClockProperty::formatsOf(int kind)
{
    switch (kind) {
    case KindTimeOfDay:
        return {QStringLiteral("h:mm AP"), QStringLiteral("h:mm:ss AP"), QStringLiteral("hh:mm"),
                QStringLiteral("hh:mm:ss"), QStringLiteral("mm:ss")};
    case KindCountdown:
    case KindStopwatch:
        return {QStringLiteral("mm:ss"), QStringLiteral("mm:ss.zzz")};
    default:
        return {};
    }
}

void ClockProperty::initialize(PropertyView* view)
{
    m_view = view;
    clockType->addItem(tr("Clock"), KindTimeOfDay);
    clockType->addItem(tr("Countdown"), KindCountdown);
    clockType->addItem(tr("Stopwatch"), KindStopwatch);
    // These patterns belong to the Clock entry, which became current when it was added to the
    // empty list.
    formatType->addItems(formatsOf(KindTimeOfDay));
    finishActionLabel->hide();
    finishAction->hide();
    // Keeps a duration entered here at one second or more.
    duration->setMinimumTime(QTime(0, 0, 1));
    duration->setTime(QTime(0, 5, 0));
    countdownContainer->hide();
    playContainer->hide();
    reset->hide();

    // The connections pass this as context object, which lets sender() in valueChange return the
    // control although a lambda sits in between.
    auto changed = [this] { valueChange(); };
    connect(clockType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(formatType, &QComboBox::editTextChanged, this, changed);
    connect(formatType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(formatSetting, &QToolButton::clicked, this, changed);
    connect(finishAction, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(duration, &QTimeEdit::timeChanged, this, changed);
    connect(play, &QToolButton::toggled, this, changed);
    connect(stop, &QToolButton::clicked, this, changed);
    connect(fontComboBox, &QFontComboBox::currentFontChanged, this, changed);
    connect(fontSize, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(bold, &QToolButton::toggled, this, changed);
    connect(italic, &QToolButton::toggled, this, changed);
}

// formatSetting and stop are left out because they are connected through clicked, which setters do
// not emit. Calls do not nest: a single blockSignal(false) frees the controls, however often they
// were blocked.
void ClockProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{clockType, formatType, finishAction, duration, play,
                                                            fontComboBox, fontSize, bold, italic})
        control->blockSignals(block);
}

void ClockProperty::showRows(int kind)
{
    // Hiding both first clears the rows of the former kind: from Countdown to Stopwatch the
    // duration goes and the buttons stay.
    countdownContainer->hide();
    playContainer->hide();
    if (kind > KindTimeOfDay)
        playContainer->show();
    if (kind == KindCountdown)
        countdownContainer->show();
}

void ClockProperty::updateObject(BaseEditor* editor)
{
    auto* clock = dynamic_cast<ClockEditor*>(editor);
    if (!clock)
        return;
    blockSignal(true);
    const int kind = clock->clockType();
    // The kind serves as list index because initialize adds the items in the order of ClockKind.
    // valueChange relies on the same order when it reads currentIndex() as the kind.
    clockType->setCurrentIndex(kind);
    showRows(kind);
    // The text comes after the refill, since filling an empty list makes its first pattern current
    // and would replace the clock's own.
    formatType->clear();
    formatType->addItems(formatsOf(kind));
    formatType->setCurrentText(clock->formatType());
    duration->setTime(QTime(0, 0).addMSecs(clock->duration()));
    finishAction->setCurrentIndex(clock->finishActionType());
    fontComboBox->setCurrentFont(QFont(clock->fontFamily(), -1, -1, false));
    fontSize->setValue(clock->fontSize(), false);
    bold->setChecked(clock->fontBold());
    italic->setChecked(clock->fontItalic());
    play->setChecked(clock->isRunning());
    blockSignal(false);
}

void ClockProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectClock))
        return;
    auto* clock = dynamic_cast<ClockEditor*>(shown);
    if (!clock)
        return;
    QObject* source = sender();
    // Returns before the mutex is taken, so the canvas is not locked while the dialog is open.
    if (source == formatSetting) {
        TimeFormatDialog help;
        help.exec();
        return;
    }
    // Held to the end of the slot, around the undo step as well as the setter.
    QMutexLocker lock(canvasMutex());
    if (source == clockType) {
        {
            // Raising the button silently matters: its toggled signal would enter this slot again
            // while the lock is held and call clock->play(false).
            const QSignalBlocker quiet(play);
            play->setChecked(false);
        }
        const int kind = clockType->currentIndex();
        showRows(kind);
        {
            const QSignalBlocker quiet(formatType);
            formatType->clear();
            formatType->addItems(formatsOf(kind));
            formatType->setCurrentIndex(0);
        }
        // Kind and pattern change in one step, so an undo cannot leave a pattern of the other
        // kind. Switching to Countdown stores "mm:ss", the first of its list.
        step(clock, "clockType", [&] {
            clock->setClockType(kind);
            clock->setFormatType(formatType->currentText());
        });
    } else if (source == formatType) {
        step(clock, "formatType", [&] { clock->setFormatType(formatType->currentText()); });
    } else if (source == finishAction) {
        // The comparison avoids an undo step that changes nothing; the font branches below do the
        // same.
        if (clock->finishActionType() != finishAction->currentIndex())
            step(clock, "finishAction", [&] { clock->setFinishAction(finishAction->currentIndex()); });
    } else if (source == duration) {
        clock->setDuration(millisecondsOf(duration->time()));
    } else if (source == play) {
        clock->play(play->isChecked());
    } else if (source == stop) {
        {
            const QSignalBlocker quiet(play);
            play->setChecked(false);
        }
        clock->setStop(true);
    } else if (source == fontComboBox) {
        const QString family = fontComboBox->currentFont().family();
        if (clock->fontFamily() != family)
            step(clock, "fontFamily", [&] { clock->setFontFamily(family); });
    } else if (source == fontSize) {
        if (clock->fontSize() != fontSize->value())
            step(clock, "fontSize", [&] { clock->setFontSize(fontSize->value()); });
    } else if (source == bold) {
        if (clock->fontBold() != bold->isChecked())
            step(clock, "fontBold", [&] { clock->setFontBold(bold->isChecked()); });
    } else if (source == italic) {
        if (clock->fontItalic() != italic->isChecked())
            step(clock, "fontItalic", [&] { clock->setFontItalic(italic->isChecked()); });
    }
}
