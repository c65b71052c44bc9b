/*
 * Shows the routers found and two rows of numbered icons, sources and destinations, and turns
 * clicks into routes. Picking a router in the combo box connects it through m_videohub, whose
 * signals then fill the panel: the port counts build the rows, the full list fills m_states, and
 * single changes update it. A destination click only looks up m_states; a source click sends a
 * route, and the router's report, not the click, updates m_states. Rows set by code are set with
 * the list's signals blocked, or they would send routes of their own.
 */
#include "librouter/widget/VideohubWidget.h"

#include "librouter/hub/Videohub.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

VideohubWidget::VideohubWidget(QWidget* parent) : QWidget(parent)
{
    // initializeGui needs the lists from setupUi, and the hub comes last so its events find them
    // ready.
    setupUi();
    initializeGui();
    initializeHub();
}

VideohubWidget::~VideohubWidget()
{
    // The hub has no parent and is owned here. Deleting it now stops its signals while the child
    // lists, which the base class destroys later, still exist.
    delete m_videohub;
}

void VideohubWidget::setupUi()
{
    setObjectName(QStringLiteral("VideohubWidget"));
    resize(1032, 242);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_horizontalLayout = new QHBoxLayout;
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_videohubList = new ComboBox(this);
    m_videohubList->setObjectName(QStringLiteral("videohubList"));
    m_horizontalLayout->addWidget(m_videohubList);
    m_horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_horizontalLayout);
    m_srcList = new ListWidget(this);
    m_srcList->setObjectName(QStringLiteral("srcList"));
    m_verticalLayout->addWidget(m_srcList);
    m_dstList = new ListWidget(this);
    m_dstList->setObjectName(QStringLiteral("dstList"));
    m_verticalLayout->addWidget(m_dstList);
}

void VideohubWidget::initializeGui()
{
    for (ListWidget* list : {m_srcList, m_dstList}) {
        list->setIconSize(QSize(kIconWidth, kIconHeight));
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
        list->setWordWrap(true);
        list->setResizeMode(QListView::Adjust);
        list->setAttribute(Qt::WA_Hover, true);
        list->setDragEnabled(false);
        list->setAcceptDrops(false);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        // setItemDelegate does not take ownership; the list, as parent, frees the delegate.
        list->setItemDelegate(new ItemDelegate(list));
        list->setFocusPolicy(Qt::NoFocus);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    connect(m_videohubList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideohubWidget::videohubChanged);
    connect(m_srcList, &QListWidget::currentRowChanged, this, &VideohubWidget::srcChanged);
    connect(m_dstList, &QListWidget::currentRowChanged, this, &VideohubWidget::dstChanged);
}

void VideohubWidget::initializeHub()
{
    m_videohub = new Videohub;
    connect(m_videohub, &Videohub::deviceChange, this, &VideohubWidget::deviceChanged);
    connect(m_videohub, QOverload<QList<VideohubState>>::of(&Videohub::stateChange), this,
            QOverload<QList<VideohubState>>::of(&VideohubWidget::stateChanged));
    connect(m_videohub, QOverload<VideohubState>::of(&Videohub::stateChange), this,
            QOverload<VideohubState>::of(&VideohubWidget::stateChanged));
    connect(m_videohub, QOverload<int, int>::of(&Videohub::stateChange), this,
            QOverload<int, int>::of(&VideohubWidget::stateChanged));
    // Started after the connections above, so no early event is lost.
    m_videohub->initialize();
}

void VideohubWidget::deviceChanged(int state, QString name, QString address)
{
    if (state == 1) {
        if (m_videohubList->count() == 0)
            m_videohubList->addItem(tr("None"));
        m_videohubList->addItem(name, QVariant::fromValue(VideohubInfo{name, QStringLiteral("http://") + address}));
        // Row 1 is the first router, and selecting it connects through videohubChanged. When a
        // later router is added while row 1 is current, this changes nothing and the connection
        // stays.
        m_videohubList->setCurrentIndex(1);
    }
    qInfo() << "deviceChanged" << state << name << address;
}

void VideohubWidget::videohubChanged(int index)
{
    // Row 0 is "None", and -1 means no row is selected.
    if (index <= 0) {
        m_videohub->disconnectHub();
        m_states.clear();
        const QSignalBlocker src(m_srcList);
        const QSignalBlocker dst(m_dstList);
        m_srcList->clear();
        m_dstList->clear();
        return;
    }
    const VideohubInfo info = m_videohubList->itemData(index).value<VideohubInfo>();
    m_videohub->connectHub(QUrl(info.url).host());
}

QIcon VideohubWidget::numberedIcon(int number, const QColor& fill)
{
    QPixmap picture(kIconWidth, kIconHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRect(1, 1, 72, 58), 5, 5);
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(10, 10, 54, 40));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
    // Painting ends before the pixmap is copied into the icon.
    painter.end();
    return QIcon(picture);
}

void VideohubWidget::stateChanged(int inputs, int outputs)
{
    {
        // Without the blockers, setCurrentRow(0) on the source list would run srcChanged and send
        // a real route, input 0 to output 0.
        const QSignalBlocker src(m_srcList);
        const QSignalBlocker dst(m_dstList);
        m_srcList->clear();
        m_dstList->clear();
        const QPalette palette = DarkUX::instance() ? DarkUX::instance()->palette() : QApplication::palette();
        const QColor fill = palette.brush(QPalette::Current, QPalette::Window).color();
        for (int i = 0; i < inputs; ++i)
            m_srcList->addItem(new QListWidgetItem(numberedIcon(i + 1, fill), QString()));
        for (int i = 0; i < outputs; ++i)
            m_dstList->addItem(new QListWidgetItem(numberedIcon(i + 1, fill), QString()));
        m_srcList->setCurrentRow(0);
        m_dstList->setCurrentRow(0);
    }
    qInfo() << "DEVICE INFO" << inputs << outputs;
}

void VideohubWidget::selectSource(int input)
{
    // The selection follows the router here; unblocked, it would go back to the router as a new
    // route.
    const QSignalBlocker blocker(m_srcList);
    // An input of -1, or one past the list, clears the selection instead of leaving a stale source
    // shown.
    if (input >= 0 && input < m_srcList->count())
        m_srcList->setCurrentRow(input);
    else
        m_srcList->setCurrentRow(-1);
}

void VideohubWidget::stateChanged(QList<VideohubState> states)
{
    qDebug() << "Current State";
    for (const VideohubState& state : states) {
        // Destination row 0 is the one selected when the port counts arrive, so output 0 decides
        // the source shown.
        if (state.output == 0)
            selectSource(state.input);
        qDebug() << state.input << state.lockState << state.hardwareType << state.portLabel;
    }
    m_states = states;
}

void VideohubWidget::stateChanged(VideohubState state)
{
    if (state.output == m_dstList->currentRow())
        selectSource(state.input);
    // A state's place in m_states is its output number. A change that comes before the first full
    // list finds it empty and is not cached.
    if (state.output >= 0 && state.output < m_states.size())
        m_states[state.output] = state;
    qDebug() << "VideohubRoute StateChanged" << state.input << state.lockState << state.hardwareType << state.portLabel;
}

void VideohubWidget::dstChanged(int row)
{
    // Row -1, or a row without a state yet, leaves the source selection alone.
    if (row >= 0 && row < m_states.size())
        selectSource(m_states.at(row).input);
}

void VideohubWidget::srcChanged(int row)
{
    // Row -1 means the selection was cleared, which is no route.
    if (row < 0)
        return;
    // With no destination selected currentRow() is -1 and qMax makes it output 0; cast directly,
    // -1 would become 4294967295.
    m_videohub->setRoute(kVideoOutputPort, quint32(qMax(0, m_dstList->currentRow())), quint32(row));
}
