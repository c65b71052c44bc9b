/*
 * Shows the fill of the selection and writes edits back as undoable changes with keyframes.
 * Loading runs from updateFill through drawnFill, sameCheck and loadKind into the controls, with
 * their signals blocked. Editing runs from a control's signal into fillChanged, which looks at
 * sender() and hands the work to textRule for a single text or to objectRule for the rest; both
 * use applyField to change just the part that was edited. Colours of a mixed selection are
 * remembered during a run of live colour changes so that they can be put back. The page's own fill
 * is kept in the settings between sessions.
 */
#include "app/studio/properties/pages/FillUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PackageResources.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QMutexLocker>
#include <QSettings>
#include <QSet>
#include <QToolButton>
#include <QtMath>

using namespace KStudio;

namespace {

// The destructor writes the page's fill under this key and loadFill reads it back, so both have to
// use the same one.
const QString kFillSetting = QStringLiteral("ks.fill.color");
const QString kFillCaption = QStringLiteral("fill color change");
const QString kResetCaption = QStringLiteral("Reset Object");
// The type id of a text object.
constexpr int KindText = 107;
// Every character of a text that is not being edited.
constexpr int WholeText = 100000;
// The browse dialog's media kind: pictures.
constexpr int PictureKinds = 1;

// Tests one bit of the object's set of animation types; the object must not be null.
bool hasFill(BaseEditor* object)
{
    return (int(object->animationTypes()) & AnimationFill) != 0;
}

// False as well when there is no library instance.
bool internalMode()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library && library->internalMode();
}

// May be null when there is no engine; a QMutexLocker on null locks nothing, so callers need no
// check.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// The objects whose fill the page can show: the members of a multiple selection, or the object
// itself. Each one kept is a ShapeEditor, which is what lets drawnFill and updateFill use
// static_cast on them. The list can be empty, and the object must not be null.
QList<BaseEditor*> filled(BaseEditor* object)
{
    QList<BaseEditor*> members;
    if (object->editorType() == EditorMultiSelection)
        static_cast<MultiSelEditor*>(object)->getSelection(members, true, false);
    else
        members << object;
    QList<BaseEditor*> kept;
    for (BaseEditor* member : members)
        if (hasFill(member) && dynamic_cast<ShapeEditor*>(member))
            kept << member;
    return kept;
}

// The fill an object is drawn with. A text is drawn with its characters' own fills: the page
// shows the first character it would change (the first selected one while the text is edited);
// a text without characters shows the object's fill.
FillStyle drawnFill(BaseEditor* object)
{
    auto* shape = static_cast<ShapeEditor*>(object);
    auto* text = object->editorType() == KindText ? dynamic_cast<TextEditor*>(object) : nullptr;
    if (!text)
        return shape->fill();
    // 0 is the first character, which stands for the whole text while it is not being edited.
    int first = 0;
    if (text->textInteractionFlags() != Qt::NoTextInteraction && text->textTool()) {
        auto* selection = static_cast<TextToolSelection*>(text->textTool()->selection());
        // A selection dragged backwards can have its start after its end, so the smaller one is
        // taken.
        first = qMin(selection->selectionStart(), selection->selectionEnd());
    }
    const Text value = text->text();
    const Text::CharFormat* last = nullptr;
    int index = 0;
    for (const Text::Line& line : value.lines) {
        for (const Text::CharFormat& format : line.formats) {
            // The test is "at or after", not "equal", because a position may fall on a line end,
            // which has no format. With lines "ab" and "cd" the letters are at 0, 1, 3 and 4; a
            // position of 2 gives the fill of "c".
            if (index >= first)
                return format.fill;
            last = &format;
            ++index;
        }
        // The line end counts as one position, as it does in textRule; the two counts have to
        // agree, or the page would show one character's fill and change another's.
        ++index;
    }
    // A caret after the last character: the fill typing there goes on with.
    return last ? last->fill : shape->fill();
}

} // namespace

FillUi::FillUi(QWidget* parent) : PlainPage(parent)
{
    m_ui.setupUi(this, addKeyButton(this, QStringLiteral("fillKey"), KeyframeFill));
}

// Stores the fill the controls show at the end, which loadFill brings back the next time the page
// is built.
FillUi::~FillUi()
{
    QSettings settings;
    settings.setValue(kFillSetting, QVariant::fromValue(fill()));
    settings.sync();
}

void FillUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
    m_ui.fillNoneGroup->hide();
    // The entry's index is the fill kind; "Texture" fills with the picture chosen below it.
    m_ui.fillType->addItems({tr("None"), tr("Solid"), tr("Linear Gradient"), tr("Radial Gradient"), tr("Texture")});
    // Entries and first kind are set before the signals are connected, so this setup does not
    // reach fillChanged.
    m_ui.fillType->setCurrentIndex(FillStyle::Solid);
    visibleCheck(FillStyle::Solid);

    connect(m_ui.fillReset, &QToolButton::clicked, this, &FillUi::reset);
    // The signal carries one int, while fillChanged takes two arguments, so the lambda drops the
    // index and calls it with the defaults. Because "this" is the context object, sender() inside
    // fillChanged is still the selector.
    connect(m_ui.fillType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { fillChanged(); });
    connect(m_ui.solidColor, &ColorButton::colorChanged, this, &FillUi::fillChanged);
    for (SpinBox* box : {m_ui.solidOpacity, m_ui.linearStartX, m_ui.linearStartY, m_ui.linearEndX, m_ui.linearEndY,
                         m_ui.radialCenterX, m_ui.radialCenterY, m_ui.radialEndX, m_ui.radialEndY, m_ui.textureOffsetX,
                         m_ui.textureOffsetY, m_ui.textureScale, m_ui.textureOpacity})
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &FillUi::fillChanged);
    for (::GradientTool* ramp : {m_ui.linearGradient, m_ui.radialGradient}) {
        connect(ramp, &::GradientTool::rampChanged, this, &FillUi::fillChanged);
        connect(ramp, &::GradientTool::sliderChanged, this, &FillUi::fillChanged);
    }
    // Connected before fillChanged on purpose of order: Qt calls slots in the order of their
    // connection, so the ramp has the new opacity by the time applyField reads the ramp. Swapping
    // the two connections would store the previous opacity. The radial pair below depends on the
    // same order.
    connect(m_ui.linearOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), m_ui.linearGradient,
            [this](double value, bool) { m_ui.linearGradient->setOpacity(value); });
    connect(m_ui.linearOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &FillUi::fillChanged);
    // The way back: when the ramp reports another opacity, the field follows it.
    connect(m_ui.linearGradient, &::GradientTool::opacityValueChange, m_ui.linearOpacity,
            [this](qreal value) { m_ui.linearOpacity->setValue(value); });
    connect(m_ui.radialOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), m_ui.radialGradient,
            [this](double value, bool) { m_ui.radialGradient->setOpacity(value); });
    connect(m_ui.radialOpacity, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &FillUi::fillChanged);
    connect(m_ui.radialGradient, &::GradientTool::opacityValueChange, m_ui.radialOpacity,
            [this](qreal value) { m_ui.radialOpacity->setValue(value); });
    connect(m_ui.textureUrl, &ComboFileChooser::fileNameChanged, this, [this] { fillChanged(); });
    m_ui.textureUrl->setKinds(PictureKinds);
    // The signals are connected by now, so loadFill blocks them itself.
    loadFill();
}

// Builds a fill from the controls of the chosen kind; parts of other kinds keep their defaults.
// With "Texture" or no entry selected the result is a plain solid fill.
FillStyle FillUi::fill() const
{
    FillStyle f(FillStyle::Solid);
    switch (m_ui.fillType->currentIndex()) {
    case FillStyle::None:
        f.type = FillStyle::None;
        break;
    case FillStyle::Solid:
        f.color = m_ui.solidColor->color();
        f.alpha = FillForm::alphaOf(m_ui.solidOpacity->value());
        break;
    case FillStyle::Linear:
        f.type = FillStyle::Linear;
        f.stops = m_ui.linearGradient->getRamp();
        f.activeStop = m_ui.linearGradient->getActiveSlider();
        // The fields hold hundredths: 25 becomes 0.25. loadKind multiplies by 100 on the way back.
        f.linearStart = QPointF(m_ui.linearStartX->value() * 0.01, m_ui.linearStartY->value() * 0.01);
        f.linearEnd = QPointF(m_ui.linearEndX->value() * 0.01, m_ui.linearEndY->value() * 0.01);
        break;
    case FillStyle::Radial:
        f.type = FillStyle::Radial;
        f.stops = m_ui.radialGradient->getRamp();
        f.activeStop = m_ui.radialGradient->getActiveSlider();
        f.radialCenter = QPointF(m_ui.radialCenterX->value() * 0.01, m_ui.radialCenterY->value() * 0.01);
        f.radialEdge = QPointF(m_ui.radialEndX->value() * 0.01, m_ui.radialEndY->value() * 0.01);
        break;
    default:
        // A picture fill has a picture of its own: the studio's default fill is never one.
        break;
    }
    return f;
}

void FillUi::loadFill()
{
    blockSignal(true);
    const QVariant stored = QSettings().value(kFillSetting);
    FillStyle f(FillStyle::Solid);
    // A missing or unreadable setting leaves the default solid fill in place.
    if (stored.canConvert<FillStyle>())
        f = stored.value<FillStyle>();
    // Keeps the index within the kinds fill() can produce; a stored picture kind or an unknown
    // number falls back to solid.
    if (f.type < FillStyle::None || f.type > FillStyle::Radial)
        f = FillStyle(FillStyle::Solid);
    m_ui.fillType->setCurrentIndex(f.type);
    // All flags are 1, as there is a single fill and nothing to disagree with it.
    loadKind(f, QByteArray(FieldCount, 1));
    blockSignal(false);
}

// One byte per field, 1 where the members agree. Null or a single object gives 1 throughout. A
// multiple selection with no fillable member gives 0 throughout, because its sets stay empty.
// Gradient ramps and picture files are not compared.
QByteArray FillUi::sameCheck(BaseEditor* object) const
{
    QByteArray same(FieldCount, 1);
    if (!object || object->editorType() != EditorMultiSelection)
        return same;
    QVector<QSet<QString>> values(FieldCount);
    for (BaseEditor* member : filled(object)) {
        const FillStyle f = drawnFill(member);
        // The order has to match the Field constants, since loadKind looks up the results by those
        // names. A value in the wrong place would mark another field as mixed.
        const double numbers[FieldCount] = {double(f.type),       double(f.color.rgba()), double(f.alpha),
                                            f.linearStart.x(),    f.linearStart.y(),      f.linearEnd.x(),
                                            f.linearEnd.y(),      f.radialCenter.x(),     f.radialCenter.y(),
                                            f.radialEdge.x(),     f.radialEdge.y(),       f.textureOffset.x(),
                                            f.textureOffset.y(),  f.textureScale,         double(f.textureAlpha)};
        for (int i = 0; i < FieldCount; ++i)
            values[i].insert(QString::number(numbers[i], 'g', 17));
    }
    for (int i = 0; i < FieldCount; ++i)
        same[i] = values[i].size() == 1 ? 1 : 0;
    return same;
}

// An object without a fill has nothing to reset, so the button is disabled for None.
void FillUi::visibleCheck(int type)
{
    m_ui.showKind(type);
    m_ui.fillReset->setEnabled(type != FillStyle::None);
}

// Takes in the ramps as well as the fields, so loading a ramp does not echo its opacity into the
// field either.
void FillUi::blockSignal(bool block)
{
    for (QWidget* control : m_ui.valueControls())
        control->blockSignals(block);
}

// Loads the controls of the fill's kind; a field whose values differ shows "--" and adds.
void FillUi::loadKind(const FillStyle& f, const QByteArray& same)
{
    auto show = [&same](SpinBox* box, int field, double value) {
        if (same[field])
            box->setValue(value, false);
        else
            box->setValue(0, true);
    };
    // A field the members agree on gets its normal minimum. A mixed one gets the negative of its
    // maximum so that it can also lower values: opacity then runs from -100 to 100. It has to run
    // before show, because the value is checked against the range. The position fields already
    // reach as far below zero as above and do not need it.
    auto minimum = [&same](SpinBox* box, int field, int agreed) {
        box->setMinimum(same[field] ? agreed : -box->maximum());
    };
    switch (f.type) {
    case FillStyle::Solid:
        minimum(m_ui.solidOpacity, FieldOpacity, 0);
        // Remembered for keepColours, which saves the objects' colours only when they differed.
        m_mixedColour = !same[FieldColor];
        m_ui.solidColor->setColor(same[FieldColor] ? f.color : QColor(Qt::transparent));
        show(m_ui.solidOpacity, FieldOpacity, FillForm::percentOf(f.alpha));
        break;
    case FillStyle::Linear:
        m_ui.linearGradient->setRamp(f.stops);
        m_ui.linearGradient->setActiveSlider(f.activeStop);
        show(m_ui.linearStartX, FieldLinearStartX, f.linearStart.x() * 100);
        show(m_ui.linearStartY, FieldLinearStartY, f.linearStart.y() * 100);
        show(m_ui.linearEndX, FieldLinearEndX, f.linearEnd.x() * 100);
        show(m_ui.linearEndY, FieldLinearEndY, f.linearEnd.y() * 100);
        // The field shows the opacity of the active stop, not of the whole gradient, so it is read
        // after the ramp and the active slider are set.
        m_ui.linearOpacity->setValue(
            FillForm::percentOf(m_ui.linearGradient->getSliderAlpha(m_ui.linearGradient->getActiveSlider())), false);
        break;
    case FillStyle::Radial:
        m_ui.radialGradient->setRamp(f.stops);
        m_ui.radialGradient->setActiveSlider(f.activeStop);
        show(m_ui.radialCenterX, FieldRadialCenterX, f.radialCenter.x() * 100);
        show(m_ui.radialCenterY, FieldRadialCenterY, f.radialCenter.y() * 100);
        show(m_ui.radialEndX, FieldRadialEndX, f.radialEdge.x() * 100);
        show(m_ui.radialEndY, FieldRadialEndY, f.radialEdge.y() * 100);
        m_ui.radialOpacity->setValue(
            FillForm::percentOf(m_ui.radialGradient->getSliderAlpha(m_ui.radialGradient->getActiveSlider())), false);
        break;
    case FillStyle::Texture:
        minimum(m_ui.textureScale, FieldTextureScale, 1);
        minimum(m_ui.textureOpacity, FieldTextureOpacity, 0);
        // Texture offsets are shown as they are, without the factor of 100 used for gradient
        // positions.
        show(m_ui.textureOffsetX, FieldTextureOffsetX, f.textureOffset.x());
        show(m_ui.textureOffsetY, FieldTextureOffsetY, f.textureOffset.y());
        show(m_ui.textureScale, FieldTextureScale, f.textureScale);
        show(m_ui.textureOpacity, FieldTextureOpacity, FillForm::percentOf(f.textureAlpha));
        break;
    default:
        break;
    }
}

// Loads the page from the first fillable member, with the fields that differ across the selection
// marked. Without such a member the controls keep their values, apart from the key button, which
// follows the selector.
void FillUi::updateFill(BaseEditor* object)
{
    load(object);
    if (!object)
        return;
    blockSignal(true);
    const bool multiple = object->editorType() == EditorMultiSelection;
    const QList<BaseEditor*> members = filled(object);
    if (!members.isEmpty()) {
        auto* shown = static_cast<ShapeEditor*>(members.first());
        const FillStyle f = drawnFill(shown);
        const QByteArray same = sameCheck(object);
        // loadKind sets the minimum for the shown kind alone. After a mixed selection another
        // kind's fields could still accept negative values, so a single object puts them all back
        // here.
        if (!multiple) {
            m_ui.solidOpacity->setMinimum(0);
            m_ui.textureScale->setMinimum(1);
            m_ui.textureOpacity->setMinimum(0);
        }
        // Members of different kinds show as None, which hides the groups, although loadKind still
        // fills the controls of the first member's kind.
        const int kind = same[FieldType] ? f.type : FillStyle::None;
        m_ui.fillType->setCurrentIndex(kind);
        visibleCheck(kind);
        loadKind(f, same);
        if (f.type == FillStyle::Texture)
            loadPictures(shown);
    }
    showKeyButton(m_ui.fillType->currentIndex());
    blockSignal(false);
}

// Hidden for None, since there is nothing to animate. In internal mode the button is not shown
// again but stays as it is.
void FillUi::showKeyButton(int kind)
{
    if (kind == FillStyle::None)
        m_ui.fillKey->hide();
    else if (!internalMode())
        m_ui.fillKey->show();
}

// The object has to be a ShapeEditor; updateFill passes the first entry of filled(), which is one.
void FillUi::loadPictures(BaseEditor* object)
{
    PackageResources::listPictures(m_ui.textureUrl, object, static_cast<ShapeEditor*>(object)->fillMediaUrl());
}

QString FillUi::resolvePicture(const QString& chosen) const
{
    PackageResources package;
    return package.resolve(chosen, false);
}

// The entry point for edits of all fill controls. The order matters: the colours are kept before a
// rule overwrites them, and a multiple selection is reloaded inside the undo collection, after the
// objects have changed. A call with firstValue set opens and closes a collection of its own; the
// others run outside one.
void FillUi::fillChanged(qreal, bool firstValue)
{
    QMutexLocker lock(canvasMutex());
    QObject* source = sender();
    // Done before the check for a selection, so the right group shows even with nothing selected.
    if (source == m_ui.fillType)
        visibleCheck(m_ui.fillType->currentIndex());
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    m_view->setBlocakSignal(true);
    UndoManager* undo = UndoManager::instance();
    if (firstValue && undo)
        undo->beginCollection(kFillCaption);
    BaseEditor* shown = m_view->lastObject();
    // Must come before restoreColours and the rules, which change the colours it saves.
    keepColours(source, firstValue);
    if (restoreColours(source, firstValue))
        ; // each object has its own colour back
    else if (shown->editorType() == KindText)
        textRule(shown, source);
    else
        objectRule(source);
    // A first value ends the run of live changes, so the saved colours no longer apply and the
    // next run saves its own.
    if (firstValue)
        m_colours.clear();
    // An edit can make mixed fields agree, or restore differing ones, so the flags and fields are
    // worked out again.
    if (m_view->lastObjects().size() > 1)
        updateFill(m_view->lastObject());
    if (firstValue && undo)
        undo->endCollection(true, false);
    m_view->setBlocakSignal(false);
}

// Saves the colours once, at the first live change of a mixed selection. Later changes find the
// map filled and leave it alone; otherwise they would save the colour being tried out instead of
// the objects' own. The reload after that change may clear m_mixedColour, but the map has been
// filled by then.
void FillUi::keepColours(QObject* sender, bool firstValue)
{
    if (sender != m_ui.solidColor || firstValue || !m_mixedColour || !m_colours.isEmpty())
        return;
    for (BaseEditor* object : m_view->lastObjects())
        if (auto* shape = dynamic_cast<ShapeEditor*>(object); shape && hasFill(object))
            m_colours.insert(object, shape->fill().color);
}

// The dialog's restore of the mixed state's placeholder (transparent) puts back each object's
// own colour instead of painting them all transparent.
bool FillUi::restoreColours(QObject* sender, bool firstValue)
{
    // Needs saved colours, so choosing transparent for a selection of one colour is a normal edit
    // and goes on to the rules.
    if (sender != m_ui.solidColor || firstValue || m_colours.isEmpty() ||
        m_ui.solidColor->color() != QColor(Qt::transparent))
        return false;
    for (auto it = m_colours.constBegin(); it != m_colours.constEnd(); ++it)
        if (auto* shape = dynamic_cast<ShapeEditor*>(it.key()); shape && m_view->lastObjects().contains(it.key())) {
            // Starts from the present fill and replaces the colour alone, so the alpha and the
            // other parts stay.
            FillStyle f = shape->fill();
            f.color = it.value();
            shape->setFill(f);
            shape->update();
        }
    return true;
}

// Changes in f just the part that belongs to the sender, within the given kind; a sender of
// another kind, or the kind selector itself, changes nothing. It does not set f.type, which is up
// to the caller. relativeAllowed turns relative fields into absolute ones when false, as textRule
// needs.
void FillUi::applyField(FillStyle& f, int kind, QObject* sender, bool relativeAllowed) const
{
    auto relative = [relativeAllowed](SpinBox* box) { return relativeAllowed && box->relative(); };
    // The percent becomes an alpha step before it is added, and the sum stays between 0 and 255.
    // An alpha of 128 with an entry of -20 gives a step of -51 and so 77.
    auto alpha = [&](SpinBox* box, int current) {
        const int step = FillForm::alphaOf(box->value());
        return relative(box) ? qBound(0, current + step, FillForm::alphaOf(box->maximum())) : step;
    };
    // In hundredths like the fields: 0.5 with a relative entry of 10 becomes 0.6.
    auto position = [&](SpinBox* box, double current) {
        return relative(box) ? current + box->value() * 0.01 : box->value() * 0.01;
    };
    switch (kind) {
    case FillStyle::Solid:
        if (sender == m_ui.solidColor)
            f.color = m_ui.solidColor->color();
        else if (sender == m_ui.solidOpacity)
            f.alpha = alpha(m_ui.solidOpacity, f.alpha);
        break;
    case FillStyle::Linear:
        // The opacity field has already passed its value to the ramp, so reading the ramp covers
        // both senders. The object's stops are replaced as a whole.
        if (sender == m_ui.linearGradient || sender == m_ui.linearOpacity) {
            f.stops = m_ui.linearGradient->getRamp();
            f.activeStop = m_ui.linearGradient->getActiveSlider();
        } else if (sender == m_ui.linearStartX) {
            f.linearStart.setX(position(m_ui.linearStartX, f.linearStart.x()));
        } else if (sender == m_ui.linearStartY) {
            f.linearStart.setY(position(m_ui.linearStartY, f.linearStart.y()));
        } else if (sender == m_ui.linearEndX) {
            f.linearEnd.setX(position(m_ui.linearEndX, f.linearEnd.x()));
        } else if (sender == m_ui.linearEndY) {
            f.linearEnd.setY(position(m_ui.linearEndY, f.linearEnd.y()));
        }
        break;
    case FillStyle::Radial:
        if (sender == m_ui.radialGradient || sender == m_ui.radialOpacity) {
            f.stops = m_ui.radialGradient->getRamp();
            f.activeStop = m_ui.radialGradient->getActiveSlider();
        } else if (sender == m_ui.radialCenterX) {
            f.radialCenter.setX(position(m_ui.radialCenterX, f.radialCenter.x()));
        } else if (sender == m_ui.radialCenterY) {
            f.radialCenter.setY(position(m_ui.radialCenterY, f.radialCenter.y()));
        } else if (sender == m_ui.radialEndX) {
            f.radialEdge.setX(position(m_ui.radialEndX, f.radialEdge.x()));
        } else if (sender == m_ui.radialEndY) {
            f.radialEdge.setY(position(m_ui.radialEndY, f.radialEdge.y()));
        }
        break;
    case FillStyle::Texture: {
        auto offset = [&](SpinBox* box, double current) {
            if (!relative(box))
                return double(box->value());
            // The sum is cut to a whole number and kept within the field's range: 10.7 with an
            // entry of 5 gives 15.
            return double(qBound(-box->maximum(), int(current + box->value()), box->maximum()));
        };
        if (sender == m_ui.textureOffsetX)
            f.textureOffset.setX(offset(m_ui.textureOffsetX, f.textureOffset.x()));
        else if (sender == m_ui.textureOffsetY)
            f.textureOffset.setY(offset(m_ui.textureOffsetY, f.textureOffset.y()));
        else if (sender == m_ui.textureScale)
            f.textureScale = relative(m_ui.textureScale) ? f.textureScale + m_ui.textureScale->value()
                                                          : m_ui.textureScale->value();
        else if (sender == m_ui.textureOpacity)
            f.textureAlpha = alpha(m_ui.textureOpacity, f.textureAlpha);
        break;
    }
    default:
        break;
    }
}

// Applies the edit to each selected shape that has a fill. It starts from the object's own fill,
// so differing parts that were not edited stay different.
void FillUi::objectRule(QObject* sender)
{
    const int selected = m_ui.fillType->currentIndex();
    for (BaseEditor* object : m_view->lastObjects()) {
        auto* shape = dynamic_cast<ShapeEditor*>(object);
        if (!shape || !hasFill(object))
            continue;
        FillStyle f = shape->fill();
        // Read before the type is overwritten, as the keyframe handling below depends on whether
        // the kind changed.
        const int before = f.type;
        // No current entry (a kind the selector does not list): the object keeps its kind.
        const int kind = selected < 0 ? before : selected;
        f.type = kind;
        applyField(f, kind, sender, true);
        if (kind == FillStyle::Texture && sender == m_ui.textureUrl)
            shape->setFillMediaUrl(resolvePicture(m_ui.textureUrl->fileName()));
        showKeyButton(kind);
        // When the kind changes, the object's fill keyframes are removed, before the new fill is
        // set, and no new one is added. An edit within the same kind adds a keyframe instead.
        const bool kindChanged = before != kind;
        if (kindChanged)
            for (BaseLayer* key : object->keyframes(KeyframeFill, false))
                object->removeKeyframe(static_cast<BaseEditor*>(key));
        shape->setFill(f);
        shape->update();
        // Fills the group of the new kind with this object's values; for a multiple selection
        // fillChanged reloads the page once more at the end.
        if (kindChanged && sender == m_ui.fillType)
            updateFill(object);
        if (!kindChanged)
            object->addKeyframe(KeyframeFill, false);
    }
}

// Applies the edit to a text's characters: the selected ones while it is edited, otherwise all up
// to WholeText. The change is made in a copy of the text and takes effect with setText.
void FillUi::textRule(BaseEditor* object, QObject* sender)
{
    auto* editor = dynamic_cast<TextEditor*>(object);
    if (!editor)
        return;
    Text text = editor->text();
    const bool editing = editor->textInteractionFlags() != Qt::NoTextInteraction;
    int start = 0;
    int end = WholeText;
    if (editing && editor->textTool()) {
        auto* selection = static_cast<TextToolSelection*>(editor->textTool()->selection());
        // The end is exclusive, so a bare caret, where both are equal, touches no character.
        start = qMin(selection->selectionStart(), selection->selectionEnd());
        end = qMax(selection->selectionStart(), selection->selectionEnd());
    }
    const int kind = m_ui.fillType->currentIndex();
    int index = 0;
    bool touched = false;
    for (Text::Line& line : text.lines) {
        for (Text::CharFormat& format : line.formats) {
            // Counts as drawnFill does, with one position for each line end. With lines "ab" and
            // "cd" and a selection from 1 to 4, "b" at 1 and "c" at 3 change, while "d" at 4 does
            // not.
            if (index >= start && index < end) {
                touched = true;
                FillStyle& f = format.fill;
                // The selector changes the kind and keeps the rest of the fill. Other edits leave
                // the kind alone: a picture character takes its edits as a picture, and the others
                // follow the selector, or their own kind when it has no entry. Relative entries
                // are not used for characters.
                if (sender == m_ui.fillType)
                    f.type = kind;
                else if (sender == m_ui.textureOpacity)
                    f.textureAlpha = FillForm::alphaOf(m_ui.textureOpacity->value());
                else
                    applyField(f, f.type == FillStyle::Texture ? FillStyle::Texture : kind < 0 ? f.type : kind,
                               sender, false);
            }
            ++index;
        }
        ++index;
    }
    // The picture belongs to the whole object, not to a character, so it is set once, and not at
    // all when no character was in range.
    if (sender == m_ui.textureUrl && touched)
        editor->setFillMediaUrl(resolvePicture(m_ui.textureUrl->fileName()));
    editor->setText(text);
    // A change to the whole text also becomes the object's own fill, taken from the first
    // character, so the two agree. While a part is being edited the object's fill stays as it was;
    // a text with an empty first line is skipped.
    if (!editing && !text.lines.isEmpty() && !text.lines.first().formats.isEmpty()) {
        const int before = editor->fill().type;
        editor->setFill(text.lines.first().formats.first().fill);
        if (before != editor->fill().type && sender == m_ui.fillType)
            updateFill(editor);
    }
    editor->update();
    // The change lies in the character formats, so the keyframe is one of KeyframeTextPreset and
    // not the KeyframeFill that objectRule adds.
    editor->addKeyframe(KeyframeTextPreset, false);
}

// Resets the fill of the whole selection as a single undo step, holding the canvas mutex like
// fillChanged. Objects that are not node editors are passed over, and a multiple selection is
// loaded again afterwards.
void FillUi::reset()
{
    QMutexLocker lock(canvasMutex());
    if (!m_view || m_view->lastObjects().isEmpty())
        return;
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(kResetCaption);
    for (BaseEditor* object : m_view->lastObjects())
        if (auto* node = dynamic_cast<NodeEditor*>(object)) {
            node->reset(AnimationFill);
            node->update();
        }
    if (undo)
        undo->endCollection(true, false);
    if (m_view->lastObjects().size() > 1)
        updateFill(m_view->lastObject());
}
