#include "addresslist/ListSavePolicy.h"

#include "addresslist/UnsavedListNote.h"
#include "platform/ErrorText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

ListSavePolicy::ListSavePolicy(const QString &executablePath, const CodePage &codePage,
                               std::function<QString()> text, std::function<bool()> edited,
                               std::function<bool(const QString &)> ask, QObject *parent)
    : QObject(parent), m_file(executablePath, codePage), m_text(std::move(text)),
      m_edited(std::move(edited)), m_ask(std::move(ask))
{
    m_saveAfterEdit.setSingleShot(true);
    m_saveAfterEdit.setInterval(saveAfterEditDelay);
    connect(&m_saveAfterEdit, &QTimer::timeout, this, &ListSavePolicy::saveAfterEdit);
}

void ListSavePolicy::takeNoteOfLastEnd()
{
    m_unsavedAtLastEnd = takeUnsavedListNote();
    emit noteChanged();
}

bool ListSavePolicy::save(Asking asking)
{
    const bool edited = m_edited();
    const bool written =
        m_file.save(m_text(), edited, [this, asking](AddressListFile::Doubt doubt) {
            return mayReplace(doubt, asking);
        });
    if (written)
        saved();
    return written || !edited;
}

void ListSavePolicy::reportFailedSave() noexcept
{
    logCurrentException();
    try {
        rememberUnsavedList(currentExceptionMessage());
    } catch (...) {
    }
}

void ListSavePolicy::saveAfterEdit()
{
    // With the same rules as at close, but without a question: a file that
    // may hold a list the user would miss waits for the close to ask (said
    // once on the standard error output).
    try {
        const bool written =
            m_file.save(m_text(), m_edited(), [this](AddressListFile::Doubt doubt) {
                if (!std::exchange(m_keptFileReported, true))
                    reportKept(doubt);
                return false;
            });
        if (written)
            saved();
    } catch (...) {
        saveFailedAfterEdit();
    }
}

void ListSavePolicy::saveFailedAfterEdit() noexcept
{
    // On stderr once for each new reason.
    try {
        const QString why = currentExceptionMessage();
        if (why != m_saveFailure)
            logCurrentException();
        m_saveFailure = why;
        emit noteChanged();
    } catch (...) {
    }
}

void ListSavePolicy::saved()
{
    if (m_unsavedAtLastEnd.isEmpty() && m_saveFailure.isEmpty())
        return;
    m_unsavedAtLastEnd.clear();
    m_saveFailure.clear();
    emit noteChanged();
}

bool ListSavePolicy::mayReplace(AddressListFile::Doubt doubt, Asking asking)
{
    if (asking == Asking::Nobody) {
        reportKept(doubt);
        rememberUnsavedList(doubtText(doubt));
        return false;
    }
    return m_ask(doubtText(doubt) + tr("\n要用现在的列表替换它吗？"));
}

QString ListSavePolicy::doubtText(AddressListFile::Doubt doubt) const
{
    const QString path = QDir::toNativeSeparators(m_file.path());
    switch (doubt) {
    case AddressListFile::Doubt::Unread:
        return tr("启动时未能读取列表文件 %1。").arg(path);
    case AddressListFile::Doubt::CutShort:
        return tr("列表文件 %1 中有空字符（NUL），列表里只有它前面的内容，后面的部分没有读入。")
            .arg(path);
    case AddressListFile::Doubt::Changed:
        break;
    }
    return tr("列表文件 %1 在本程序读取或保存之后被改动过"
              "（也许是另一个运行中的本程序保存的）。")
        .arg(path);
}

void ListSavePolicy::reportKept(AddressListFile::Doubt doubt) const
{
    // Nobody to ask: the file stays, and the list's edits are not in it.
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << doubtText(doubt) + tr("现在的列表没有保存。");
}
