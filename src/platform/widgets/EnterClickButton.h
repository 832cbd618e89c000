#pragma once

#include <QPushButton>

// A push button that, while it has the focus, is clicked by Enter as well as
// by Space: outside a dialog QPushButton ignores Enter.
class EnterClickButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
