#pragma once

#include <QGroupBox>

// A group box drawn the way the window's layout was made for: the frame's top
// runs through the middle of the caption, and the caption stands a little in
// from the left edge. Styles draw the frame below the caption instead, where
// it would cross the controls placed near the top of the box.
class CaptionedGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
