/*
 * Renders a diff list as HTML: escaped() makes segment text fit to sit between tags, renderSide()
 * shows one text with its own segments in the caller's font tag and the other text's segments left
 * out, and renderSuggestions() shows every segment styled by its operation.
 */
#include "diffrender.h"

namespace diffrender {

namespace {

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

} // namespace

QString escaped(const QString& text)
{
    QString t = text;
    // The ampersand goes first, so the entities added for '<' and '>' are not escaped a second
    // time; newlines become line breaks.
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return t;
}

QString renderSide(const DiffList& list, DiffOp own, const QString& fontTag)
{
    QString html = QStringLiteral(
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" /></head>");
    // Offsets count every segment, the other side's too; firstEqualEnd and lastEqualEnd mark where
    // the first and last Equal pieces end, and pos+1 below, counted the same way, is matched
    // against them.
    qsizetype total = 0;
    qsizetype firstEqualEnd = -1;
    qsizetype lastEqualEnd = 0;
    for (const Diff& d : list) {
        total += d.text.size();
        if (d.operation == DiffOp::Equal) {
            if (firstEqualEnd < 0)
                firstEqualEnd = total;
            lastEqualEnd = total;
        }
    }
    if (firstEqualEnd < 0)
        firstEqualEnd = total;

    const QString close = QStringLiteral("</font>");
    qsizetype pos = -1;
    for (const Diff& d : list) {
        pos += d.text.size();
        const QString t = escaped(d.text);
        if (d.operation == own) {
            html += fontTag + t + close;
        } else if (d.operation == DiffOp::Equal) {
            // Letters that continue a word changed before or after this
            // piece are coloured with it.
            qsizetype head = -1;
            if (pos + 1 != firstEqualEnd && !t.isEmpty()) {
                while (head + 1 < t.size() && isAsciiLetter(t.at(head + 1)))
                    ++head;
            }
            qsizetype tail = t.size();
            if (pos + 1 != lastEqualEnd && !t.isEmpty()) {
                while (tail - 1 >= 0 && isAsciiLetter(t.at(tail - 1)))
                    --tail;
            }
            // The two runs meet only when every character is a letter; then head becomes -1 and
            // tail the size, so 'abc' between two changes is left wholly plain.
            if (head >= tail) {
                const qsizetype newHead = tail - 1;
                tail = head + 1;
                head = newHead;
            }
            // Example: 'ab cd' with changes on both sides gives head 1 and tail 3, so 'ab' and
            // 'cd' take the font tag and the space stays plain.
            html += fontTag + t.left(head + 1) + close;
            html += QStringLiteral("<span>") + t.mid(head + 1, tail - head - 1) + QStringLiteral("</span>");
            html += fontTag + t.mid(tail) + close;
        }
    }
    return html + QStringLiteral("</html>");
}

QString renderSuggestions(const DiffList& list)
{
    QString html;
    for (const Diff& d : list) {
        const QString t = escaped(d.text);
        switch (d.operation) {
        case DiffOp::Delete:
            html += QStringLiteral("<span><b style=\"text-decoration: line-through;\"><font color=\"#FF0000\">") + t
                    + QStringLiteral("</font></b></span>");
            break;
        case DiffOp::Insert:
            html += QStringLiteral("<span><b style=\"text-decoration: underline;\"><font color=\"#0000FF\">") + t
                    + QStringLiteral("</font></b></span>");
            break;
        case DiffOp::Equal:
            html += QStringLiteral("<span>") + t + QStringLiteral("</span>");
            break;
        }
    }
    return html;
}

} // namespace diffrender
