/*
 * Checks the file that keeps the login signs of each page between runs. Signs are written together
 * with the login text they were found for, and read() gives them back only when asked with that
 * same text. Where the path holds nothing usable, the result is an empty hash and the call must
 * still return.
 */
#include "history/LoginSignsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// What the login watch kept of each page, across runs.
class TestLoginSignsFile : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatWasWrittenForTheSameText();
    void keepsNothingItCannotTrust_data();
    void keepsNothingItCannotTrust();
};

void TestLoginSignsFile::readsWhatWasWrittenForTheSameText()
{
    QTemporaryDir dir;
    // The path is derived from the history's: same folder, another file name.
    const QString path = LoginSignsFile::besideHistory(dir.filePath("state/history.log"));
    QCOMPARE(path, dir.filePath("state/login-signs.json"));
    const QHash<QString, PageSigns> signs{
        {QStringLiteral("http://a.example/1"), {true, false, true}},
        {QStringLiteral("http://a.example/论坛"), {false, false, true}}};
    // The test doesn't create the "state" folder itself, so a write into a fresh home has to work
    // too.
    QVERIFY(LoginSignsFile::write(path, QStringLiteral("quillfen"), signs));
    QCOMPARE(LoginSignsFile::read(path, QStringLiteral("quillfen")), signs);
    // Signs found for one login text say nothing about another.
    QVERIFY(LoginSignsFile::read(path, QStringLiteral("someone else")).isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("quillfen")); // a digest only
}

void TestLoginSignsFile::keepsNothingItCannotTrust_data()
{
    QTest::addColumn<QString>("kind");
    // No branch below handles this kind, so the path stays empty.
    QTest::newRow("missing") << "missing";
    QTest::newRow("not JSON") << "garbage";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO, which would wait for a writer") << "fifo";
}

void TestLoginSignsFile::keepsNothingItCannotTrust()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("login-signs.json");
    if (kind == u"garbage") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Broken off inside the array, and with a number where the login text's entry belongs.
        file.write("{\"loginText\": 12, \"pages\": [");
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    QVERIFY(LoginSignsFile::read(path, {}).isEmpty());
}

QTEST_GUILESS_MAIN(TestLoginSignsFile)
#include "tst_LoginSignsFile.moc"
