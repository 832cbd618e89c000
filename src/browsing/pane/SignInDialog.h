#pragma once

class QAuthenticator;
class QUrl;
class QWidget;

// Asks the person at the window for a name and password that `address` asks
// for, and fills them into `authenticator`. Returns false if they cancel.
bool askForSignIn(QWidget *parent, const QUrl &address, QAuthenticator *authenticator);
