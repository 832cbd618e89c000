#include "main/LoginCheckDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginCheckDialog::LoginCheckDialog(const QString &loginText, QWidget *parent)
    : QDialog(parent), m_text(new QLineEdit(loginText))
{
    setWindowTitle(tr("登录检查"));
    auto *explanation = new QLabel(
        tr("填写每个网页只在登录后才显示的文字，一般是你的用户名（或“退出”“注销”）。"
           "挂论坛时，网页里没有这段文字就算登录已失效。\n"
           "留空时按密码框判断：列表里的网页开始时没有密码框，后来出现了，就算登录已失效。"));
    explanation->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("loginText"));
    m_text->setClearButtonEnabled(true);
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
