/*
 * Shows the history file as a summary line above a table of the latest openings. The constructor
 * builds the widgets and fills them through refresh(), which reads the file again and replaces all
 * rows, so it can be called at any later time. The two helper functions turn an entry's outcome
 * and login state into words.
 */
#include "main/HistoryWindow.h"

#include "history/HistoryReader.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString outcomeText(const HistoryEntry &entry)
{
    switch (entry.outcome) {
    case LoadOutcome::Kind::Finished:
        return QObject::tr("载入完成");
    case LoadOutcome::Kind::GivenUp:
        return QObject::tr("超时放弃");
    case LoadOutcome::Kind::Failed:
        // Leaves the switch for the return below, the one text that carries the entry's reason.
        break;
    }
    return QObject::tr("载入失败（%1）").arg(entry.reason);
}

QString loginText(LoginWatch::State login)
{
    switch (login) {
    case LoginWatch::State::Ok:
        return QObject::tr("正常");
    case LoginWatch::State::Lost:
        return QObject::tr("已失效");
    case LoginWatch::State::NotJudged:
        return QObject::tr("未判断");
    case LoginWatch::State::Off:
        break;
    }
    return QObject::tr("未检查");
}

} // namespace

// The label and the tree start without a parent; adding them to the layout makes them the dialog's
// children, which it then deletes.
HistoryWindow::HistoryWindow(const QString &historyPath, QWidget *parent)
    : QDialog(parent), m_path(historyPath), m_summary(new QLabel), m_openings(new QTreeWidget)
{
    setWindowTitle(tr("历史记录"));
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openings->setObjectName(QStringLiteral("openings"));
    m_openings->setRootIsDecorated(false);
    m_openings->setUniformRowHeights(true);
    m_openings->setHeaderLabels(
        {tr("时间"), tr("行"), tr("网址"), tr("结果"), tr("状态码"), tr("登录")});
    m_openings->header()->setStretchLastSection(false);
    // The address column takes the spare width. The last section's stretching is switched off
    // above, or the login column would take a share.
    m_openings->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_openings);
    resize(760, 420);
    // Comes last, since it fills both widgets and measures the header's labels.
    refresh();
}

void HistoryWindow::refresh()
{
    const HistoryView view = readHistory(m_path, shownOpenings);
    const QString lost = view.loginLastLost.isValid()
                             ? view.loginLastLost.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : tr("没有");
    m_summary->setText(tr("今天打开 %1 次，其中失败或超时 %2 次；上次登录失效：%3")
                           .arg(view.openedToday)
                           .arg(view.failedToday)
                           .arg(lost));
    // The items are gathered first and added in one call, which spares the tree an update for each
    // row; from then on the tree owns them.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(view.latest.size());
    for (const HistoryEntry &entry : view.latest) {
        // A line number of 0 or less is shown as opened by hand, and a status of 0 or less as an
        // empty cell.
        rows << new QTreeWidgetItem(
            QStringList{entry.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        entry.line > 0 ? QString::number(entry.line) : tr("手动"), entry.address,
                        outcomeText(entry),
                        entry.httpStatus > 0 ? QString::number(entry.httpStatus) : QString(),
                        loginText(entry.login)});
    }
    // Deletes the old items but keeps the header, whose texts are measured below.
    m_openings->clear();
    m_openings->addTopLevelItems(rows);
    // Sized from the header's words and a sample, not from a thousand rows.
    const QFontMetrics metrics(m_openings->font());
    // One sample for each column, by index. The address has an empty one to keep the places right,
    // and the loop skips column 2 because it stretches.
    const QStringList samples{
        QStringLiteral("0000-00-00 00:00:00"),         QStringLiteral("手动"), {},
        tr("载入失败（net::ERR_CONNECTION_REFUSED）"), QStringLiteral("000"),  tr("未判断")};
    for (int column : {0, 1, 3, 4, 5}) {
        // The wider of sample and heading wins, plus three average characters as a margin.
        m_openings->setColumnWidth(
            column, std::max(metrics.horizontalAdvance(samples[column]),
                             metrics.horizontalAdvance(m_openings->headerItem()->text(column))) +
                        metrics.averageCharWidth() * 3);
    }
}
