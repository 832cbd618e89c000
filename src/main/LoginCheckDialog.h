#pragma once

#include <QDialog>

class QLineEdit;

// 登录检查: the text that every page shows only to a logged-in user.
class LoginCheckDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginCheckDialog(const QString &loginText, QWidget *parent = nullptr);

    QString loginText() const;

private:
    QLineEdit *m_text;
};
