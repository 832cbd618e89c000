#include "addresslist/AddressListFile.h"

#include "addresslist/ListFile.h"
#include "addresslist/ListFilePath.h"
#include "addresslist/ListText.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFileInfo>

AddressListFile::AddressListFile(const QString &executablePath, const CodePage &codePage)
    : m_path(listFileLocation(executablePath)), m_codePage(codePage)
{
}

std::optional<QString> AddressListFile::load()
{
    m_unread = true; // until the read has gone through
    const std::optional<QByteArray> bytes = readListFile(m_path);
    m_unread = false;
    m_known = bytes;
    if (!bytes)
        return std::nullopt;
    return listTextFromFile(*bytes, m_codePage);
}

std::optional<AddressListFile::Doubt> AddressListFile::doubt() const
{
    if (m_unread)
        return Doubt::Unread;
    if (m_known && m_known->contains('\0'))
        return Doubt::CutShort; // the list never holds a NUL, so it was read from the file
    std::optional<QByteArray> now;
    try {
        now = readListFile(m_path);
    } catch (const Failure &) {
        return Doubt::Changed; // what it holds now cannot be told
    }
    // A file that has gone holds nothing to lose.
    if (now && now != m_known)
        return Doubt::Changed;
    return std::nullopt;
}

bool AddressListFile::save(const QString &text, bool listEdited, const MayReplace &mayReplace)
{
    if (const std::optional<Doubt> reason = doubt();
        reason && (!listEdited || !mayReplace(*reason)))
        return false;
    const QByteArray bytes = listFileBytes(text, m_codePage);
    QDir().mkpath(QFileInfo(m_path).path()); // the user's data folder may not be there yet
    writeListFile(m_path, bytes);
    m_unread = false;
    m_known = bytes;
    return true;
}
