#include "browsing/PageLook.h"

#include <QJsonArray>
#include <QJsonDocument>

QString pageLookScript(const QString &loginText)
{
    // The text as a script string: JSON's quoting is the script's.
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{loginText}).toJson(QJsonDocument::Compact));
    // A frame that is not shown renders nothing, and its innerText would be
    // all its text, hidden parts included: only shown frames are read. A
    // frame of another site has no contentDocument here.
    return QStringLiteral(R"js((() => {
  const loginText = %1[0];
  // What a person can see: laid out, of some size, not scrolled off to the
  // left or the top for good, not transparent or hidden, and not in a
  // closed dialog or the closed part of a <details>.
  const shown = element => {
    const box = element.getBoundingClientRect();
    if (element.getClientRects().length === 0 || box.width < 1 || box.height < 1 ||
        box.right + scrollX <= 0 || box.bottom + scrollY <= 0)
      return false;
    if (getComputedStyle(element).visibility !== 'visible')
      return false;
    for (let e = element; e; e = e.parentElement) {
      if (parseFloat(getComputedStyle(e).opacity) === 0)
        return false;
      if (e.parentElement && e.parentElement.localName === 'details' &&
          !e.parentElement.open && e.localName !== 'summary')
        return false;
      if (e.localName === 'dialog' && !e.open)
        return false;
    }
    return true;
  };
  const documents = [document];
  for (let i = 0; i < documents.length; ++i) {
    for (const frame of documents[i].querySelectorAll('iframe, frame')) {
      try {
        if (frame.contentDocument && shown(frame))
          documents.push(frame.contentDocument);
      } catch (e) {
      }
    }
  }
  // A link or button to log out, by its words or its address, as forum
  // software writes them. Shown or not: many put it in a menu that opens on
  // a click, and none gives it to a guest.
  const logOutWords = /^(退出|退出登录|注销|登出|安全退出|log ?out|log off|sign ?out)$/i;
  const logOutAddress = /logout|signout|sign_out/i;
  const logsOut = element => {
    const words = (element.textContent || element.value || '').trim();
    const address = element.getAttribute('href') || element.getAttribute('formaction') ||
      (element.form && element.form.getAttribute('action')) || '';
    return logOutWords.test(words) || logOutAddress.test(address);
  };
  const navigation = performance.getEntriesByType('navigation')[0];
  return {
    loginText: loginText !== '' &&
      documents.some(d => d.body !== null && d.body.innerText.includes(loginText)),
    passwordField: documents.some(d => Array.from(
      d.querySelectorAll('input[type=password]')).some(shown)),
    logOut: documents.some(d => Array.from(d.querySelectorAll(
      'a, button, input[type=submit], input[type=button], [role=button]')).some(logsOut)),
    status: (navigation && navigation.responseStatus) || 0,
  };
})())js")
        .arg(quoted);
}

std::optional<PageLook> pageLookFrom(const QVariant &answer)
{
    const QVariantMap values = answer.toMap();
    if (!values.contains(QStringLiteral("passwordField")))
        return std::nullopt;
    PageLook look;
    look.signs.loginText = values.value(QStringLiteral("loginText")).toBool();
    look.signs.passwordField = values.value(QStringLiteral("passwordField")).toBool();
    look.signs.logOut = values.value(QStringLiteral("logOut")).toBool();
    look.httpStatus = values.value(QStringLiteral("status")).toInt();
    return look;
}
