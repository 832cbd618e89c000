#include "browsing/CycleStatus.h"

#include "browsing/RefreshCycle.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The window's texts, each through translate() as tr() would take them.
QString phaseText(const RefreshCycle &cycle, std::chrono::milliseconds remaining)
{
    using Phase = RefreshCycle::Phase;
    // Entries are counted from 1 here, as lines are for a person.
    const int next = cycle.listIndex() + 1;
    // Whole seconds, rounded up: "0 seconds" only once the entry is opening.
    const qint64 seconds = (std::max<qint64>(remaining.count(), 0) + 999) / 1000;
    switch (cycle.phase()) {
    case Phase::Stopped:
        return QCoreApplication::translate("CycleStatus", "已停止");
    case Phase::Opening:
        return QCoreApplication::translate("CycleStatus", "正在打开第 %1 行：%2")
            .arg(next - 1)
            .arg(cycle.currentAddress());
    case Phase::Waiting:
        return QCoreApplication::translate("CycleStatus", "等待 %1 秒后打开第 %2 行")
            .arg(seconds)
            .arg(next);
    case Phase::HeldForTyping:
        return QCoreApplication::translate("CycleStatus", "正在输入，%1 秒后打开第 %2 行")
            .arg(seconds)
            .arg(next);
    case Phase::Stalled:
        return cycle.chosenPauseKind() == RefreshCycle::PauseKind::LoopTime
                   ? QCoreApplication::translate(
                         "CycleStatus",
                         "已停顿：循环时间为 0 秒，不会再打开（按“开始挂论坛”重新开始）")
                   : QCoreApplication::translate(
                         "CycleStatus",
                         "已停顿：列表间隔为 0 秒，不会再打开（按“开始挂论坛”重新开始）");
    }
    return {};
}

QString outcomeText(const LoadOutcome &load)
{
    const QString at = load.at.toString(QStringLiteral("HH:mm:ss"));
    switch (load.kind) {
    case LoadOutcome::Kind::Finished:
        if (load.httpStatus >= 400)
            return QCoreApplication::translate("CycleStatus", "载入完成 %1（HTTP %2）")
                .arg(at)
                .arg(load.httpStatus);
        return QCoreApplication::translate("CycleStatus", "载入完成 %1").arg(at);
    case LoadOutcome::Kind::GivenUp:
        return QCoreApplication::translate("CycleStatus", "超时放弃 %1").arg(at);
    case LoadOutcome::Kind::Failed:
        return QCoreApplication::translate("CycleStatus", "载入失败 %1（%2）").arg(at, load.reason);
    }
    return {};
}

} // namespace

QString cycleStatusText(const RefreshCycle &cycle, std::chrono::milliseconds remaining,
                        const std::optional<LoadOutcome> &lastLoad)
{
    QStringList parts;
    parts << phaseText(cycle, remaining);
    if (cycle.cycling() && cycle.pass() > 0)
        parts << QCoreApplication::translate("CycleStatus", "第 %1 遍").arg(cycle.pass());
    if (lastLoad)
        parts << QCoreApplication::translate("CycleStatus", "上次：") + outcomeText(*lastLoad);
    return parts.join(QStringLiteral("　|　"));
}
