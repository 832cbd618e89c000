#include "platform/widgets/WrappedTextEdit.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

namespace {

// Enough for the lines in view and a good way beyond; a text up to this long
// goes into the document at once.
constexpr qsizetype firstPartChars = 64 * 1024;
// Short enough that the insertion and the editor's update after it stay
// well under the time a user would notice.
constexpr qsizetype pieceChars = 4 * 1024;
constexpr qint64 sliceNs = 10'000'000;

// Characters other than LF that the document also takes as line breaks; a
// text with any of them goes in at once, as then text() could not simply
// hand back what is still to be taken in.
bool hasOtherBreaks(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c != u'\n' && ShortenedLines::endsLine(c); });
}

} // namespace

WrappedTextEdit::WrappedTextEdit(QWidget *parent) : QPlainTextEdit(parent), m_lines(document())
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, [this] { takeIn(m_text.size(), sliceNs); });
    connect(document(), &QTextDocument::contentsChange, this, &WrappedTextEdit::onContentsChange);
}

void WrappedTextEdit::updateLineGeometry()
{
    // The editor wraps its lines at the viewport's width, less the margins.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    m_lines.setLineGeometry(width, document()->defaultFont());
}

int WrappedTextEdit::lineCount()
{
    finishTakingIn();
    updateLineGeometry();
    const int lines = m_lines.count();
    return document()->lastBlock().text().isEmpty() ? lines - 1 : lines;
}

QString WrappedTextEdit::line(int index)
{
    finishTakingIn();
    updateLineGeometry();
    return m_lines.text(index);
}

QString WrappedTextEdit::text() const
{
    // Raw text: toPlainText() would turn non-breaking spaces into blanks.
    if (m_unedited)
        return m_text;
    QString text = document()->toRawText();
    m_shortened.expand(document(), 0, text);
    text.replace(QChar::ParagraphSeparator, u'\n');
    if (m_takenIn < m_text.size())
        text += QStringView(m_text).sliced(m_takenIn);
    return text;
}

void WrappedTextEdit::setText(const QString &text)
{
    m_text = QString();
    m_takenIn = 0;
    m_unedited = false;
    m_slices.stop();
    setPlainText(QString());
    m_shortened.clear();
    m_text = text;
    m_unedited = !hasOtherBreaks(text);
    takeIn(m_unedited ? firstPartChars : text.size(), -1);
    moveCursor(QTextCursor::Start);
    updateLineGeometry();
}

bool WrappedTextEdit::hasPendingWork() const
{
    return m_takenIn < m_text.size() || m_lines.hasPendingWork();
}

void WrappedTextEdit::takeIn(qsizetype until, qint64 budgetNs)
{
    if (m_takenIn >= m_text.size())
        return;
    // As setPlainText() leaves them: nothing to undo, and not modified.
    QTextDocument *doc = document();
    const bool modified = doc->isModified();
    const bool undoRedo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    m_takingIn = true;
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    QElapsedTimer clock;
    clock.start();
    do {
        qsizetype next = m_text.indexOf(u'\n', m_takenIn + pieceChars);
        if (next < 0)
            next = m_text.size();
        else if (m_text.at(next - 1) == u'\r') // one line break, not two
            ++next;
        m_shortened.insert(end, m_text, m_takenIn, next);
        m_takenIn = next;
    } while (m_takenIn < std::min(until, m_text.size()) &&
             (budgetNs < 0 || clock.nsecsElapsed() < budgetNs));
    end.endEditBlock();
    m_takingIn = false;
    doc->setUndoRedoEnabled(undoRedo);
    doc->setModified(modified);
    if (m_takenIn < m_text.size())
        m_slices.start(0);
    else if (!m_unedited)
        m_text = QString();
}

void WrappedTextEdit::finishTakingIn()
{
    m_slices.stop();
    takeIn(m_text.size(), -1);
}

void WrappedTextEdit::onContentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
    if (m_takingIn)
        return;
    // Text set from the program goes in with undo off (setPlainText() turns it
    // off too); whatever a person does in the box can be undone.
    if (document()->isUndoRedoEnabled())
        emit editedByPerson();
    m_unedited = false; // also for a text set as empty
    if (m_text.isNull())
        return;
    // A text set some other way replaces the one still being taken in; after
    // any other edit the rest still follows the last line taken in.
    if (m_takenIn == m_text.size() ||
        (position == 0 && charsAdded >= document()->characterCount() - 1)) {
        m_text = QString();
        m_takenIn = 0;
        m_slices.stop();
    }
}

bool WrappedTextEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        finishTakingIn();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool WrappedTextEdit::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        finishTakingIn();
        break;
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void WrappedTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put in a line separator: a break on screen but none
    // in the list's text. It makes a line break, as Enter does.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *WrappedTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    QString text = cursor.selectedText();
    if (!m_shortened.expand(document(), cursor.selectionStart(), text))
        return QPlainTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(text.replace(QChar::ParagraphSeparator, u'\n'));
    return data;
}

void WrappedTextEdit::insertFromMimeData(const QMimeData *source)
{
    // A NUL would end the list where it is next read, and a line separator
    // is the break that no line of the list has. Lines too long to lay out
    // are shortened as when the list is loaded.
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text().remove(QChar::Null).replace(QChar::LineSeparator, u'\n');
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    m_shortened.insert(cursor, text, 0, text.size());
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void WrappedTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateLineGeometry();
}

void WrappedTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateLineGeometry();
}
