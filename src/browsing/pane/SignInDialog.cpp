#include "browsing/pane/SignInDialog.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

bool askForSignIn(QWidget *parent, const QUrl &address, QAuthenticator *authenticator)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::applicationName());
    auto *layout = new QFormLayout(&dialog);
    const QString site = address.host().isEmpty() ? address.toString() : address.host();
    layout->addRow(new QLabel(QCoreApplication::translate("SignInDialog", "%1 要求登录：%2")
                                  .arg(site, authenticator->realm())));
    auto *user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("user"));
    auto *password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(QCoreApplication::translate("SignInDialog", "用户名："), user);
    layout->addRow(QCoreApplication::translate("SignInDialog", "密码："), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("SignInDialog", "确定"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("SignInDialog", "取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    authenticator->setUser(user->text());
    authenticator->setPassword(password->text());
    return true;
}
