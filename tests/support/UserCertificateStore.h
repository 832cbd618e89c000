#pragma once

#include "support/CommandSucceeds.h"
#include "support/SelfSignedCertificate.h"

#include <QDir>
#include <QSslCertificate>
#include <QTemporaryDir>

// The certificate store of the home the test runs in (~/.pki/nssdb, where the
// browsers of both engines look), made as a person's store is once a site
// gave them a certificate of their own: it trusts the test's `server`, and
// holds a client certificate with its key. Made with NSS's certutil and
// pk12util, only in a home of the tests' own (FORUMKEEPER_TEST_HOMES), and
// never over a store already there. Returns why it could not be made, or
// nothing once `client` holds the client certificate.
inline QString fillUserCertificateStore(const QSslCertificate &server, QSslCertificate &client)
{
    const QString store = QDir::home().filePath(QStringLiteral(".pki/nssdb"));
    if (!QDir::home().canonicalPath().startsWith(
            QDir(QStringLiteral(FORUMKEEPER_TEST_HOMES)).canonicalPath() + u'/'))
        return QStringLiteral("not run in a home of the tests' own");
    if (QDir(store).exists())
        return QStringLiteral("the home has a certificate store already");
    const SelfSignedCertificate made = SelfSignedCertificate::make(QStringLiteral("forum-user"));
    QTemporaryDir dir;
    QFile clientPem(dir.filePath("client.pem"));
    QFile serverPem(dir.filePath("server.pem"));
    if (made.certificate.isNull() || !clientPem.open(QIODevice::WriteOnly) ||
        !serverPem.open(QIODevice::WriteOnly))
        return QStringLiteral("no certificate: the openssl command is missing or failed");
    clientPem.write(made.key.toPem() + made.certificate.toPem());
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
    for (const QStringList &step : steps)
        if (!commandSucceeds(step))
            return step.first() + QStringLiteral(" is missing or failed");
    client = made.certificate;
    return {};
}
