#pragma once

#include <QWidget>

class ChromiumEngine;

// In the pages' place while Chromium shows them: says so, with a button that
// brings Chromium's window to the front.
class ChromiumNote : public QWidget
{
    Q_OBJECT
public:
    ChromiumNote(ChromiumEngine *engine, QWidget *parent = nullptr);
};
