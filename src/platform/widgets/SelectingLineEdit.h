#pragma once

#include <QLineEdit>

// A single-line edit box whose whole text is selected when it gets the focus
// from the keyboard or from the window's activation, not from a mouse click.
class SelectingLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
