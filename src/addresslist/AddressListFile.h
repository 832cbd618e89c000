#pragma once

#include <QString>

#include <functional>
#include <optional>

class CodePage;

// The address list's file beside the executable: where it is, reading it at
// start and writing it at every close. A file that was there at start but
// could not be read is not replaced behind the user's back: an untouched list
// leaves it alone, and an edited one replaces it only when the user agrees.
// Failures throw Failure with the message the user sees.
class AddressListFile
{
public:
    AddressListFile(const QString &executablePath, const CodePage &codePage);

    const QString &path() const { return m_path; }

    // The list's text, or nothing when there is no file.
    std::optional<QString> load();

    // Writes `text` unless the file was unread at start: then an unedited list
    // writes nothing, and an edited one asks `mayReplaceUnread` first. Returns
    // whether the file now holds the list.
    bool save(const QString &text, bool listEdited, const std::function<bool()> &mayReplaceUnread);

private:
    QString m_path;
    const CodePage &m_codePage;
    bool m_unread = false;
};
