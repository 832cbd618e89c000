/*
 * Drives an error box, a line edit's context menu and the browser pane's context menu, and
 * compares the labels they show with fixed Chinese words. QTEST_MAIN calls initMain before it
 * builds the application, so the engine set-up and the default locale are in place by the time
 * initTestCase calls prepareApplication. The two menu tests read their labels through textsOf, and
 * the pane test first loads two pages from a local server.
 */
#include "browsing/PageEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "platform/widgets/ErrorDisplay.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxCatcher.h"
#include "support/WindowDriver.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Hidden actions keep their text, so they are skipped along with separators; otherwise an entry
// the user can't see would count as offered.
QStringList textsOf(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    return texts;
}

} // namespace

// Qt's own texts follow the user's language, here Chinese; the program's are
// Chinese anyway.
class TestTranslations : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        setUpBrowserEngine(); // as the program starts it
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

private slots:
    void initTestCase();
    void errorBoxButton();
    void addressBoxMenu();
    void paneMenuIsChineseAndOffersOnlyWhatWorks();
};

void TestTranslations::initTestCase()
{
    prepareApplication();
}

void TestTranslations::errorBoxButton()
{
    // The catcher has to exist before the box is shown. Its list is read without waiting, so the
    // box must be recorded by the time show returns.
    MessageBoxCatcher catcher;
    ErrorDisplay::show(QStringLiteral("Cannot open file x"));
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen[0].buttonTexts, QStringList{QStringLiteral("确定")});
}

void TestTranslations::addressBoxMenu()
{
    QLineEdit edit(QStringLiteral("http://www."));
    // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList texts = textsOf(*menu);
    // Qt adds mnemonics and shortcuts to these labels, so each word is looked for inside the
    // joined text rather than as a whole entry.
    for (const QString &expected :
         {QStringLiteral("撤消"), QStringLiteral("剪切"), QStringLiteral("复制"),
          QStringLiteral("粘贴"), QStringLiteral("全选")})
        QVERIFY2(texts.join(u' ').contains(expected), qPrintable(texts.join(u' ')));
}

void TestTranslations::paneMenuIsChineseAndOffersOnlyWhatWorks()
{
    LocalHttpServer server;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BrowserPane *pane = WindowDriver(form).pane();
    // The spy is connected before the first address is opened, so its count covers both loads: 1
    // after the first, 2 after the second.
    QSignalSpy loaded(&form.engine(), &PageEngine::loadEnded);
    form.engine().openAddress(server.url("/page/first").toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000);
    form.engine().openAddress(
        server.url("/page/second").toString()); // so that Back has somewhere to go
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 15000);

    // Mouse input goes to the view inside the pane, which is its focus proxy; the clicks below
    // need it to exist.
    QTRY_VERIFY(pane->focusProxy());
    const QPoint inside(pane->width() / 2, pane->height() / 2);
    // The engine drops input that reaches a page before its first frame is
    // painted, which on a slow machine may come well after the load's end:
    // the click is repeated until the menu comes.
    QMenu *menu = nullptr;
    // Each round waits up to 2 seconds for a popup, so ten rounds give up after about 20 seconds.
    for (int click = 0; click < 10 && !menu; ++click) {
        QTest::mouseClick(pane->focusProxy(), Qt::RightButton, {}, inside);
        (void)QTest::qWaitFor(
            [&menu] {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            2000);
    }
    QVERIFY(menu);
    const QStringList texts = textsOf(*menu);
    menu->close();
    QVERIFY2(texts.contains(QStringLiteral("后退")), qPrintable(texts.join(u' ')));
    QVERIFY2(texts.contains(QStringLiteral("重新加载")), qPrintable(texts.join(u' ')));
    // The pane's own action supplies the text to look for, so the check holds in whatever language
    // the label is.
    for (QWebEnginePage::WebAction dropped :
         {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement})
        QVERIFY2(!texts.contains(pane->pageAction(dropped)->text()),
                 qPrintable(pane->pageAction(dropped)->text()));
}

QTEST_MAIN(TestTranslations)
#include "tst_Translations.moc"
