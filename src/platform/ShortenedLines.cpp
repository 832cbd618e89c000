#include "platform/ShortenedLines.h"

#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace {

constexpr QChar marker = u'\u2026'; // …

// Text typed or pasted takes the character format of what precedes it, but
// never its object type: so only the marker itself has this one.
constexpr int markerObject = QTextFormat::UserObject;
constexpr int restNumber = QTextFormat::UserProperty;

} // namespace

void ShortenedLines::insert(QTextCursor &cursor, const QString &text, qsizetype from, qsizetype to)
{
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    format.clearProperty(restNumber);
    const QChar *const chars = text.constData();
    qsizetype inserted = from; // text before this is in the document
    qsizetype lineStart = from;
    for (qsizetype at = from;; ++at) {
        if (at < to && !endsLine(chars[at]))
            continue;
        if (at - lineStart > shownChars) {
            qsizetype cut = lineStart + shownChars;
            if (chars[cut - 1].isHighSurrogate())
                --cut;
            cursor.insertText(text.sliced(inserted, cut - inserted), format);
            QTextCharFormat markerFormat = format;
            markerFormat.setObjectType(markerObject);
            markerFormat.setProperty(restNumber, static_cast<int>(m_rests.size()));
            m_rests.push_back({text, cut, at - cut});
            cursor.insertText(QString(marker), markerFormat);
            inserted = at;
        }
        if (at == to)
            break;
        lineStart = at + 1;
    }
    if (inserted < to)
        cursor.insertText(text.sliced(inserted, to - inserted), format);
}

bool ShortenedLines::expand(QTextDocument *document, int position, QString &text) const
{
    if (m_rests.empty())
        return false;
    std::vector<std::pair<qsizetype, const Rest *>> markers; // where, and what for
    qsizetype size = text.size();
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        QTextCursor cursor(document);
        cursor.setPosition(position + static_cast<int>(at) + 1);
        const QTextCharFormat format = cursor.charFormat(); // of the character before
        if (format.objectType() != markerObject)
            continue;
        const Rest &rest = m_rests[format.intProperty(restNumber)];
        markers.emplace_back(at, &rest);
        size += rest.size - 1;
    }
    if (markers.empty())
        return false;
    QString expanded;
    expanded.reserve(size); // a rest may be megabytes long
    qsizetype copied = 0;   // text before this is in `expanded`
    for (const auto &[at, rest] : markers) {
        expanded += QStringView(text).sliced(copied, at - copied);
        expanded += QStringView(rest->text).sliced(rest->from, rest->size);
        copied = at + 1;
    }
    expanded += QStringView(text).sliced(copied);
    text = expanded;
    return true;
}
