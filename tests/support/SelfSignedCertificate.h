#pragma once

#include "support/CommandSucceeds.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

// A key and a certificate for 127.0.0.1 signed by nobody but itself, made with
// the openssl command; null when that command is missing or fails. A client's
// certificate gets a name of its own.
struct SelfSignedCertificate
{
    QSslKey key;
    QSslCertificate certificate;

    static SelfSignedCertificate make(const QString &name = QStringLiteral("127.0.0.1"))
    {
        QTemporaryDir dir;
        if (!commandSucceeds({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj",
                              "/CN=" + name, "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              dir.filePath("key.pem"), "-out", dir.filePath("certificate.pem")}))
            return {QSslKey(), QSslCertificate()};
        QFile key(dir.filePath("key.pem"));
        QFile certificate(dir.filePath("certificate.pem"));
        if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
            return {QSslKey(), QSslCertificate()};
        return {QSslKey(&key, QSsl::Ec), QSslCertificate(&certificate)};
    }
};
