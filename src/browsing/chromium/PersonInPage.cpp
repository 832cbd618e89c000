#include "browsing/chromium/PersonInPage.h"

#include "browsing/chromium/ChromiumSession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>

namespace {

// The page's elements a person reaches with Tab, in the page's order, as
// an expression (tab indices above 0 first are left aside: forums use none).
QString tabReachable()
{
    return QStringLiteral(
        "Array.from(document.querySelectorAll('a[href], area[href], button, "
        "input:not([type=hidden]), select, textarea, iframe, [contenteditable], [tabindex]'))"
        ".filter(element => element.tabIndex >= 0 && !element.disabled && "
        "element.getClientRects().length > 0)");
}

} // namespace

void PersonInPage::setPage(ChromiumSession *page)
{
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (!m_page)
        return;
    connect(m_page, &ChromiumSession::pointerShapeChanged, this,
            &PersonInPage::pointerShapeChanged);
    connect(m_page, &ChromiumSession::caretMoved, this, &PersonInPage::caretMoved);
    connect(m_page, &ChromiumSession::listOpened, this, [this](const QJsonObject &list) {
        QStringList options;
        QList<bool> disabled;
        for (const QJsonValue &option : list.value("options").toArray()) {
            options << option.toObject().value("text").toString();
            disabled << option.toObject().value("disabled").toBool();
        }
        emit listOpened({list.value("x").toDouble(), list.value("y").toDouble()}, options, disabled,
                        list.value("current").toInt());
    });
    connect(m_page, &ChromiumSession::fileChooserOpened, this, [this](const QJsonObject &asked) {
        emit fileChooserOpened(asked.value("backendNodeId").toInt(),
                               asked.value("mode").toString() == u"selectMultiple");
    });
}

void PersonInPage::evaluate(const QString &script, std::function<void(const QVariant &)> answer)
{
    if (m_page)
        m_page->evaluateInOwnWorld(script, std::move(answer));
}

void PersonInPage::input(const QString &method, const QJsonObject &params)
{
    if (m_page)
        m_page->send(method, params);
}

void PersonInPage::selectedText(std::function<void(const QString &)> selected)
{
    // In a world of our own, which shares the page's document and selection.
    evaluate(QStringLiteral("(() => { const field = document.activeElement;"
                            "  if (field && 'selectionStart' in field && field.value !== undefined)"
                            "    return field.value.substring(field.selectionStart, "
                            "field.selectionEnd);"
                            "  return String(getSelection()); })()"),
             [selected = std::move(selected)](const QVariant &text) { selected(text.toString()); });
}

void PersonInPage::goInHistory(int steps)
{
    if (!m_page)
        return;
    emit movesThePageOn(); // for a person, not by itself
    m_page->send(QStringLiteral("Page.getNavigationHistory"), {},
                 [page = m_page, steps](const QJsonObject &history, const QString &error) {
                     const QJsonArray entries = history.value("entries").toArray();
                     const int to = history.value("currentIndex").toInt() + steps;
                     if (!error.isEmpty() || to < 0 || to >= entries.size() || !page)
                         return;
                     page->send(
                         QStringLiteral("Page.navigateToHistoryEntry"),
                         {{QStringLiteral("entryId"), entries.at(to).toObject().value("id")}});
                 });
}

void PersonInPage::pageFocusAtItsEnd(bool forward, std::function<void(bool)> atEnd)
{
    evaluate(QStringLiteral("(() => { const reachable = %1;"
                            "  const at = reachable.indexOf(document.activeElement);"
                            "  return at < 0 ? reachable.length == 0 : at == %2; })()")
                 .arg(tabReachable(),
                      forward ? QStringLiteral("reachable.length - 1") : QStringLiteral("0")),
             [atEnd = std::move(atEnd)](const QVariant &answer) { atEnd(answer.toBool()); });
}

void PersonInPage::focusPageEdge(bool first)
{
    evaluate(QStringLiteral("(() => { const edge = %1.at(%2); if (edge) edge.focus(); })()")
                 .arg(tabReachable(), first ? QStringLiteral("0") : QStringLiteral("-1")),
             [](const QVariant &) {});
}

void PersonInPage::chooseInList(int index)
{
    // As a person's choice would: the value, then the events the page listens for.
    evaluate(QStringLiteral("(() => { const list = document.querySelector('[%1]');"
                            "  if (!list) return;"
                            "  list.selectedIndex = %2;"
                            "  list.dispatchEvent(new Event('input', {bubbles: true}));"
                            "  list.dispatchEvent(new Event('change', {bubbles: true})); })()")
                 .arg(ChromiumSession::listMark)
                 .arg(index),
             [](const QVariant &) {});
}

void PersonInPage::chooseFiles(int backendNodeId, const QStringList &paths)
{
    if (!m_page)
        return;
    m_page->send(
        QStringLiteral("DOM.setFileInputFiles"),
        {{QStringLiteral("files"), QJsonArray::fromStringList(paths)},
         {QStringLiteral("backendNodeId"), backendNodeId}},
        [](const QJsonObject &, const QString &error) {
            if (!error.isEmpty())
                qWarning().noquote()
                    << QCoreApplication::applicationName() + u':'
                    << QStringLiteral("the files chosen did not reach the page: %1").arg(error);
        });
}

void PersonInPage::reload()
{
    if (!m_page)
        return;
    emit movesThePageOn();
    m_page->send(QStringLiteral("Page.reload"));
}
