#pragma once

#include "addresslist/AddressListFile.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// When the list is saved, and what it never overwrites without a person's
// say. It is saved a few seconds after a person's last edit as well as at
// close: where a session can end without a word to the program (Wayland has
// no session manager), the edits are on disk all the same; loading a list is
// no reason to write it back. A file that may hold a list the user would
// miss (AddressListFile::Doubt) is replaced only where a person agrees;
// where nobody can be asked it stays, the list's edits not in it, and the
// standard error output says so, as does the next start where the program
// ended unattended. A failed save after an edit is told at once and until a
// save goes through; the next edit and the close try again.
class ListSavePolicy : public QObject
{
    Q_OBJECT
public:
    // How long after the last edit of the list it is saved, besides at close.
    static constexpr std::chrono::seconds saveAfterEditDelay{3};

    // Who answers a question about replacing the file.
    enum class Asking { Person, Nobody };

    // `text` and `edited` give the list as the window holds it, `ask` puts
    // a yes/no question to the person at the window.
    ListSavePolicy(const QString &executablePath, const CodePage &codePage,
                   std::function<QString()> text, std::function<bool()> edited,
                   std::function<bool(const QString &question)> ask, QObject *parent = nullptr);

    // The list's text, or nothing when there is no file.
    std::optional<QString> load() { return m_file.load(); }
    // Why the list was not saved when the program last ended unattended,
    // kept for this start (see unsavedAtLastEnd()); once the window stands.
    void takeNoteOfLastEnd();

    // A person edited the list.
    void personEdited() { m_saveAfterEdit.start(); }

    // Saves the list, at a close or an end. Returns whether the list's
    // edits, where there are any, are in the file; throws Failure.
    bool save(Asking asking);
    // For a failed save with nobody to tell: said on the standard error
    // output, and again at the next start, where somebody will see it.
    static void reportFailedSave() noexcept;

    // Why the last save after an edit failed; empty once one went through.
    const QString &saveFailure() const { return m_saveFailure; }
    // Why the list was not saved when the program last ended unattended;
    // empty once a save went through.
    const QString &unsavedAtLastEnd() const { return m_unsavedAtLastEnd; }

signals:
    // saveFailure() or unsavedAtLastEnd() changed.
    void noteChanged();

private:
    void saveAfterEdit();
    void saveFailedAfterEdit() noexcept;
    void saved();
    bool mayReplace(AddressListFile::Doubt doubt, Asking asking);
    QString doubtText(AddressListFile::Doubt doubt) const;
    void reportKept(AddressListFile::Doubt doubt) const;

    AddressListFile m_file;
    std::function<QString()> m_text;
    std::function<bool()> m_edited;
    std::function<bool(const QString &)> m_ask;
    QTimer m_saveAfterEdit;
    bool m_keptFileReported = false; // by a save after an edit
    QString m_unsavedAtLastEnd;
    QString m_saveFailure;
};
