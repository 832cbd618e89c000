#pragma once

#include <QString>

// The home Chromium runs in: the user's own, entry for entry, but for its
// certificate store. Chromium finds that store through $HOME alone, and for a
// server that asks for a client certificate it offers the user's in a box
// that waits for a person, while the opening runs to its load limit. This
// home's store holds the certificates the user trusts and none of the keys,
// so that Chromium has no certificate to offer and sends none, as the
// embedded engine does.
class BrowserHome
{
public:
    // Makes `folder` such a home for `userHome`: a link to each entry of the
    // user's home but `.pki`, and a store copied from the user's, anew each
    // time so that trust given or taken away since is followed. False where
    // the store could not be made.
    static bool prepare(const QString &folder, const QString &userHome);
};
