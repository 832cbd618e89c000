/*
 * Checks which path is chosen for the list and that a first save creates the file there. init()
 * builds a program folder and a data folder and points XDG_DATA_HOME at the latter;
 * makeProgramFolder() then opens or closes the program's folder. The lookup itself runs through
 * asUnprivilegedUser(), and its int result is compared outside. A list meant to lie beside the
 * program has to be written before that folder is closed.
 */
#include "addresslist/AddressListFile.h"
#include "addresslist/ListFilePath.h"
#include "platform/CodePage.h"
#include "support/FileContent.h"
#include "support/Unprivileged.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Where the list lives: beside the program, or in the user's data folder when
// the program's folder is not the user's. The user is an ordinary one (root
// may write anywhere): the folders are opened to everybody, the program's
// folder then closed as the case asks.
class TestListFilePath : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void location_data();
    void location();
    void firstSaveMakesTheListInTheDataFolder();

private:
    // Sets the permissions of the folder init() has already created: 0777 if writable, otherwise
    // 0555.
    void makeProgramFolder(bool writable);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programFolder;
    QString m_executable;
    QString m_dataHome;
};

void TestListFilePath::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const auto everybody = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(m_dir->path(), everybody));
    m_programFolder = m_dir->filePath("program");
    // Only a path: no file is created there, since the tests need just the folder it names.
    m_executable = m_programFolder + "/forumkeeper";
    m_dataHome = m_dir->filePath("data");
    QVERIFY(QDir().mkdir(m_programFolder) && QDir().mkdir(m_dataHome));
    // Set explicitly because the process's umask may have taken bits away at mkdir. The program's
    // folder is left to makeProgramFolder().
    QVERIFY(QFile::setPermissions(m_dataHome, everybody));
    // Holds for the whole process, so it is set anew for every test, before a lookup can read it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
}

void TestListFilePath::makeProgramFolder(bool writable)
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Write permission goes to owner, group and others alike, so the result does not depend on
    // which of them the ordinary user counts as.
    if (writable)
        permissions |= QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QVERIFY(QFile::setPermissions(m_programFolder, permissions));
}

void TestListFilePath::location_data()
{
    // A list already beside the program is used even if its folder is read-only. Only with no list
    // there and no way to create one does the location move to the data folder.
    QTest::addColumn<bool>("listThere");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("beside");
    QTest::newRow("portable copy: folder writable, no list yet") << false << true << true;
    QTest::newRow("shared copy: list there, folder read-only") << true << false << true;
    QTest::newRow("installed for everybody: folder read-only, no list") << false << false << false;
}

void TestListFilePath::location()
{
    QFETCH(bool, listThere);
    QFETCH(bool, folderWritable);
    QFETCH(bool, beside);
    if (listThere)
        writeFile(m_programFolder + "/my.ini", "http://bbs.example.com/");
    makeProgramFolder(folderWritable);
    const QString expected =
        beside ? m_programFolder + "/my.ini" : m_dataHome + "/forumkeeper/my.ini";

    // The path found is printed inside the callback because only an int comes back from it.
    const int result = asUnprivilegedUser([&] {
        const QString found = listFileLocation(m_executable);
        if (found == expected)
            return 0;
        qWarning("The list is at %s", qPrintable(found));
        return 1;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
}

void TestListFilePath::firstSaveMakesTheListInTheDataFolder()
{
    // Closed and without a list, as in the last row of location_data(), so the data folder is the
    // one expected.
    makeProgramFolder(false);
    // init() creates the data folder but not the forumkeeper folder in it, so the save has to make
    // that too.
    const QString list = m_dataHome + "/forumkeeper/my.ini";
    const CodePage codePage("UTF-8");
    const int result = asUnprivilegedUser([&] {
        // 1 means a wrong path or a load() that claims to have found a list; 2 means the save
        // reported failure. The callback answers false, so the save has to succeed without a yes
        // from it.
        AddressListFile file(m_executable, codePage);
        if (file.path() != list || file.load())
            return 1;
        return file.save("http://bbs.example.com/", true, [](auto) { return false; }) ? 0 : 2;
    });
    if (result == cannotDropPrivileges)
        QSKIP("cannot run as an ordinary user here");
    QCOMPARE(result, 0);
    QCOMPARE(contentOf(list), QByteArray("http://bbs.example.com/"));
    // The save must not have left a second list beside the program.
    QVERIFY(!QFile::exists(m_programFolder + "/my.ini"));
}

QTEST_GUILESS_MAIN(TestListFilePath)
#include "tst_ListFilePath.moc"
