#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>

class ChromiumSession;

// What a person does in the page through the window's view, and what the
// page asks of a person there, for Chromium headless, which has no window
// of its own to take them: input handed on as the Input domain takes it,
// the clipboard's side of copy and paste, history steps and reloads, Tab at
// the page's ends, a list's options and a file chooser, the pointer's shape
// and the caret's place. Nothing is done before the page is set.
class PersonInPage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The page a person uses; null for none.
    void setPage(ChromiumSession *page);

    // A person's input, as the Input domain takes it: a command of that
    // domain and its parameters.
    void input(const QString &method, const QJsonObject &params);
    // The text a person has selected in the page (in a field too), for the
    // clipboard; `selected` gets it, or is never called.
    void selectedText(std::function<void(const QString &)> selected);
    // The context menu's: a step back or forward in the page's history, a reload.
    void goInHistory(int steps);
    void reload();
    // Whether the page's focus is on its last element a person can Tab to
    // (its first, going back), or on none: a Tab then leaves the page.
    void pageFocusAtItsEnd(bool forward, std::function<void(bool)> atEnd);
    // Puts the page's focus on its first element a person can Tab to, or its last.
    void focusPageEdge(bool first);
    // A person's choice in the list last opened (listOpened()), by index.
    void chooseInList(int index);
    // A person's files for the chooser the page opened (fileChooserOpened()).
    void chooseFiles(int backendNodeId, const QStringList &paths);

signals:
    // A person moves the page on (history, reload): not the page by itself.
    void movesThePageOn();
    // The CSS cursor over what a person's pointer is on.
    void pointerShapeChanged(const QString &cssCursor);
    // Where the caret is, in the page's pixels: for the input method's candidates.
    void caretMoved(const QRect &box);
    // A person pressed on a list; the view shows its options at `at`, in the
    // page's pixels, `current` chosen.
    void listOpened(QPointF at, const QStringList &options, const QList<bool> &disabled,
                    int current);
    // The page asks a person for a file, or several.
    void fileChooserOpened(int backendNodeId, bool multiple);

private:
    void evaluate(const QString &script, std::function<void(const QVariant &)> answer);

    QPointer<ChromiumSession> m_page;
};
