#pragma once

#include "platform/DisplayLines.h"

#include <QPlainTextEdit>

// The multi-line edit box: word wrap at the box's width, Tab moves the focus
// on, and lines are counted and read as the box displays them.
class WrappedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit WrappedTextEdit(QWidget *parent = nullptr);

    // Display lines, less one empty last line, so an empty box has none.
    int lineCount();
    // Display line `index` in the 8-bit character set, at most 4,096 bytes;
    // empty for an index outside the list.
    QByteArray line(int index);

    QString text() const;
    void setText(const QString &text);

private:
    void updateLineGeometry();

    DisplayLines m_lines;
};
