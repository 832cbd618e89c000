#pragma once

#include "support/SelfSignedCertificate.h"

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// The certificate store of the home the test runs in (~/.pki/nssdb, where the
// browsers of both engines look), made as a person's store is once a site
// gave them a certificate of their own: it trusts the test's `server`, and
// holds a client certificate with its key. Made with NSS's certutil and
// pk12util; never in the user's real home, nor over a store already there.
// Returns the client certificate, null where it could not be made.
inline QSslCertificate fillUserCertificateStore(const QSslCertificate &server)
{
    const QString store = QDir::home().filePath(QStringLiteral(".pki/nssdb"));
    const passwd *user = ::getpwuid(::getuid());
    if ((user && QDir(QFile::decodeName(user->pw_dir)) == QDir::home()) || QDir(store).exists())
        return QSslCertificate();
    const SelfSignedCertificate client = SelfSignedCertificate::make();
    QTemporaryDir dir;
    QFile clientPem(dir.filePath("client.pem"));
    QFile serverPem(dir.filePath("server.pem"));
    if (client.certificate.isNull() || !clientPem.open(QIODevice::WriteOnly) ||
        !serverPem.open(QIODevice::WriteOnly))
        return QSslCertificate();
    clientPem.write(client.key.toPem() + client.certificate.toPem());
    serverPem.write(server.toPem());
    clientPem.close();
    serverPem.close();
    const QString database = QStringLiteral("sql:") + store;
    const QList<QStringList> steps{
        {"openssl", "pkcs12", "-export", "-in", clientPem.fileName(), "-out",
         dir.filePath("client.p12"), "-passout", "pass:", "-name", "forum-user"},
        {"certutil", "-N", "-d", database, "--empty-password"},
        {"certutil", "-A", "-d", database, "-n", "test-server", "-t", "C,,", "-i",
         serverPem.fileName()},
        {"pk12util", "-i", dir.filePath("client.p12"), "-d", database, "-W", ""},
    };
    QDir().mkpath(store);
    for (const QStringList &step : steps) {
        QProcess command;
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command.setStandardOutputFile(QProcess::nullDevice());
        command.start(step.first(), step.mid(1));
        if (!command.waitForFinished(30000) || command.exitStatus() != QProcess::NormalExit ||
            command.exitCode() != 0)
            return QSslCertificate();
    }
    return client.certificate;
}
