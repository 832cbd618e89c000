#include "browsing/chromium/BrowserHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString storeFolder = QStringLiteral(".pki/nssdb");
// Certificates and their trust, with the journal that makes a copy taken
// while the user's browser writes whole again; the keys are in key4.db and
// the modules (smart cards among them) in pkcs11.txt, neither copied.
const QStringList certificateFiles{QStringLiteral("cert9.db"), QStringLiteral("cert9.db-journal")};

} // namespace

BrowserHome::BrowserHome(const QString &userHome) : m_valid(m_folder.isValid() && make(userHome)) {}

bool BrowserHome::make(const QString &userHome)
{
    const QDir home(m_folder.path());
    if (!home.mkpath(storeFolder))
        return false;
    const QDir user(userHome);
    if (userHome.isEmpty() || user.isRoot())
        return true;
    // The rest of the user's home is seen as it is: the X authority, settings
    // and fonts, the sound server's cookie, cursor themes.
    for (const QFileInfo &entry :
         user.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.fileName() != u".pki" &&
            !QFile::link(entry.absoluteFilePath(), home.filePath(entry.fileName())))
            return false;
    for (const QString &file : certificateFiles) {
        const QString own = user.filePath(storeFolder + u'/' + file);
        if (QFile::exists(own) && !QFile::copy(own, home.filePath(storeFolder + u'/' + file)))
            return false;
    }
    return true;
}
