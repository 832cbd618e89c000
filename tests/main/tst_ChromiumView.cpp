#include "browsing/PageEngine.h"
#include "main/Unit1.h"
#include "support/LocalHttpServer.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The window on real headless Chromium: what the page shows appears where
// the pane would be, what a person types there reaches the page, and the
// sites see an ordinary Chromium.
class TestChromiumView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageIsDrawnInThePanesPlace();
    void pageIsDrawnAfterItsRendererWasRenewed();
    void typingInTheViewReachesThePage_data();
    void typingInTheViewReachesThePage();
    void siteSeesAnOrdinaryChromium();
    void pointerShowsALinkAndAClickOpensItInTheView();
    void clipboardGoesBothWays();
    void tabGoesIntoThePageAndOutOfIt();
    void inputMethodCandidatesGoToTheField();
    void listShowsItsOptionsAndTakesAChoice();
    void fileChooserIsTheWindowsOwn();

private:
    QWidget *view() const { return m_form->findChild<QWidget *>(QStringLiteral("CWB1")); }
    // Opens `path` and waits for the end of its load.
    void open(const QString &path);
    // The path of the last request that starts with `start`; empty for none.
    QString requestStartingWith(const QString &start) const;
    // What the field page (/field/) sent once Enter moved it on; empty before.
    QString sentByTheField() const;

    LocalHttpServer m_server;
    std::unique_ptr<TForm1> m_form;
};

void TestChromiumView::initTestCase()
{
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        QSKIP("chromium is not installed");
}

void TestChromiumView::init()
{
    m_form = std::make_unique<TForm1>(EngineChoice::Chromium);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->engine().setRestAfter(std::chrono::milliseconds(0));
    m_server.clear();
}

void TestChromiumView::cleanup()
{
    m_form.reset();
}

void TestChromiumView::open(const QString &path)
{
    QSignalSpy loaded(&m_form->engine(), &PageEngine::loadEnded);
    m_form->engine().openAddress(m_server.url(path).toString());
    QVERIFY(loaded.wait(20000));
    QCOMPARE(m_form->engine().lastOutcome().kind, LoadOutcome::Kind::Finished);
}

QString TestChromiumView::requestStartingWith(const QString &start) const
{
    QString found;
    for (const QString &path : m_server.requestedPaths())
        if (path.startsWith(start))
            found = path;
    return found;
}

QString TestChromiumView::sentByTheField() const
{
    const QString path = requestStartingWith(QStringLiteral("/page/typed-"));
    return path.isEmpty() ? QString() : QUrl::fromPercentEncoding(path.mid(12).toUtf8());
}

void TestChromiumView::pageIsDrawnInThePanesPlace()
{
    open("/colour/00a0ff");
    // JPEG frames: the colour within a few steps of the page's.
    const auto drawn = [this] {
        const QImage shown = view()->grab().toImage();
        const QColor middle = shown.pixelColor(shown.rect().center());
        return qAbs(middle.red() - 0x00) < 8 && qAbs(middle.green() - 0xa0) < 8 &&
               qAbs(middle.blue() - 0xff) < 8;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawn(), 10000);
    // A page that is still sends no more; the view keeps the last frame.
    QTest::qWait(500);
    QVERIFY(drawn());
}

void TestChromiumView::pageIsDrawnAfterItsRendererWasRenewed()
{
    open("/colour/ff0000");
    // Any renderer is over this: the next opening comes with a fresh one.
    m_form->engine().setRendererMemoryLimit(1);
    open("/colour/00ff00");
    const auto green = [this] {
        const QImage shown = view()->grab().toImage();
        const QColor middle = shown.pixelColor(shown.rect().center());
        return middle.red() < 8 && middle.green() > 247 && middle.blue() < 8;
    };
    QTRY_VERIFY_WITH_TIMEOUT(green(), 10000);
}

void TestChromiumView::typingInTheViewReachesThePage_data()
{
    // typed: by keys; committed: by the input method, as a Chinese one does.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("committed");
    QTest::newRow("keys") << "quillfen"
                          << "";
    QTest::newRow("input method") << "" << QStringLiteral("论坛用户");
    QTest::newRow("keys, then the input method") << "id " << QStringLiteral("论坛");
}

void TestChromiumView::typingInTheViewReachesThePage()
{
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    open("/field/login");
    view()->setFocus();
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClicks(view(), typed);
    if (!committed.isEmpty()) {
        QInputMethodEvent composing(committed.left(1), {});
        QApplication::sendEvent(view(), &composing);
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(view(), &commit);
    }
    QTest::keyClick(view(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentByTheField(), typed + committed, 10000);
}

void TestChromiumView::siteSeesAnOrdinaryChromium()
{
    open("/whoami/x");
    QString path;
    QTRY_VERIFY_WITH_TIMEOUT(!(path = requestStartingWith(QStringLiteral("/page/ua-"))).isEmpty(),
                             10000);
    const QString told = QUrl::fromPercentEncoding(path.toUtf8());
    QVERIFY2(told.contains(u"Chrome/") && !told.contains(u"Headless"), qPrintable(told));
    QVERIFY2(told.endsWith(u"-webdriver-false"), qPrintable(told));
    for (const LocalHttpServer::Request &request : m_server.requests())
        QVERIFY2(!request.userAgent.contains("headless"), request.userAgent.constData());
}

void TestChromiumView::pointerShowsALinkAndAClickOpensItInTheView()
{
    open("/link/x");
    const QPoint middle = view()->rect().center();
    QTest::mouseMove(view(), middle - QPoint(5, 5));
    QTest::mouseMove(view(), middle);
    QTRY_COMPARE(view()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(view(), Qt::LeftButton, {}, middle);
    // A link to a window of its own opens in the view, as in the pane.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains("/page/x-clicked"), 10000);
}

void TestChromiumView::clipboardGoesBothWays()
{
    open("/field/clip");
    view()->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("论坛"));
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(view(), "abc");
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("论坛abc"));
    QTest::keyClick(view(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentByTheField(), QStringLiteral("论坛abc"), 10000);
}

void TestChromiumView::tabGoesIntoThePageAndOutOfIt()
{
    open("/field/tab");
    QWidget *before = m_form->findChild<QWidget *>(QStringLiteral("Edit3"));
    before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClicks(view(), "ok");
    // Past the page's only field, the focus leaves the page for the window's next box.
    QTest::keyClick(view(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(!view()->hasFocus(), 5000);
    QWidget *after = QApplication::focusWidget();
    QVERIFY(after && after != before);
    // And comes back going back, to the field, which has kept its text.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClicks(view(), "!");
    QTest::keyClick(view(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentByTheField(), QStringLiteral("ok!"), 10000);
}

void TestChromiumView::inputMethodCandidatesGoToTheField()
{
    const QRect nowhere = view()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    open("/field/ime");
    view()->setFocus();
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(20, 50)); // where the field is
    // Below the page's title, at the field's height.
    const auto atTheField = [&] {
        const QRect caret = view()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return caret != nowhere && caret.top() > 10 && caret.height() > 10;
    };
    QTRY_VERIFY_WITH_TIMEOUT(atTheField(), 10000);
}

void TestChromiumView::listShowsItsOptionsAndTakesAChoice()
{
    open("/choose/x");
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->rect().center());
    QMenu *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = view()->findChild<QMenu *>(QStringLiteral("list"))), 10000);
    QStringList options;
    for (const QAction *option : list->actions())
        options << option->text();
    QCOMPARE(options, (QStringList{"一", "二", "三"}));
    QVERIFY(list->actions().at(0)->isChecked());
    list->actions().at(2)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains("/page/chose-2"), 10000);
}

void TestChromiumView::fileChooserIsTheWindowsOwn()
{
    QTemporaryDir folder;
    const QString avatar = folder.filePath(QStringLiteral("头像.png"));
    QFile file(avatar);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    open("/upload/x");
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->rect().center());
    QFileDialog *chooser = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((chooser = view()->findChild<QFileDialog *>()), 10000);
    QCOMPARE(chooser->fileMode(), QFileDialog::ExistingFile);
    // What the dialog tells once a person has chosen.
    emit chooser->filesSelected({avatar});
    chooser->close();
    QString path;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(path = requestStartingWith(QStringLiteral("/page/chosen-"))).isEmpty(), 10000);
    QCOMPARE(QUrl::fromPercentEncoding(path.mid(13).toUtf8()), QStringLiteral("头像.png"));
}

QTEST_MAIN(TestChromiumView)
#include "tst_ChromiumView.moc"
