#include "addresslist/AddressListFile.h"

#include "addresslist/ListFile.h"
#include "addresslist/ListFilePath.h"
#include "addresslist/ListText.h"

AddressListFile::AddressListFile(const QString &executablePath, const CodePage &codePage)
    : m_path(listFilePath(executablePath)), m_codePage(codePage)
{
}

std::optional<QString> AddressListFile::load()
{
    m_unread = true; // until the read has gone through
    const std::optional<QByteArray> bytes = readListFile(m_path);
    m_unread = false;
    if (!bytes)
        return std::nullopt;
    return listTextFromFile(*bytes, m_codePage);
}

bool AddressListFile::save(const QString &text, bool listEdited,
                           const std::function<bool()> &mayReplaceUnread)
{
    if (m_unread && (!listEdited || !mayReplaceUnread()))
        return false;
    writeListFile(m_path, listFileBytes(text, m_codePage));
    m_unread = false;
    return true;
}
