#include "browsing/pane/BrowserPane.h"

#include "browsing/PageEngine.h"
#include "browsing/Sandbox.h"
#include "browsing/pane/BrowserProfile.h"
#include "browsing/pane/StillPicture.h"
#include "browsing/pane/WebPage.h"
#include "platform/Failure.h"
#include "platform/widgets/InputWatch.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>

namespace {

// The engine renders in a helper program; without it the pane cannot work,
// and the engine would abort the whole program on first use.
QString helperProgramPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
           QStringLiteral("/QtWebEngineProcess");
}

} // namespace

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(
            QStringLiteral("Cannot create the browser: %1 is missing").arg(helper.filePath()));
    refuseRootWithSandbox(QStringLiteral("无法创建浏览器"),
                          QStringLiteral("Cannot create the browser"));
    setPage(new WebPage(browserProfile(), this));
    auto *input = new InputWatch(this);
    for (auto pressed : {&InputWatch::keyPressed, &InputWatch::buttonPressed})
        connect(input, pressed, this, &BrowserPane::personActed);
    connect(input, &InputWatch::keyPressed, this, &BrowserPane::personTyped);
}

BrowserPane::~BrowserPane()
{
    // The page is deleted after this view: what it reports while it goes,
    // and the answers it owes, must reach neither the view nor the engine
    // that opens pages in it, which goes first.
    qDeleteAll(findChildren<PageEngine *>(Qt::FindDirectChildrenOnly));
    page()->disconnect(this);
}

void BrowserPane::rest()
{
    if (m_stillPicture)
        return;
    m_stillPicture = new StillPicture(this);
    page()->setVisible(false);
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
}

void BrowserPane::wake()
{
    if (!m_stillPicture)
        return;
    // As the view would have it: a page in a minimised window stays hidden,
    // and the engine slows it down as it does any hidden page.
    page()->setVisible(isVisible() && !window()->isMinimized());
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    m_stillPicture->deleteLater(); // after the event that woke the page
    m_stillPicture = nullptr;
}

void BrowserPane::resizeEvent(QResizeEvent *event)
{
    QWebEngineView::resizeEvent(event);
    if (m_stillPicture)
        m_stillPicture->setGeometry(rect());
}

void BrowserPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    using P = QWebEnginePage;
    for (P::WebAction unwanted :
         {P::SavePage, P::ViewSource, P::InspectElement, P::DownloadLinkToDisk,
          P::DownloadImageToDisk, P::DownloadMediaToDisk})
        menu->removeAction(pageAction(unwanted));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
