#include "history/LoginSignsFile.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Far more than a list of a thousand addresses needs.
constexpr qint64 sizeLimit = qint64(4) << 20;

QString digestOf(const QString &loginText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(loginText.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

namespace LoginSignsFile {

QString besideHistory(const QString &historyPath)
{
    return QFileInfo(historyPath).dir().filePath(QStringLiteral("login-signs.json"));
}

QHash<QString, PageSigns> read(const QString &path, const QString &loginText)
{
    QFile file(path);
    if (!openRegularFile(file) || file.size() > sizeLimit)
        return {};
    const QJsonObject kept = QJsonDocument::fromJson(file.read(sizeLimit)).object();
    if (kept.value(QStringLiteral("loginText")).toString() != digestOf(loginText))
        return {};
    QHash<QString, PageSigns> signs;
    const QJsonObject pages = kept.value(QStringLiteral("pages")).toObject();
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        const QJsonArray shown = page.value().toArray();
        signs.insert(page.key(), {shown.contains(QStringLiteral("loginText")), false,
                                  shown.contains(QStringLiteral("logOut"))});
    }
    return signs;
}

bool write(const QString &path, const QString &loginText, const QHash<QString, PageSigns> &signs)
{
    QJsonObject pages;
    for (auto page = signs.begin(); page != signs.end(); ++page) {
        QJsonArray shown;
        if (page->loginText)
            shown.append(QStringLiteral("loginText"));
        if (page->logOut)
            shown.append(QStringLiteral("logOut"));
        pages.insert(page.key(), shown);
    }
    const QJsonObject kept{{QStringLiteral("loginText"), digestOf(loginText)},
                           {QStringLiteral("pages"), pages}};
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
}

} // namespace LoginSignsFile
