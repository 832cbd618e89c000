#pragma once

#include "platform/DisplayLines.h"
#include "platform/ShortenedLines.h"

#include <QPlainTextEdit>
#include <QTimer>

// The multi-line edit box: word wrap at the box's width unless its line wrap
// mode is NoWrap (a long line then scrolls sideways), Tab moves the focus
// on, and lines are counted and read as the box displays them. What the user
// types, pastes or drops in holds no NUL and breaks lines only with LF.
//
// A long text given to setText() shows its first lines at once and takes in
// the rest in short slices between events: building a document of a hundred
// thousand lines at one go would freeze the window for a noticeable moment.
// Until the rest is in, text() still returns the whole text, and anything
// the user does in the box, and every line count or line read, first takes
// in the rest.
//
// A line too long to lay out in time is shown shortened (ShortenedLines):
// text() and text copied from the box hold it whole, and text pasted in is
// shortened the same way.
class WrappedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit WrappedTextEdit(QWidget *parent = nullptr);

    // Display lines, less one empty last line, so an empty box has none.
    int lineCount();
    // Display line `index`; empty for an index outside the list.
    QString line(int index);

    QString text() const;
    void setText(const QString &text);

    // True while the text is still being taken in or its display lines are
    // still being worked out between events.
    bool hasPendingWork() const;

signals:
    // The text changed by a person's doing: typing, paste, cut, drop, undo
    // or redo. Setting or taking in a text is no edit.
    void editedByPerson();

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateLineGeometry();
    void takeIn(qsizetype until, qint64 budgetNs);
    void finishTakingIn();
    void onContentsChange(int position, int charsRemoved, int charsAdded);

    DisplayLines m_lines;
    ShortenedLines m_shortened;
    // The text last set, while the document holds exactly it (the part taken
    // in so far) or while some of it is still to be taken in.
    QString m_text;
    qsizetype m_takenIn = 0; // m_text before this is in the document
    bool m_unedited = false; // the document holds m_text's first m_takenIn characters
    bool m_takingIn = false; // the document changes because of takeInRest()
    QTimer m_slices;
};
