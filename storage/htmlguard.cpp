#include "htmlguard.h"

#include <QCoreApplication>

#include <algorithm>

namespace htmlguard {

namespace {

// Elements that never hold others: they open no level.
bool isEmptyElement(QStringView name)
{
    static const char* const empty[] = {"br", "hr", "img", "meta", "link", "input", "col", "area",
                                        "base", "wbr", "source", "param", "embed", "track"};
    return std::any_of(std::begin(empty), std::end(empty),
                       [name](const char* e) { return name.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; });
}

// Elements the engine closes by themselves when the next one opens (an
// unclosed <p> or <td> is common in pages written by hand): no level.
bool closesItself(QStringView name)
{
    static const char* const implied[] = {"p", "li", "td", "th", "tr", "dt", "dd", "option",
                                          "thead", "tbody", "tfoot", "colgroup"};
    return std::any_of(std::begin(implied), std::end(implied),
                       [name](const char* e) { return name.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; });
}

} // namespace

QString refusal(const QString& html)
{
    // A scan of the tags alone: unclosed elements count as open, as the
    // engine would nest them.
    int depth = 0;
    int tables = 0;
    int elements = 0;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0 && at + 1 < html.size();
         at = html.indexOf(QLatin1Char('<'), at + 1)) {
        if (++elements > maxElements)
            return QCoreApplication::translate("htmlguard", "it holds more than %1 elements.").arg(maxElements);
        const bool closing = html.at(at + 1) == QLatin1Char('/');
        qsizetype start = at + (closing ? 2 : 1);
        qsizetype end = start;
        while (end < html.size() && html.at(end).isLetterOrNumber())
            ++end;
        if (end == start)
            continue; // a comment, a doctype, or a lone "<"
        const QStringView name = QStringView(html).mid(start, end - start);
        const bool table = name.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        if (closesItself(name))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            tables = std::max(0, tables - static_cast<int>(table));
            continue;
        }
        if (isEmptyElement(name))
            continue;
        const qsizetype close = html.indexOf(QLatin1Char('>'), end);
        if (close > 0 && html.at(close - 1) == QLatin1Char('/'))
            continue; // <tag/>
        if (++depth > maxNesting)
            return QCoreApplication::translate("htmlguard", "its elements are nested more than %1 deep.").arg(maxNesting);
        if (table && ++tables > maxTableNesting)
            return QCoreApplication::translate("htmlguard", "it has tables inside tables more than %1 deep.")
                .arg(maxTableNesting);
    }
    return {};
}

} // namespace htmlguard
