/*
 * Builds a scrolling gallery page whose sample widgets already hold example data, sorted into
 * titled families on a grid. makeWidgetSetPage creates the scroll area and its content widget,
 * then for each family has addFamily make a titled box with an empty form and hands that form to
 * one of the add functions, which appends a row per example. Widgets are mostly created without a
 * parent and adopted by the box when their row is added, so a widget left out of a row would have
 * no owner. Once the page stands, the code that still runs is a timer feeding the progress
 * widgets, the click handlers among the small widgets and a handler that frees the MIDI message.
 */
#include "bench/widgets/WidgetSetPage.h"

#include "libwidgets/midi/QMidiMessage.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"
#include "libwidgets/widgets/containers/ButtonGroup.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/LineEdit.h"
#include "libwidgets/widgets/containers/ListView.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/StatusBar.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/files/FileChooser.h"
#include "libwidgets/widgets/lists/CheckComboBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/messages/QBalloonTip.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "libwidgets/widgets/progress/ProgressIndicator.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"
#include "libwidgets/widgets/small/ClickableLabel.h"
#include "libwidgets/widgets/small/CroppingLabel.h"
#include "libwidgets/widgets/small/Dial.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/small/GroupBox.h"
#include "libwidgets/widgets/small/LetterBoxWidget.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"
#include "libwidgets/widgets/small/SlideCheckBox.h"
#include "libwidgets/widgets/small/TreeWidget.h"
#include "libwidgets/widgets/small/Widget.h"
#include "libwidgets/widgets/values/BaseSlider.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpanSlider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One family: a titled column of labelled rows.
QFormLayout* addFamily(QGridLayout* grid, int row, int column, const QString& title)
{
    auto* box = new QWidget;
    auto* outer = new QVBoxLayout(box);
    // The title is set inside markup, so a title with an ampersand or angle bracket would have to
    // be escaped by the caller.
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title));
    outer->addWidget(heading);
    auto* form = new QFormLayout;
    // The form joins the box's layout before it is returned. A nested layout finds its parent
    // widget through the outer one, so each later addRow can give its widgets the box as parent at
    // once.
    outer->addLayout(form);
    // The stretch takes the spare height when a neighbour in the same grid row is taller, so the
    // form's rows stay together under the heading instead of spreading out.
    outer->addStretch(1);
    // The grid is the layout of the content widget, so this call also makes the box, until now
    // without a parent, a child of that widget.
    grid->addWidget(box, row, column);
    return form;
}

// Makes a flat-coloured picture with centred white text for the clip list. Its 96 by 54 pixels
// equal the icon size addLists sets, so the icons need no scaling; change both together. The fill
// comes first because a new QPixmap has undefined contents.
QPixmap thumbnail(const QColor& colour, const QString& text)
{
    QPixmap p(96, 54);
    p.fill(colour);
    QPainter painter(&p);
    painter.setPen(Qt::white);
    painter.drawText(p.rect(), Qt::AlignCenter, text);
    return p;
}

void addContainers(QFormLayout* form)
{
    auto* tabs = new TabWidget;
    tabs->addTab(new QLabel(QStringLiteral("Program")), QStringLiteral("PROGRAM"));
    tabs->addTab(new QLabel(QStringLiteral("Preview")), QStringLiteral("PREVIEW"));
    tabs->addTab(new QWidget, QString());
    tabs->setMinimumSize(320, 90);
    form->addRow(QStringLiteral("TabWidget / TabBar"), tabs);

    auto* splitter = new Splitter;
    // Shape and shadow are separate QFrame properties, so each pane needs a pair. The loop below
    // makes one frame per entry; a further look needs only another entry here. The names pass
    // through QLatin1String and must therefore stay within Latin-1.
    const struct {
        QFrame::Shape shape;
        QFrame::Shadow shadow;
        const char* name;
    } frames[] = {{QFrame::NoFrame, QFrame::Plain, "Plain"},
                  {QFrame::StyledPanel, QFrame::Raised, "Raised"},
                  {QFrame::StyledPanel, QFrame::Sunken, "Sunken"},
                  {QFrame::Box, QFrame::Plain, "Box"}};
    for (const auto& f : frames) {
        auto* frame = new Frame;
        frame->setFrameShape(f.shape);
        frame->setFrameShadow(f.shadow);
        auto* l = new QVBoxLayout(frame);
        l->addWidget(new QLabel(QLatin1String(f.name)));
        splitter->addWidget(frame);
    }
    splitter->setMinimumHeight(50);
    form->addRow(QStringLiteral("Splitter / Frame"), splitter);
    auto* line = new Frame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(3);
    form->addRow(QStringLiteral("Frame (line)"), line);

    auto* status = new StatusBar;
    status->showMessage(QStringLiteral("Recording 00:12:04"));
    form->addRow(QStringLiteral("StatusBar"), status);

    auto* check = new CheckBox(QStringLiteral("Deinterlace"));
    check->setChecked(true);
    form->addRow(QStringLiteral("CheckBox"), check);
    // A form row takes a single field widget, so the three radio buttons share a container. Its
    // layout has no margins, which keeps the buttons in line with the fields of the other rows.
    auto* radios = new QWidget;
    auto* radioLayout = new QHBoxLayout(radios);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new ButtonGroup(radios);
    for (int i = 0; i < 3; ++i) {
        auto* r = new RadioButton(QStringLiteral("Bus %1").arg(i + 1));
        // The ids count from 0 while the labels count from 1, so id 1 belongs to "Bus 2".
        group->addButton(r, i);
        radioLayout->addWidget(r);
    }
    group->setValue(1);
    form->addRow(QStringLiteral("RadioButton / ButtonGroup"), radios);
    auto* edit = new LineEdit;
    edit->setText(QStringLiteral("Main show"));
    form->addRow(QStringLiteral("LineEdit"), edit);
    auto* listView = new ListView;
    listView->setFixedHeight(40);
    form->addRow(QStringLiteral("ListView"), listView);
}

void addValues(QFormLayout* form)
{
    auto* spin = new SpinBox;
    // The range is set before the value, so that 250 is judged against 0 to 1000 and not against
    // whatever range a new spin box starts with. The sliders below that set a range follow the
    // same order.
    spin->setRange(0, 1000);
    spin->setValue(250.0);
    form->addRow(QStringLiteral("SpinBox (drag)"), spin);
    auto* relative = new SpinBox;
    relative->setValue(7, true);
    form->addRow(QStringLiteral("SpinBox (mixed)"), relative);
    auto* slider = new Slider(Qt::Horizontal);
    slider->setValue(60);
    form->addRow(QStringLiteral("Slider"), slider);
    auto* range = new RangeSlider(Qt::Horizontal);
    // The mode is a public field, set here before the range and the values. The play head example
    // below leaves it at its default.
    range->rangeEnabled = true;
    range->setRange(0, 1000);
    range->setValues(200, 800, 450);
    range->setHandleToolTip(QStringLiteral("Frame %1"));
    form->addRow(QStringLiteral("RangeSlider"), range);
    auto* playhead = new RangeSlider(Qt::Horizontal);
    playhead->setRange(0, 1000);
    playhead->setValues(0, 1000, 300);
    form->addRow(QStringLiteral("RangeSlider (play head)"), playhead);
    auto* span = new SpanSlider(Qt::Horizontal);
    span->setRange(0, 100);
    span->setSpan(25, 75);
    form->addRow(QStringLiteral("SpanSlider"), span);
    auto* base = new BaseSlider;
    base->setFixedHeight(10);
    form->addRow(QStringLiteral("BaseSlider (model only)"), base);
    auto* dial = new Dial;
    dial->setFixedSize(48, 48);
    dial->setValue(30);
    form->addRow(QStringLiteral("Dial"), dial);
}

void addLists(QFormLayout* form)
{
    auto* combo = new ComboBox;
    combo->addParentItem(QStringLiteral("Video"));
    combo->addChildItem(QStringLiteral("1080p50"), 1);
    combo->addChildItem(QStringLiteral("720p50"), 2);
    combo->addParentItem(QStringLiteral("Audio"));
    combo->addChildItem(QStringLiteral("Stereo"), 3);
    combo->setCurrentIndex(1);
    form->addRow(QStringLiteral("ComboBox (grouped)"), combo);
    auto* checks = new CheckComboBox;
    checks->setNoneCheckedText(QStringLiteral("No inputs"));
    checks->setAllCheckedText(QStringLiteral("All inputs"));
    checks->setUnknownlyCheckedText(QStringLiteral("?"));
    // The first and third inputs are checked and the second is not, so the opening state is a
    // mixed one that neither the "No inputs" nor the "All inputs" text describes.
    checks->addCheckItem(QStringLiteral("CAM 1"), 1, Qt::Checked);
    checks->addCheckItem(QStringLiteral("CAM 2"), 2, Qt::Unchecked);
    checks->addCheckItem(QStringLiteral("CLIP 1"), 3, Qt::Checked);
    form->addRow(QStringLiteral("CheckComboBox"), checks);
    auto* files = new ComboFileChooser;
    files->addItems({QStringLiteral("stinger.mov"), QStringLiteral("opener.mp4")});
    form->addRow(QStringLiteral("ComboFileChooser"), files);
    auto* search = new SearchLineEdit;
    search->setPlaceholderText(QStringLiteral("Search"));
    search->setText(QStringLiteral("lower third"));
    form->addRow(QStringLiteral("SearchLineEdit"), search);
    auto* list = new ListWidget;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(96, 54));
    // setItemDelegate does not take ownership, so the delegate gets the list as its parent and is
    // deleted with it.
    list->setItemDelegate(new ItemDelegate(list));
    const QColor colours[] = {QColor(120, 30, 30), QColor(30, 100, 40), QColor(30, 50, 130), QColor(110, 90, 20)};
    // Eight clips share four colours through i % 4: clip 5 has i = 4 and gets the colour of clip 1
    // again, told apart by its number. The items are created without a list, and addItem hands
    // them over to it.
    for (int i = 0; i < 8; ++i)
        list->addItem(new QListWidgetItem(QIcon(thumbnail(colours[i % 4], QString::number(i + 1))),
                                          QStringLiteral("Clip %1").arg(i + 1)));
    list->setCurrentRow(1);
    list->setFixedHeight(150);
    form->addRow(QStringLiteral("ListWidget / ItemDelegate"), list);
    auto* simple = new SimpleListWidget;
    simple->addItems({QStringLiteral("Macro 1"), QStringLiteral("Macro 2"), QStringLiteral("Macro 3")});
    simple->setDragEnabled(true);
    simple->setFixedHeight(70);
    form->addRow(QStringLiteral("SimpleListWidget"), simple);
    auto* tree = new TreeWidget;
    tree->setHeaderHidden(true);
    for (int i = 0; i < 12; ++i) {
        // Passing the tree or the parent item to the constructor both inserts the new item and
        // gives it an owner. That is why the "Layer" child below needs no variable and no add
        // call.
        auto* item = new QTreeWidgetItem(tree, {QStringLiteral("Scene %1").arg(i + 1)});
        new QTreeWidgetItem(item, {QStringLiteral("Layer")});
    }
    tree->setFixedHeight(100);
    form->addRow(QStringLiteral("TreeWidget"), tree);
}

void addCapture(QFormLayout* form, QWidget* page)
{
    auto* keys = new KeySequenceEdit;
    // The shortcut is parsed from text, so it has to keep to the key names QKeySequence knows.
    keys->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
    keys->setMinimumHeight(24);
    form->addRow(QStringLiteral("KeySequenceEdit"), keys);
    // The learn field edits a message its owner keeps; here the page keeps it.
    auto* message = new QMidiMessage;
    message->setStatus(MIDI_CONTROL_CHANGE);
    message->setChannel(3);
    // MIDI data bytes run from 0 to 127, so both the controller number 7 and the value 100 are
    // within range.
    message->setControl(7);
    message->setValue(100);
    QObject::connect(page, &QObject::destroyed, [message] { delete message; });
    auto* midi = new MidiSequenceEdit;
    midi->setKeySequence(message);
    midi->setMinimumHeight(24);
    form->addRow(QStringLiteral("MidiSequenceEdit"), midi);
}

void addColour(QFormLayout* form)
{
    form->addRow(QStringLiteral("ColorButton"), new ColorButton(QColor(237, 110, 0)));
    auto* ramp = new GradientTool;
    // The stops run in ascending order from 0.0 to 1.0, the span a Qt gradient uses. The middle
    // one has an alpha of 200 out of 255, about 78 per cent opaque, so the example includes a
    // translucent colour between two solid ones.
    ramp->setRamp({{0.0, QColor(255, 255, 255)}, {0.4, QColor(65, 155, 249, 200)}, {1.0, QColor(0, 0, 0)}});
    ramp->setActiveSlider(1);
    ramp->setMinimumWidth(220);
    form->addRow(QStringLiteral("GradientTool"), ramp);
}

void addProgress(QFormLayout* form, QWidget* page)
{
    auto* gauges = new QWidget;
    auto* row = new QHBoxLayout(gauges);
    row->setContentsMargins(0, 0, 0, 0);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(12);
    QFont valueFont(QStringLiteral("Arial"));
    valueFont.setPixelSize(30);
    auto* cpu = new RoundProgressBar;
    cpu->setTitle(QStringLiteral("CPU"), titleFont, valueFont, 1.1, true);
    cpu->setFormat(QStringLiteral("%p%"));
    cpu->setDecimals(0);
    auto* rate = new RoundProgressBar;
    rate->setTitle(QStringLiteral("Send"), titleFont, valueFont, 1.1, true);
    rate->setFormat(QStringLiteral("%byte"));
    // The range is in bytes: 10 * 1024 * 1024 is 10485760. The timer's largest value, 100 * 100 *
    // 1024 = 10240000, stays just below it, so this gauge peaks at about 98 per cent.
    rate->setRange(0, 10 * 1024 * 1024);
    auto* pie = new RoundProgressBar;
    pie->setBarStyle(RoundProgressBar::PieBar);
    pie->setTitle(QStringLiteral("Clients"), titleFont, valueFont, 1.1, true);
    pie->setFormat(QStringLiteral("%connect"));
    pie->setDecimals(0);
    // The upper end of 10 goes with the step % 11 in the timer, which yields 0 to 10. Change the
    // two together.
    pie->setRange(0, 10);
    for (RoundProgressBar* g : {cpu, rate, pie}) {
        g->setFixedSize(110, 110);
        row->addWidget(g);
    }
    form->addRow(QStringLiteral("RoundProgressBar"), gauges);
    auto* spinner = new ProgressIndicator;
    spinner->setColor(Qt::lightGray);
    spinner->startAnimation();
    form->addRow(QStringLiteral("ProgressIndicator"), spinner);
    auto* bar = new ProgressBar;
    bar->setRange(0, 100);
    form->addRow(QStringLiteral("ProgressBar"), bar);
    auto* fullBar = new ProgressBar;
    fullBar->fullRender = true;
    fullBar->setRange(0, 100);
    fullBar->setFixedHeight(8);
    form->addRow(QStringLiteral("ProgressBar (full)"), fullBar);

    // The gauges take values only while shown, so a timer keeps them moving.
    auto* timer = new QTimer(page);
    // The lambda copies the widget pointers, so it must not run once the widgets are gone. The
    // timer is a child of the page and the page is also the connection's context, so the calls end
    // with the page.
    QObject::connect(timer, &QTimer::timeout, page, [=] {
        static int step = 0;
        // The step wraps within 0 to 100: after 99 comes 102 % 101 = 1, then 4. As 3 and 101 have
        // no common factor, every value turns up once in 101 ticks, about 20 seconds at 200 ms
        // each. The static variable is shared by all pages made in the process.
        step = (step + 3) % 101;
        cpu->setValue(double(step));
        rate->setValue(double(step) * 100 * 1024);
        pie->setValue(double(step % 11));
        bar->setValue(step);
        // Runs against the other bar, from 100 down as the step rises, and stays within 0 to 100
        // because the step does.
        fullBar->setValue(100 - step);
    });
    timer->start(200);
}

void addSmall(QFormLayout* form, QWidget* page)
{
    auto* chooser = new FileChooser;
    chooser->setFileName(QStringLiteral("/media/show/opener.mp4"));
    form->addRow(QStringLiteral("FileChooser"), chooser);
    auto* menuButton = new QPushButton(QStringLiteral("Menu"));
    // QPushButton::setMenu does not take ownership, so the menu is given the button as its parent.
    auto* menu = new Menu(QStringLiteral("Output"), menuButton);
    menu->addAction(QStringLiteral("Start recording"));
    menu->addAction(QStringLiteral("Start streaming"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Settings..."));
    menuButton->setMenu(menu);
    form->addRow(QStringLiteral("Menu"), menuButton);
    auto* group = new GroupBox;
    group->setTitle(QStringLiteral("Safe area"));
    group->setCheckable(true);
    group->setChecked(true);
    group->setFixedHeight(60);
    form->addRow(QStringLiteral("GroupBox"), group);
    auto* plain = new Widget;
    plain->setFixedHeight(20);
    form->addRow(QStringLiteral("Widget"), plain);
    form->addRow(QStringLiteral("FontComboBox"), new FontComboBox);
    auto* letterbox = new LetterBoxWidget;
    auto* picture = new QLabel(QStringLiteral("16:9"));
    picture->setAlignment(Qt::AlignCenter);
    // A child label does not paint its own background by default. Without this the blue set as the
    // Window colour below would not show.
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, QColor(30, 50, 130));
    picture->setPalette(pal);
    picture->setSizeIncrement(16, 9);
    letterbox->setWidget(picture);
    // The box is 4:3 and the picture is meant as 16:9, so the two shapes cannot coincide: at the
    // full width of 200 a 16:9 picture is 112.5 high, which leaves 37.5 of the 150 over.
    letterbox->setFixedSize(200, 150);
    form->addRow(QStringLiteral("LetterBoxWidget"), letterbox);
    auto* slide = new SlideCheckBox;
    slide->setFixedSize(100, 36);
    slide->setChecked(true);
    form->addRow(QStringLiteral("SlideCheckBox"), slide);
    auto* clickable = new ClickableLabel;
    clickable->setText(QStringLiteral("Click me"));
    form->addRow(QStringLiteral("ClickableLabel"), clickable);
    auto* cropping = new CroppingLabel;
    cropping->setText(QStringLiteral("A macro name far too long to fit into its place"));
    cropping->setMaximumWidth(160);
    form->addRow(QStringLiteral("CroppingLabel"), cropping);

    auto* boxButton = new QPushButton(QStringLiteral("Message box..."));
    // The answer is not used, so either button just closes the box and nothing is deleted.
    QObject::connect(boxButton, &QPushButton::clicked, page, [page] {
        QMessageBoxEx::question(page, QStringLiteral("Delete"), QStringLiteral("Delete the selected clip?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    });
    form->addRow(QStringLiteral("QMessageBoxEx"), boxButton);
    auto* balloonButton = new QPushButton(QStringLiteral("Balloon tip"));
    // The position is worked out at the click and not when the page is built, because scrolling or
    // moving the window changes where the button lies on the screen.
    QObject::connect(balloonButton, &QPushButton::clicked, balloonButton, [balloonButton] {
        QBalloonTip::showBalloon(QSystemTrayIcon::Information, QStringLiteral("Recording"),
                                 QStringLiteral("Recording started on drive D"), nullptr,
                                 balloonButton->mapToGlobal(balloonButton->rect().center()), -1, true);
    });
    form->addRow(QStringLiteral("QBalloonTip"), balloonButton);
    // Clicking the label clicks the button in code, so the balloon points at the button and not at
    // the label. QPushButton::click does nothing while the button is disabled.
    QObject::connect(clickable, &ClickableLabel::clicked, balloonButton, &QPushButton::click);
}

} // namespace

QWidget* makeWidgetSetPage(QWidget* parent)
{
    auto* page = new QScrollArea(parent);
    page->setObjectName(QStringLiteral("widgetSetPage"));
    // The content follows the width and height of the view where there is room, and scrolls once
    // its minimum size no longer fits.
    page->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    addContainers(addFamily(grid, 0, 0, QStringLiteral("Containers and buttons")));
    addValues(addFamily(grid, 0, 1, QStringLiteral("Spin box and sliders")));
    addLists(addFamily(grid, 0, 2, QStringLiteral("Combo boxes and lists")));
    // The page is passed along where something must be tied to its lifetime or needs it as a
    // parent: the MIDI message here, the timer, and the message box.
    addCapture(addFamily(grid, 1, 0, QStringLiteral("Key and MIDI fields")), page);
    addColour(addFamily(grid, 1, 1, QStringLiteral("Colour")));
    addProgress(addFamily(grid, 1, 2, QStringLiteral("Progress")), page);
    addSmall(addFamily(grid, 2, 0, QStringLiteral("Files, menus and small widgets")), page);
    // Comes last because QScrollArea expects the widget to have its layout already; a layout added
    // afterwards would leave the content invisible. From here on the scroll area owns the content.
    page->setWidget(content);
    return page;
}
