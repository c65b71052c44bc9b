/*
 * Shows a single text shortened to the label's width and lets the user edit it in place. The full
 * text is kept apart from the shortened one held by QLabel, and each new text or size shortens it
 * afresh. An edit opens a hidden line editor over the label; when that reports it is finished, the
 * result is cleaned, announced, stored and shown. The editing flag makes sure one edit is finished
 * only once.
 */
#include "libwidgets/widgets/small/CroppingLabel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The in-place editor: Escape first undoes the typing and drops the focus, which ends the edit.
class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            undo();
            // Losing the focus makes the line edit report editingFinished, which closes the
            // editor.
            clearFocus();
        }
        QLineEdit::keyPressEvent(event);
    }
};
} // namespace

CroppingLabel::CroppingLabel(QWidget* parent)
    : QLabel(parent)
{
    // Takes whatever width the layout can give, although sizeHint() asks for none.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lineEdit = new LineEdit(this);
    m_lineEdit->hide();
    m_lineEdit->setMaximumHeight(24);
    m_lineEdit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &CroppingLabel::editingFinished);
}

CroppingLabel::~CroppingLabel() = default;

QLineEdit* CroppingLabel::editor() const
{
    return m_lineEdit;
}

void CroppingLabel::setText(const QString& text)
{
    m_fullText = text.trimmed();
    setElidedText();
}

void CroppingLabel::setElidedText()
{
    const QString elided = fontMetrics().elidedText(m_fullText, m_elideMode, width());
    // The tool tip appears only when text was cut. Converting it escapes markup, so "<b>" shows as
    // typed, and lets long text wrap.
    setToolTip(elided == m_fullText ? QString() : Qt::convertFromPlainText(m_fullText, Qt::WhiteSpaceNormal));
    QLabel::setText(elided);
}

void CroppingLabel::setEditable(bool editable)
{
    m_editable = editable;
    if (editable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CroppingLabel::showTextEdit()
{
    m_editing = true;
    m_lineEdit->show();
    m_lineEdit->setFocus();
    m_lineEdit->setText(m_fullText);
    m_lineEdit->setFocusPolicy(Qt::ClickFocus);
}

// Opens the editor whether or not clicking is enabled, with all text selected so that typing
// replaces it.
void CroppingLabel::editBegin()
{
    showTextEdit();
    m_lineEdit->selectAll();
}

void CroppingLabel::hideTextEdit()
{
    // Cleared first: hiding takes the focus away, which reports the edit finished once more.
    m_editing = false;
    m_lineEdit->hide();
}

void CroppingLabel::editingFinished()
{
    if (!m_editing)
        return;
    hideTextEdit();
    QString cleaned = m_lineEdit->text().trimmed();
    cleaned.remove(QRegularExpression(QStringLiteral("[\\t\\n\\v\\f\\r\\x{0000}]")));
    // Compared after cleaning, so added outer spaces alone do not count as a change. Slots run
    // before the new text is stored: a setText() made in one is overwritten below.
    if (cleaned != m_fullText)
        emit editFinished(m_lineEdit->text());
    m_fullText = cleaned.trimmed();
    setElidedText();
    // Sent at the end of each edit, changed or not.
    emit editRemoved();
}

void CroppingLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The editor opens before clicked() is sent, so slots find it already showing.
    if (m_editable)
        showTextEdit();
    emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void CroppingLabel::paintEvent(QPaintEvent* event)
{
    // Keeps the label's text from showing behind the editor.
    if (m_editing)
        return;
    QLabel::paintEvent(event);
}

void CroppingLabel::resizeEvent(QResizeEvent* event)
{
    // The room has changed, so the text is shortened again from the full copy.
    setElidedText();
    m_lineEdit->resize(event->size());
    QLabel::resizeEvent(event);
}

QSize CroppingLabel::sizeHint() const
{
    // No preferred width, so a long text cannot stretch the layout.
    return QSize(0, QLabel::sizeHint().height());
}

QSize CroppingLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")), QLabel::minimumSizeHint().height());
}

// Limits the label to its full text plus the width of three dots as slack. The limit does not
// follow later changes of text or font; call it again after those.
void CroppingLabel::minimizeMaximumWidth()
{
    setMaximumWidth(fontMetrics().horizontalAdvance(m_fullText) + fontMetrics().horizontalAdvance(QStringLiteral("...")));
}
