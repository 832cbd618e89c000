#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class CodePage;

// The address list's file (see listFileLocation): where it is, reading it at
// start and writing it at every close. A file that may hold a list the user
// would miss is not replaced behind the user's back: one that was there at
// start but could not be read, one of which the list holds only a part (it
// had a NUL byte, where the list ends), and one that has changed since this
// program read or wrote it (another copy of the program saved its list there). An
// untouched list then leaves the file alone, and an edited one replaces it
// only when the user agrees. Failures throw Failure with the message the user
// sees.
class AddressListFile
{
public:
    // Why replacing the file could lose a list.
    enum class Doubt {
        Unread,   // it was there at start but could not be read
        CutShort, // the list holds what came before a NUL in it, not the rest
        Changed,  // it is no longer what this program read or last wrote
    };
    using MayReplace = std::function<bool(Doubt)>;

    AddressListFile(const QString &executablePath, const CodePage &codePage);

    const QString &path() const { return m_path; }

    // The list's text, or nothing when there is no file.
    std::optional<QString> load();

    // Writes `text`, unless there is a doubt about the file: then an unedited
    // list writes nothing, and an edited one asks `mayReplace` first. Returns
    // whether the file now holds the list.
    bool save(const QString &text, bool listEdited, const MayReplace &mayReplace);

private:
    std::optional<Doubt> doubt() const;

    QString m_path;
    const CodePage &m_codePage;
    bool m_unread = false;
    // What the file held when last read or written here; nothing when there
    // was no file. Kept whole: comparing costs far less than a digest would.
    std::optional<QByteArray> m_known;
};
