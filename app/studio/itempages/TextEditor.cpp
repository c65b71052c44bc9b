/*
 * Runs a dialog in which a format bar and a rich-text document keep each other up to date. Edits
 * of the bar arrive in textChange, which finds the control by sender() and merges the one changed
 * property into the document. Moves of the text cursor come back through currentCharFormatChanged
 * and cursorPositionChanged, which only set the controls and must not count as edits. The colour
 * button serves two values, the document's colour at the cursor and m_oscColor, and the text style
 * decides which one it shows.
 */
#include "app/studio/itempages/TextEditor.h"

#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetengine/osc/QOSCReceiver.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QHostAddress>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QSettings>
#include <QStackedWidget>
#include <QTextCodec>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QToolButton>
#include <climits>

namespace {

const QString kOpenPathKey = QStringLiteral("textOpenPath");
const QStringList kTextTypes = {QStringLiteral("text/html"), QStringLiteral("text/plain")};
// The values double as item indexes in textStyle and page indexes in stackedWidget, so the items
// and pages made in setupUi must keep this order.
enum TextStyle : int { NormalText = 0, OscText = 1 };
// Qt's weights the bold button sets, and the lightest weight it shows checked.
constexpr int kWeightBold = 75;
constexpr int kWeightNormal = 50;
constexpr int kWeightShownBold = 57;

} // namespace

// The starting font is set before the format controls are connected, so it raises no textChange.
TextEditor::TextEditor(QWidget* parent) : QDialog(parent)
{
    // A window the operator can make large, whatever its parent.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Qt calls slots in the order they were connected, so the page has already switched when
    // textChange, connected to the same signal further down, runs.
    connect(textStyle, QOverload<int>::of(&QComboBox::currentIndexChanged), stackedWidget,
            &QStackedWidget::setCurrentIndex);
    stackedWidget->setCurrentIndex(OscText);

    LibKinetStudio* library = LibKinetStudio::instance();
    if (library && library->systemManager())
        setFont(library->systemManager()->uiFont());
    fontFamily->setCurrentFont(font());

    port->setValidator(new QIntValidator(0, INT_MAX, port));

    connect(fontFamily, &FontComboBox::highlightFontChanged, this, &TextEditor::textChange);
    connect(fontFamily, &QFontComboBox::currentFontChanged, this, &TextEditor::textChange);
    connect(fontSize, QOverload<double, bool>::of(&SpinBox::valueChanged), this, &TextEditor::textChange);
    // clicked is not emitted by setChecked, so alignmentChanged can check a button without
    // blocking its signals.
    for (QToolButton* button :
         {buttonBold, buttonItalic, buttonUnder, buttonAlignLeft, buttonAlignCenter, buttonAlignRight})
        connect(button, &QToolButton::clicked, this, &TextEditor::textChange);
    connect(textColor, &ColorButton::colorChanged, this, &TextEditor::textChange);
    connect(textEdit, &QTextEdit::currentCharFormatChanged, this, &TextEditor::currentCharFormatChanged);
    connect(textEdit, &QTextEdit::cursorPositionChanged, this, &TextEditor::cursorPositionChanged);
    connect(clearDoc, &QToolButton::clicked, this, &TextEditor::fileNew);
    connect(openDoc, &QToolButton::clicked, this, &TextEditor::fileOpen);
    connect(saveDoc, &QToolButton::clicked, this, &TextEditor::fileSaveAs);
    connect(textStyle, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TextEditor::textChange);

    // The address is worked out once, here; a later change of the machine's network does not reach
    // an open window.
    url->setText(shownAddress(KStudio::ScrollTextEditor::oscNetwork().bindAddress, QNetworkInterface::allAddresses()));
}

QString TextEditor::shownAddress(const QString& bindAddress, const QList<QHostAddress>& addresses)
{
    const QHostAddress listened(QOSCReceiver::listenAddress(bindAddress));
    if (listened != QHostAddress(QHostAddress::AnyIPv4))
        return listened.toString();
    QString shown = QStringLiteral("127.0.0.1");
    // The loop does not stop at a match, so a later address replaces an earlier one: with
    // loopback, wired and wireless in that order, the wireless one is shown. IPv6 addresses are
    // passed over.
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost))
            shown = address.toString();
    return shown;
}

// toHtml writes a complete HTML page even for an empty document, so an empty result is no test for
// "no text".
QString TextEditor::htmlText() const
{
    return textEdit->toHtml();
}

// Replaces the whole document and drops its undo history.
void TextEditor::setHtmlText(const QString& html)
{
    textEdit->setHtml(html);
}

void TextEditor::setInit(int style, const QFont& font, const QColor& color, const QString& oscAddress, int udpPort)
{
    // Anything below 1 becomes 0 and anything else 1: -3 gives the normal style, 7 the OSC style.
    const int index = style < OscText ? NormalText : OscText;
    textStyle->setCurrentIndex(index);
    // The list signals only a change of index. After construction it stands at 0 while the stack
    // shows page 1, so setting style 0 would leave the OSC page up without this line.
    stackedWidget->setCurrentIndex(index);
    {
        // Loading the OSC font and colour is no edit of the document's first word.
        const QSignalBlocker quietFamily(fontFamily);
        // The blockers last to the end of this inner block; the two line edits below it need none.
        const QSignalBlocker quietSize(fontSize);
        const QSignalBlocker quietColour(textColor);
        fontFamily->setCurrentFont(font);
        fontSize->setValue(font.pointSizeF(), false);
        // An invalid colour keeps the earlier OSC colour, white if none was set.
        if (color.isValid())
            m_oscColor = color;
        // Comes after the style change above, whose textChange may have shown the previous OSC
        // colour. Text without a colour of its own gives black, the colour of Qt's default brush.
        textColor->setColor(index == OscText ? m_oscColor : textEdit->currentCharFormat().foreground().color());
    }
    address->setText(oscAddress);
    port->setText(QString::number(udpPort));
    textEdit->setEnabled(style == NormalText);
}

// Each branch fills a fresh format with a single property, so a merge leaves the text's other
// properties alone. In the OSC style only the colour and the style switch have an effect here;
// font and size just stay in their controls.
void TextEditor::textChange()
{
    QObject* source = sender();
    if (textStyle->currentIndex() == NormalText) {
        QTextCharFormat format;
        if (source == fontFamily) {
            format.setFontFamily(fontFamily->currentFont().family());
            mergeFormatOnWordOrSelection(format);
        } else if (source == fontSize) {
            if (fontSize->value() > 0) {
                format.setFontPointSize(qreal(fontSize->value()));
                mergeFormatOnWordOrSelection(format);
            }
        } else if (source == buttonBold) {
            format.setFontWeight(buttonBold->isChecked() ? kWeightBold : kWeightNormal);
            mergeFormatOnWordOrSelection(format);
        } else if (source == buttonItalic) {
            format.setFontItalic(buttonItalic->isChecked());
            mergeFormatOnWordOrSelection(format);
        } else if (source == buttonUnder) {
            format.setFontUnderline(buttonUnder->isChecked());
            mergeFormatOnWordOrSelection(format);
        } else if (source == buttonAlignLeft) {
            // Alignment belongs to the paragraph and is set directly, without a merge.
            // AlignAbsolute keeps left on the left in right-to-left text too.
            textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        } else if (source == buttonAlignCenter) {
            textEdit->setAlignment(Qt::AlignHCenter);
        } else if (source == buttonAlignRight) {
            textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        } else if (source == textColor) {
            const QColor color = textColor->color();
            // Leaving the method here skips nothing, as the OSC branch below also wants a valid
            // colour.
            if (!color.isValid())
                return;
            format.setForeground(QBrush(color));
            mergeFormatOnWordOrSelection(format);
            // The merge can fire currentCharFormatChanged, which sets the button from the
            // document. The chosen colour is put back, with signals blocked so that it does not
            // return here as a new edit.
            const QSignalBlocker quiet(textColor);
            textColor->setColor(color);
        }
    }
    if (source == textColor && textStyle->currentIndex() == OscText && textColor->color().isValid())
        m_oscColor = textColor->color();
    if (source == textStyle) {
        const bool normal = textStyle->currentIndex() == NormalText;
        textEdit->setEnabled(normal);
        // The colour button shows the OSC text's colour in the OSC style, the document's
        // colour at the cursor in the normal one.
        colorChanged(normal ? textEdit->currentCharFormat().foreground().color() : m_oscColor);
    }
}

// The cursor is a copy, so selecting a word on it does not move the operator's own. With the caret
// inside "news" and nothing selected, bold turns the whole word bold, and the last call makes the
// text typed next bold as well.
void TextEditor::mergeFormatOnWordOrSelection(const QTextCharFormat& format)
{
    QTextCursor cursor = textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    textEdit->mergeCurrentCharFormat(format);
}

void TextEditor::currentCharFormatChanged(const QTextCharFormat& format)
{
    fontChanged(format.font());
    // In the OSC style the button shows m_oscColor, which a change in the document must not
    // replace.
    if (textStyle->currentIndex() == NormalText)
        colorChanged(format.foreground().color());
}

void TextEditor::fontChanged(const QFont& font)
{
    // The two loops must name the same controls, and a return between them would leave the bar
    // silent for good.
    for (QObject* control : std::initializer_list<QObject*>{fontFamily, fontSize, buttonBold, buttonItalic, buttonUnder})
        control->blockSignals(true);
    // QFontInfo gives the family really used, so a font that is not installed shows as its
    // substitute. When the list lacks that too, the previous entry stays.
    const int item = fontFamily->findText(QFontInfo(font).family(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        fontFamily->setCurrentIndex(item);
    fontSize->setValue(font.pointSizeF(), false);
    // The comparison is strict: weights 50 and 57 show unchecked, 63 and 75 checked.
    buttonBold->setChecked(font.weight() > kWeightShownBold);
    buttonItalic->setChecked(font.style() != QFont::StyleNormal);
    buttonUnder->setChecked(font.underline());
    for (QObject* control : std::initializer_list<QObject*>{fontFamily, fontSize, buttonBold, buttonItalic, buttonUnder})
        control->blockSignals(false);
}

void TextEditor::cursorPositionChanged()
{
    alignmentChanged(textEdit->alignment());
}

// Checking one button unchecks the other two, which the form made exclusive. Justified text
// matches no branch and leaves the buttons as they were.
void TextEditor::alignmentChanged(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignLeft)
        buttonAlignLeft->setChecked(true);
    else if (alignment & Qt::AlignHCenter)
        buttonAlignCenter->setChecked(true);
    else if (alignment & Qt::AlignRight)
        buttonAlignRight->setChecked(true);
}

// Only shows a colour: with signals blocked, neither the document nor m_oscColor changes.
void TextEditor::colorChanged(const QColor& color)
{
    const QSignalBlocker quiet(textColor);
    textColor->setColor(color);
}

// Clears at once, without a question, and the undo history goes too.
void TextEditor::fileNew()
{
    textEdit->clear();
}

void TextEditor::fileOpen()
{
    QSettings settings;
    QFileDialog dialog(this, tr("Open File..."), settings.value(kOpenPathKey).toString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters(kTextTypes);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    // A file that cannot be read leaves both the document and the remembered folder as they were.
    if (!load(fileName))
        return;
    settings.setValue(kOpenPathKey, QFileInfo(fileName).absolutePath());
    settings.sync();
}

bool TextEditor::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The codec comes from a byte order mark or the charset the HTML declares, else Latin-1. The
    // result serves for rich text only; plain text is decoded again from the raw bytes with the
    // system's encoding.
    QTextCodec* codec = Qt::codecForHtml(data);
    const QString decoded = codec->toUnicode(data);
    if (Qt::mightBeRichText(decoded))
        textEdit->setHtml(decoded);
    else
        textEdit->setPlainText(QString::fromLocal8Bit(data));
    // An empty file counts as loaded and empties the document.
    return true;
}

void TextEditor::fileSaveAs()
{
    QFileDialog dialog(this, tr("Save as..."));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setMimeTypeFilters(kTextTypes);
    // Added to a name typed without a suffix, since the suffix decides the format save writes.
    dialog.setDefaultSuffix(QStringLiteral("html"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    save(dialog.selectedFiles().constFirst());
}

bool TextEditor::save(const QString& fileName)
{
    QTextDocumentWriter writer(fileName);
    // Fails for a suffix the writer does not know as well as for a file it cannot write.
    if (writer.write(textEdit->document()))
        return true;
    const QString message = QStringLiteral("Failed Save.. ") + fileName;
    qWarning().noquote() << message;
    QMessageBox failed(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    failed.setObjectName(QStringLiteral("saveFailed"));
    failed.exec();
    return false;
}
