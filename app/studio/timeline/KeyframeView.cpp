/*
 * Builds the keyframe panel in code and keeps its easing list in step with one keyframe. The
 * constructor lays out the widgets and ends in initialize(), which draws one icon per curve and
 * connects the controls. From then on data runs two ways: a choice in the list goes through
 * changed() to the keyframe editor held in m_keyframe, and a property change arrives through
 * onPropertyChanged(), which loads the fields by updateChanged(). Signals are blocked during that
 * load, since otherwise filling the list would count as a choice and be written back.
 */
#include "app/studio/timeline/KeyframeView.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/model/PropertySet.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The easing types listed: QEasingCurve's from Linear up to TCBSpline.
constexpr int kFirstCurve = QEasingCurve::Linear;
// The enumeration goes on with Custom after this one. It stays out of the list because a custom
// curve needs a function of its own before it has any values to draw.
constexpr int kLastCurve = QEasingCurve::TCBSpline;
const QSize kCurveIconSize(32, 24);

// The "Animation" button's arrows in the dark style's colours: folded (pointing right, in the
// text colour) and open (pointing down, in the highlight colour).
const char kFoldedIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="#3c3c3c" stroke="#5a5959"/>
<path d="M6 4 L11 8 L6 12 Z" fill="#bbbbbb"/></svg>)";
const char kOpenIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="#3c3c3c" stroke="#5a5959"/>
<path d="M4 6 L12 6 L8 11 Z" fill="#679dcd"/></svg>)";

// Renders the drawing at the exact pixel size asked for, so each size is drawn from the vector
// shapes and not scaled from another bitmap. The fill comes first because a new pixmap holds
// undefined pixels and the drawing leaves its corners uncovered.
QPixmap svgPixmap(const char* svg, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // The braces matter: with round brackets this line would declare a function taking a
    // QByteArray, not create a renderer.
    QSvgRenderer renderer{QByteArray(svg)};
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// A checkable button takes the On pictures while it is checked and the Off pictures otherwise, so
// the arrow turns without any code in the toggle handler.
QIcon animationIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(svgPixmap(kFoldedIcon, size), QIcon::Normal, QIcon::Off);
        icon.addPixmap(svgPixmap(kOpenIcon, size), QIcon::Normal, QIcon::On);
    }
    return icon;
}

} // namespace

// Widgets created here without a parent (the two pages and the scroll contents) get their owner
// when they are handed to the stacked widget or the scroll area. initialize() has to stay last: it
// fills and connects the combo box and the trail box, which must exist by then.
KeyframeView::KeyframeView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KeyframeView"));
    resize(237, 408);

    auto* verticalLayout3 = new QVBoxLayout(this);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    m_stackedWidget->addWidget(page);
    m_stackedWidget->addWidget(page2);
    m_stackedWidget->setCurrentIndex(0);
    verticalLayout3->addWidget(m_stackedWidget);
    verticalLayout3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* verticalLayout2 = new QVBoxLayout(page);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(page);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 212, 354);
    scrollArea->setWidget(contents);
    verticalLayout2->addWidget(scrollArea);

    auto* verticalLayout = new QVBoxLayout(contents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* animationGroup = new QWidget(contents);
    animationGroup->setObjectName(QStringLiteral("animationGroup"));
    auto* verticalLayout4 = new QVBoxLayout(animationGroup);
    verticalLayout4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout4->setSpacing(0);
    verticalLayout4->setContentsMargins(0, 0, 0, 0);
    m_toolButton = new QToolButton(animationGroup);
    m_toolButton->setObjectName(QStringLiteral("toolButton"));
    m_toolButton->setText(tr("Animation"));
    m_toolButton->setIcon(animationIcon());
    m_toolButton->setCheckable(true);
    m_toolButton->setChecked(true);
    m_toolButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout4->addWidget(m_toolButton);

    m_animationFrame = new QFrame(animationGroup);
    m_animationFrame->setObjectName(QStringLiteral("animationFrame"));
    auto* verticalLayout9 = new QVBoxLayout(m_animationFrame);
    verticalLayout9->setObjectName(QStringLiteral("verticalLayout_9"));
    // The margins come from the current style, read once here; the right one is set to 0 so the
    // controls reach the edge of the section.
    const int left = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int top = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    const int bottom = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
    verticalLayout9->setContentsMargins(left, top, 0, bottom);
    m_easing = new QComboBox(m_animationFrame);
    m_easing->setObjectName(QStringLiteral("easing"));
    m_easing->setIconSize(kCurveIconSize);
    m_closedCurve = new QCheckBox(tr("Closed"), m_animationFrame);
    m_closedCurve->setObjectName(QStringLiteral("closedCurve"));
    m_section = new QCheckBox(tr("Section"), m_animationFrame);
    m_section->setObjectName(QStringLiteral("section"));
    m_trail = new QCheckBox(tr("Trail"), m_animationFrame);
    m_trail->setObjectName(QStringLiteral("trail"));
    verticalLayout9->addWidget(m_easing);
    verticalLayout9->addWidget(m_closedCurve);
    verticalLayout9->addWidget(m_section);
    verticalLayout9->addWidget(m_trail);
    verticalLayout9->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout4->addWidget(m_animationFrame);
    verticalLayout->addWidget(animationGroup);
    // The button is already checked when this is connected, so no toggle reaches the frame at the
    // start. The frame is shown by default, which matches the checked state.
    connect(m_toolButton, &QToolButton::toggled, m_animationFrame, &QWidget::setVisible);

    auto* groupBox = new QGroupBox(tr("Easing"), contents);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Adds a label in column 0 and a spin box in column 1 of the given row, and returns the spin
    // box so that the caller can keep it. Both are children of the group box, which deletes them.
    const auto addRow = [groupBox, grid](int row, const char* labelName, const QString& text, const char* fieldName) {
        auto* label = new QLabel(text, groupBox);
        label->setObjectName(QLatin1String(labelName));
        auto* field = new SpinBox(groupBox);
        field->setObjectName(QLatin1String(fieldName));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        return field;
    };
    m_startFrame = addRow(0, "label", tr("In"), "startFrame");
    m_endFrame = addRow(1, "label_2", tr("Out"), "endFrame");
    m_duration = addRow(2, "label_3", tr("Duration"), "duration");
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    verticalLayout->addWidget(groupBox);

    initialize();
}

void KeyframeView::initialize()
{
    // A second call rebuilds the list rather than listing every curve twice, and a change
    // still applies the easing once.
    createCurveIcons();
    // Qt can recognise a duplicate only for member function slots, so replacing the slot with a
    // lambda would make UniqueConnection ineffective.
    connect(m_easing, qOverload<int>(&QComboBox::currentIndexChanged), this, &KeyframeView::changed,
            Qt::UniqueConnection);
    // clicked comes from a click and not from setChecked(), so code that sets this box does not
    // start an edit, and blockSignal() needs no entry for it.
    connect(m_trail, &QCheckBox::clicked, this, &KeyframeView::changed, Qt::UniqueConnection);
}

// Draws each curve into the same pixmap and adds a copy of it to the list. The blocker is needed
// on a repeated call: clearing the list and adding the first item both change the current index,
// which would otherwise run changed() and overwrite the keyframe's easing. Afterwards the first
// curve is current until updateChanged() selects another.
void KeyframeView::createCurveIcons()
{
    const QSignalBlocker blocker(m_easing);
    m_easing->clear();
    m_easing->setIconSize(kCurveIconSize);
    const int w = kCurveIconSize.width();
    const int h = kCurveIconSize.height();
    const int g = w / 3;
    // With the 32 by 24 icon, g is 10, base is 16 and s is 12. The graph therefore starts at (10,
    // 16), and a value of 1 at full progress lies at (22, 4). The space around that square leaves
    // room for curves that run below 0 or above 1.
    const qreal base = h / 1.5;
    const int s = h / 2;
    QPixmap pixmap(kCurveIconSize);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    const QMetaEnum types = QEasingCurve::staticMetaObject.enumerator(QEasingCurve::staticMetaObject.indexOfEnumerator("Type"));
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0.0, QColor(240, 240, 240));
    gradient.setColorAt(1.0, QColor(224, 224, 224));
    // The pixmap is not cleared between turns; the rounded plate painted first covers the curve of
    // the turn before.
    for (int i = kFirstCurve; i <= kLastCurve; ++i) {
        const QEasingCurve curve(static_cast<QEasingCurve::Type>(i));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 3, 3, Qt::AbsoluteSize);
        painter.setRenderHint(QPainter::Antialiasing, false);

        painter.setPen(QColor(0, 0, 255, 64));
        painter.drawLine(QPointF(1, base), QPointF(w - 2, base));
        painter.drawLine(QPoint(g, 1), QPoint(g, h - 2));

        painter.setPen(Qt::NoPen);
        // Pixel rows grow downwards, so the value is subtracted from the base line. The red square
        // marks the start of the curve and the blue one its end.
        const int y0 = int(base - curve.valueForProgress(0) * s);
        painter.setBrush(Qt::red);
        painter.drawRect(QRect(QPoint(g - 1, y0 - 1), QPoint(g + 1, y0 + 1)));
        const int x1 = int(g + s);
        const int y1 = int(base - curve.valueForProgress(1) * s);
        painter.setBrush(Qt::blue);
        painter.drawRect(QRect(QPoint(x1 - 1, y1 - 1), QPoint(x1 + 1, y1 + 1)));

        QPainterPath path;
        path.moveTo(g, y0);
        // One step per pixel column: s is 12, so progress advances by 1/12 and each point lies one
        // pixel further right.
        for (qreal t = 0; t <= 1; t += 1.0 / s)
            path.lineTo(int(t * s + g), int(base - curve.valueForProgress(t) * s));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.strokePath(path, QColor(32, 32, 32));
        painter.setRenderHint(QPainter::Antialiasing, false);

        // The curve's number travels as the item's data. changed() and updateChanged() use that
        // number, not the row, so the list could be reordered without altering what is stored.
        m_easing->addItem(QIcon(pixmap), QLatin1String(types.valueToKey(i)), i);
    }
}

// Without a keyframe, or with an editor of another kind, the cast gives null and nothing is
// written. The undo manager may be absent as well; the easing is then set without an undo step.
void KeyframeView::changed()
{
    auto* keyframe = dynamic_cast<KStudio::BaseKeyframeEditor*>(m_keyframe);
    if (!keyframe)
        return;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(keyframe->name() + QStringLiteral("'s ") + QStringLiteral(" change"));
    keyframe->setEasing(m_easing->currentData().toInt());
    if (undo)
        undo->endCollection(true, false);
}

// Reads from the editor passed in, not from m_keyframe, and blocks no signals itself. A direct
// caller that doesn't want the list's new index treated as a choice has to call blockSignal()
// around it.
void KeyframeView::updateChanged(KStudio::BaseEditor* keyframe)
{
    auto* key = dynamic_cast<KStudio::BaseKeyframeEditor*>(keyframe);
    if (!key)
        return;
    // findData() gives -1 for an easing that is not listed, such as a custom curve; the list then
    // keeps its present entry.
    const int index = m_easing->findData(key->easing());
    if (index >= 0)
        m_easing->setCurrentIndex(index);
    // In and Out show the frames of the key's parent editor, not of the key; without a parent they
    // keep their values.
    if (KStudio::BaseEditor* parent = key->parentEditor()) {
        m_startFrame->setValue(parent->startFrame());
        m_endFrame->setValue(parent->endFrame());
    }
}

void KeyframeView::onPropertyChanged(KStudio::PropertySet* set, KStudio::PropertyBase*)
{
    // Without this block, selecting the loaded easing would run changed() and turn a mere display
    // update into an edit with an undo step.
    blockSignal(true);
    updateChanged(set ? set->owner : nullptr);
    blockSignal(false);
}

// Qt's blocking is a plain switch, not a counter: after nested calls the first blockSignal(false)
// lets the signals through again.
void KeyframeView::blockSignal(bool block)
{
    m_easing->blockSignals(block);
    m_startFrame->blockSignals(block);
    m_endFrame->blockSignals(block);
    m_duration->blockSignals(block);
}
