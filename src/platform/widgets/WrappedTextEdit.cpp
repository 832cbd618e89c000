#include "platform/widgets/WrappedTextEdit.h"

#include "platform/CodePage.h"

#include <QTextBlock>

WrappedTextEdit::WrappedTextEdit(QWidget *parent) : QPlainTextEdit(parent), m_lines(document())
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void WrappedTextEdit::updateLineGeometry()
{
    // The editor wraps its lines at the viewport's width, less the margins.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    m_lines.setLineGeometry(width, document()->defaultFont());
}

int WrappedTextEdit::lineCount()
{
    updateLineGeometry();
    const int lines = m_lines.count();
    return document()->lastBlock().text().isEmpty() ? lines - 1 : lines;
}

QByteArray WrappedTextEdit::line(int index)
{
    constexpr qsizetype maxLineBytes = 4096;
    updateLineGeometry();
    const CodePage &codePage = CodePage::ofLocale();
    return codePage.leftBytes(codePage.fromUnicode(m_lines.text(index)), maxLineBytes);
}

QString WrappedTextEdit::text() const
{
    // Raw text: toPlainText() would turn non-breaking spaces into blanks.
    return document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

void WrappedTextEdit::setText(const QString &text)
{
    setPlainText(text);
}
