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
  const shown = element => element.getClientRects().length > 0 &&
    getComputedStyle(element).visibility === 'visible';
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
  const navigation = performance.getEntriesByType('navigation')[0];
  return {
    loginText: loginText !== '' &&
      documents.some(d => d.body !== null && d.body.innerText.includes(loginText)),
    passwordField: documents.some(d => Array.from(
      d.querySelectorAll('input[type=password]')).some(shown)),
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
    look.httpStatus = values.value(QStringLiteral("status")).toInt();
    return look;
}
