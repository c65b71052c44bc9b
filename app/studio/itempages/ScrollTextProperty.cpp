/*
 * Moves a scrolling text's settings between its object, the page and the text window. updateObject
 * loads the preset into the controls and into the members that the window edits; open passes those
 * members to the window and, when it is accepted, stores the answers and emits textChanged. That
 * signal and the controls' own signals meet in valueChange, which alters part of the preset
 * according to sender(), writes if something differs and loads the page again. Signals are held
 * during a load so that it does not count as an edit.
 */
#include "app/studio/itempages/ScrollTextProperty.h"

#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/TextEditor.h"
#include "app/studio/properties/PropertyView.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// These numbers are stored in the preset and index the button array in updateObject, so both
// orders must stay the same.
enum Direction : int { ScrollLeft = 0, ScrollRight = 1, ScrollUp = 2, ScrollDown = 3 };
// Only 0 needs a name: for any other style setTextStyle hides the finish action and the
// directions.
enum TextStyle : int { NormalText = 0 };

// The fields the page compares: a preset counts as changed when one of them differs.
bool samePreset(const KStudio::RollTextPreset& a, const KStudio::RollTextPreset& b)
{
    // An edit to a field missing from this comparison would be dropped, as valueChange would see
    // no difference.
    return a.html == b.html && a.color == b.color && a.direction == b.direction && a.speed == b.speed &&
           a.oscMode == b.oscMode && a.font == b.font && a.oscPort == b.oscPort && a.oscAddress == b.oscAddress;
}

} // namespace

ScrollTextProperty::ScrollTextProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    connect(editorOpen, &QPushButton::clicked, this, &ScrollTextProperty::open);
    // The box and the slider show one value; the slider's reaches the object.
    connect(speedSlider, QOverload<int>::of(&QSlider::valueChanged), speedSpin,
            [this](int value) { speedSpin->setValue(double(value)); });
    // The two links do not run in circles. Typing 7 moves the slider to 7, the slider sets the box
    // to 7, and setting the slider to the value it already has emits nothing.
    connect(speedSpin, QOverload<int>::of(&QSpinBox::valueChanged), speedSlider, &QSlider::setValue);
}

void ScrollTextProperty::initialize(PropertyView* view)
{
    m_view = view;
    // The order of the entries matters: updateObject and valueChange use the row index itself as
    // the finish action, not the data given here.
    finishAction->addItem(tr("Loop"), KStudio::ScrollTextEditor::Loop);
    finishAction->addItem(tr("Stop"), KStudio::ScrollTextEditor::Stop);
    connect(this, &ScrollTextProperty::textChanged, this, &ScrollTextProperty::valueChange);
    connect(finishAction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScrollTextProperty::valueChange);
    // clicked comes only from the button pressed; toggled would also come from the one the group
    // releases, and one choice would make two calls.
    for (QToolButton* button : {leftBtn, rightBtn, upBtn, downBtn})
        connect(button, &QToolButton::clicked, this, &ScrollTextProperty::valueChange);
    // speedSpin is not connected to valueChange. Its changes arrive by way of the slider, so
    // speedSlider is the sender for both.
    connect(speedSlider, QOverload<int>::of(&QSlider::valueChanged), this, &ScrollTextProperty::valueChange);
    connect(rollTextReset, &QToolButton::clicked, this, &ScrollTextProperty::valueChange);
}

// The page blocks itself too, which holds textChanged. With slider and box both held they cannot
// update each other, so updateObject sets both.
void ScrollTextProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{this, finishAction, leftBtn, rightBtn, upBtn, downBtn,
                                                            speedSlider, speedSpin})
        control->blockSignals(block);
}

void ScrollTextProperty::setTextStyle(int style)
{
    m_textStyle = style;
    const bool normal = style == NormalText;
    for (QWidget* row : std::initializer_list<QWidget*>{finishActionLabel, finishAction, durationLabel, leftBtn,
                                                        rightBtn, upBtn, downBtn})
        row->setVisible(normal);
}

void ScrollTextProperty::updateObject(KStudio::BaseEditor* object)
{
    auto* ticker = dynamic_cast<KStudio::ScrollTextEditor*>(object);
    if (!ticker)
        return;
    blockSignal(true);
    const KStudio::RollTextPreset preset = ticker->rollTextPreset();
    m_text = preset.html;
    setTextStyle(preset.oscMode);
    m_font = preset.font;
    m_color = preset.color;
    m_address = preset.oscAddress;
    m_port = preset.oscPort;
    finishAction->setCurrentIndex(ticker->finishAction());
    QToolButton* directions[] = {leftBtn, rightBtn, upBtn, downBtn};
    // A direction of 2 checks upBtn. A number outside 0 to 3 must not index the array and leaves
    // no button on.
    if (preset.direction >= ScrollLeft && preset.direction <= ScrollDown) {
        directions[preset.direction]->setChecked(true);
    } else {
        // An exclusive group keeps one button on: let go of it to show none.
        for (QToolButton* button : directions) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    speedSlider->setValue(preset.speed);
    speedSpin->setValue(double(preset.speed), false);
    blockSignal(false);
}

// exec holds this method until the window closes, and a cancel returns before a member is touched.
// Otherwise the members are filled before textChanged goes out, because valueChange reads them
// during that emit.
void ScrollTextProperty::open()
{
    // A window of its own for this one opening.
    const auto editor = std::make_unique<::TextEditor>(nullptr);
    editor->setHtmlText(m_text);
    editor->setInit(m_textStyle, m_font, m_color, m_address, m_port);
    // The document as the window shows it: unchanged, the stored text is kept as it is.
    const QString shown = editor->htmlText();
    if (!editor->exec())
        return;
    m_textStyle = editor->textStyle->currentIndex();
    m_address = editor->address->text();
    // Text that is not a number gives port 0.
    m_port = editor->port->text().toInt();
    // Built from the family name alone, so with the size below the window decides just these two.
    m_font = QFont(editor->fontFamily->currentFont().family());
    m_font.setPointSize(editor->fontSize->value());
    m_color = editor->oscColor();
    if (editor->htmlText() != shown)
        m_text = editor->htmlText();
    emit textChanged(m_text);
}

void ScrollTextProperty::valueChange()
{
    KStudio::BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, KStudio::ObjectScrollText))
        return;
    auto* ticker = dynamic_cast<KStudio::ScrollTextEditor*>(shown);
    if (!ticker)
        return;
    const KStudio::RollTextPreset old = ticker->rollTextPreset();
    KStudio::RollTextPreset next = old;
    QObject* source = sender();
    // The page itself is the sender only for textChanged; the fields edited in the window are then
    // taken over together.
    if (source == this) {
        next.html = m_text;
        next.oscAddress = m_address;
        next.oscPort = m_port;
        next.oscMode = m_textStyle;
        next.font = m_font;
        next.color = m_color;
    } else if (source == leftBtn) {
        next.direction = ScrollLeft;
    } else if (source == rightBtn) {
        next.direction = ScrollRight;
    } else if (source == upBtn) {
        next.direction = ScrollUp;
    } else if (source == downBtn) {
        next.direction = ScrollDown;
    } else if (source == speedSlider) {
        next.speed = speedSlider->value();
    } else if (source == rollTextReset) {
        // A default preset supplies the value, so the default speed is not repeated here. The
        // slider moves later, in the reload.
        next.speed = KStudio::RollTextPreset().speed;
    }
    // finishAction has no branch above, since its index is compared here directly. Clicking the
    // direction already in force leaves both tests false, and no undo step is made.
    if (!samePreset(old, next) || ticker->finishAction() != finishAction->currentIndex()) {
        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        // The collection joins the preset and the finish action into one step. Without an undo
        // manager both are still written.
        if (undo)
            undo->beginCollection(ticker->name() + QStringLiteral("'s scrollText change"));
        ticker->setRollTextPreset(next, false);
        ticker->setFinishAction(finishAction->currentIndex());
        if (undo)
            undo->endCollection(true, false);
    }
    // Also runs when nothing was written, which puts the controls back to what the object holds.
    updateObject(ticker);
}
