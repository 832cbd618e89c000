#include "main/LoginCheckDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

LoginCheckDialog::LoginCheckDialog(const QString &loginText, QWidget *parent)
    : QDialog(parent), m_text(new QLineEdit(loginText))
{
    setWindowTitle(tr("登录检查"));
    auto *explanation = new QLabel(
        tr("可以填写网页只在登录后才显示的文字，一般是你的用户名。"
           "网页显示过这段文字，后来不见了，就算登录已失效。\n"
           "不论填不填，都按“退出”链接和密码框判断：网页上的退出链接不见了，或者出现了密码框，"
           "就算登录已失效。只填一行。"));
    explanation->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("loginText"));
    m_text->setClearButtonEnabled(true);
    m_text->setMaxLength(std::numeric_limits<int>::max()); // no cut at 32,767 characters
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(360, sizeHint().height());
}

QString LoginCheckDialog::loginText() const
{
    return m_text->text().trimmed();
}
