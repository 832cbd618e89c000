#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// The home Chromium runs in: the user's own, entry for entry, but for its
// certificate store. Chromium finds that store through $HOME alone, and for a
// server that asks for a client certificate it offers the user's in a box
// that waits for a person, while the opening runs to its load limit. This
// home's store holds the certificates the user trusts and none of the keys,
// so that Chromium has no certificate to offer and sends none, as the
// embedded engine does.
//
// It is made anew for each start of the browser, so that trust the user gives
// or takes away in their own browser is followed, in a temporary folder of the
// user's alone: a folder of links to all of a home has no place where backups
// and copies of the program's data would follow them. It goes with the
// object: the links and the copy, never what they lead to.
class BrowserHome
{
public:
    // A link to each entry of `userHome` but `.pki`, and a store holding a
    // copy of the certificates of the user's; none where the user has no
    // home (empty, or the root folder).
    explicit BrowserHome(const QString &userHome);

    // False where the folder, a link or the store could not be made.
    bool isValid() const { return m_valid; }
    QString path() const { return m_folder.path(); }

private:
    bool make(const QString &userHome);

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/forumkeeper-chromium-home-XXXXXX")};
    bool m_valid = false;
};
