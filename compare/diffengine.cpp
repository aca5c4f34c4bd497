/*
 * Computes a character-level diff between two texts as a list of Equal, Delete and Insert entries.
 * diff_main rejects null input and derives a deadline from timeoutSeconds, and diff_run strips the
 * common head and tail. diff_core then settles the easy cases, splits on a long shared core when a
 * time limit is set, works line by line for long texts, and otherwise bisects. Every piece
 * recurses back through diff_run and is tidied by diff_tidy; diff_readable is a separate pass that
 * trades minimality for readable edits. Once the deadline passes, the bisection returns a plain
 * deletion plus insertion, which is still a correct diff.
 */
#include "diffengine.h"

#include <QHash>
#include <QRegularExpression>
#include <QStack>
#include <QVector>

#include <algorithm>
#include <limits>

namespace {

// Line codes are single UTF-16 units; code 0 is never used. The first
// text may take codes up to 40000, the second up to 65535; past that the
// rest of a text counts as one line (a correct, only coarser, difference).
constexpr int maxLinesFirst = 40000;
// Both texts share one line table, so the second cap also counts the first text's lines, and every
// code fits in one UTF-16 unit.
constexpr int maxLinesSecond = 65535;

// Tab, newline, vertical tab, form feed and carriage return count, plus the Unicode space, line
// and paragraph separators. diff_boundaryScore uses this to rank break points.
bool isWhitespace(QChar c)
{
    const ushort u = c.unicode();
    if (u == '\t' || u == '\n' || u == 0x0b || u == '\f' || u == '\r')
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

} // namespace

DiffList DiffEngine::diff_main(const QString& text1, const QString& text2)
{
    return diff_main(text1, text2, true);
}

DiffList DiffEngine::diff_main(const QString& text1, const QString& text2, bool checkLines)
{
    // Elapsed time on a steady clock: the CPU time of the process would
    // count the player's decoding threads too.
    Clock::time_point deadline = Clock::time_point::max();
    // A limit of zero or less leaves the deadline at the clock's maximum, so the diff runs to the
    // end. A fractional limit is converted through seconds held as a double.
    if (timeoutSeconds > 0)
        deadline = Clock::now()
                   + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    return diff_main(text1, text2, checkLines, deadline);
}

DiffList DiffEngine::diff_main(const QString& input1, const QString& input2, bool checkLines,
                               Clock::time_point deadline)
{
    // Only null strings are refused; an empty, non-null text is a valid input.
    if (input1.isNull() || input2.isNull())
        throw DiffError("Null inputs. (diff_main)");
    return diff_run(input1, input2, checkLines, deadline);
}

DiffList DiffEngine::diff_run(const QString& input1, const QString& input2, bool checkLines,
                              Clock::time_point deadline)
{
    // The recursion comes here: its pieces may be null empty strings.
    if (input1 == input2) {
        if (input1.isEmpty())
            return {};
        return {{DiffOp::Equal, input1}};
    }
    QString text1 = input1;
    QString text2 = input2;
    // For example, "abcxd" against "abyd" gives head "ab" and tail "d", leaving "cx" against "y"
    // for diff_core.
    const int head = diff_commonHead(text1, text2);
    const QString prefix = text1.left(head);
    text1 = text1.mid(head);
    text2 = text2.mid(head);
    const int tail = diff_commonTail(text1, text2);
    const QString suffix = text1.right(tail);
    text1.chop(tail);
    text2.chop(tail);

    DiffList list = diff_core(text1, text2, checkLines, deadline);
    if (!prefix.isEmpty())
        list.prepend({DiffOp::Equal, prefix});
    if (!suffix.isEmpty())
        list.append({DiffOp::Equal, suffix});
    // Merges the prefix and suffix entries with any equal neighbours that diff_core produced.
    diff_tidy(list);
    return list;
}

DiffList DiffEngine::diff_core(const QString& text1, const QString& text2, bool checkLines, Clock::time_point deadline)
{
    // After the trimming the texts still differ, so at most one of them is empty here.
    if (text1.isEmpty())
        return {{DiffOp::Insert, text2}};
    if (text2.isEmpty())
        return {{DiffOp::Delete, text1}};

    const bool firstLonger = text1.size() > text2.size();
    const QString& longText = firstLonger ? text1 : text2;
    const QString& shortText = firstLonger ? text2 : text1;
    // Head and tail are already stripped, so a short text found inside the long one cannot touch
    // either end, and both outer pieces are non-empty. When text1 is the longer, "abc" inside
    // "xabcy" gives Delete "x", Equal "abc", Delete "y".
    const auto i = longText.indexOf(shortText);
    if (i != -1) {
        const DiffOp op = firstLonger ? DiffOp::Delete : DiffOp::Insert;
        return {{op, longText.left(i)}, {DiffOp::Equal, shortText}, {op, longText.mid(i + shortText.size())}};
    }
    // A single character that does not occur in the other text shares nothing with it.
    if (shortText.size() == 1)
        return {{DiffOp::Delete, text1}, {DiffOp::Insert, text2}};

    // The texts are split around a common middle and each side is diffed on its own: faster, but
    // not always minimal.
    if (const auto core = diff_sharedCore(text1, text2)) {
        DiffList list = diff_run(core->a1, core->a2, checkLines, deadline);
        list.append({DiffOp::Equal, core->mid});
        list += diff_run(core->b1, core->b2, checkLines, deadline);
        return list;
    }
    // Line mode needs both texts longer than 100 units. The line pass and the snake split recurse
    // with checkLines false, so line mode does not nest inside them.
    if (checkLines && text1.size() > 100 && text2.size() > 100)
        return diff_lineLevel(text1, text2, deadline);
    return diff_middleSnake(text1, text2, deadline);
}

int DiffEngine::diff_commonHead(const QString& a, const QString& b)
{
    const auto n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return static_cast<int>(i);
}

int DiffEngine::diff_commonTail(const QString& a, const QString& b)
{
    const auto n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(a.size() - 1 - i) == b.at(b.size() - 1 - i))
        ++i;
    return static_cast<int>(i);
}

std::optional<DiffEngine::SharedCore> DiffEngine::diff_sharedCore(const QString& text1, const QString& text2) const
{
    if (timeoutSeconds <= 0)
        return std::nullopt; // without a time limit the minimal diff is wanted
    const bool firstLonger = text1.size() > text2.size();
    const QString& longText = firstLonger ? text1 : text2;
    const QString& shortText = firstLonger ? text2 : text1;
    // The core must be at least half the longer text, which a shorter text under half that length
    // cannot hold. For example, lengths 4 and 10 give 8 < 10, so there is no core.
    if (longText.size() < 4 || shortText.size() * 2 < longText.size())
        return std::nullopt;
    // Seeds start a quarter and a half of the way into the longer text. For a length of 20 that is
    // at 5 and at 10, each seed 5 units long.
    const auto hm1 = diff_sharedCoreAt(longText, shortText, static_cast<int>((longText.size() + 3) / 4));
    const auto hm2 = diff_sharedCoreAt(longText, shortText, static_cast<int>((longText.size() + 1) / 2));
    if (!hm1 && !hm2)
        return std::nullopt;
    SharedCore hm;
    if (!hm2)
        hm = *hm1;
    else if (!hm1)
        hm = *hm2;
    else
        hm = hm1->mid.size() > hm2->mid.size() ? *hm1 : *hm2;
    // hm holds (long before, long after, short before, short after, common).
    if (firstLonger)
        return hm;
    // Reordered so that a1 and b1 are text1's pieces before and after the core and a2 and b2 are
    // text2's, the order diff_core reads them in.
    return SharedCore{hm.a2, hm.b2, hm.a1, hm.b1, hm.mid};
}

std::optional<DiffEngine::SharedCore> DiffEngine::diff_sharedCoreAt(const QString& longText, const QString& shortText,
                                                                     int i)
{
    const QString seed = longText.mid(i, longText.size() / 4);
    QString best;
    SharedCore parts;
    qsizetype j = -1;
    // Each occurrence of the seed in the shorter text is extended forward by the common head and
    // backward by the common tail. The longest such match is kept, together with the pieces around
    // it.
    while ((j = shortText.indexOf(seed, j + 1)) != -1) {
        const int p = diff_commonHead(longText.mid(i), shortText.mid(j));
        const int s = diff_commonTail(longText.left(i), shortText.left(j));
        if (best.size() < s + p) {
            best = shortText.mid(j - s, s) + shortText.mid(j, p);
            parts.a1 = longText.left(i - s);
            parts.b1 = longText.mid(i + p);
            parts.a2 = shortText.left(j - s);
            parts.b2 = shortText.mid(j + p);
        }
    }
    // A match shorter than half the longer text is refused.
    if (best.size() * 2 < longText.size())
        return std::nullopt;
    parts.mid = best;
    return parts;
}

DiffList DiffEngine::diff_lineLevel(const QString& text1, const QString& text2, Clock::time_point deadline)
{
    // Each distinct line becomes one code unit, so diffing the code strings compares whole lines
    // at once.
    const LineCodes codes = diff_linesToCodes(text1, text2);
    DiffList list = diff_run(codes.codes1, codes.codes2, false, deadline);
    diff_codesToLines(list, codes.lines);
    diff_readable(list);

    // Replaced blocks of lines are compared again character by character.
    list.append({DiffOp::Equal, QString(QLatin1String(""))});
    int deletes = 0;
    int inserts = 0;
    QString deleted;
    QString inserted;
    qsizetype pointer = 0;
    while (pointer < list.size()) {
        switch (list[pointer].operation) {
        case DiffOp::Insert:
            ++inserts;
            inserted += list[pointer].text;
            break;
        case DiffOp::Delete:
            ++deletes;
            deleted += list[pointer].text;
            break;
        case DiffOp::Equal:
            // A block holding both deletions and insertions is a replacement. It is removed, its
            // joined texts are diffed again character by character, and the result is inserted
            // where the block stood.
            if (deletes >= 1 && inserts >= 1) {
                const qsizetype from = pointer - deletes - inserts;
                list.remove(from, deletes + inserts);
                pointer = from;
                const DiffList sub = diff_run(deleted, inserted, false, deadline);
                for (qsizetype k = 0; k < sub.size(); ++k)
                    list.insert(pointer + k, sub[k]);
                pointer += sub.size();
            }
            deletes = inserts = 0;
            deleted.clear();
            inserted.clear();
            break;
        }
        ++pointer;
    }
    list.removeLast();
    return list;
}

DiffEngine::LineCodes DiffEngine::diff_linesToCodes(const QString& text1, const QString& text2)
{
    LineCodes result;
    // Index 0 holds an empty line so that no line gets code 0.
    result.lines.append(QString());
    QHash<QString, int> table;
    result.codes1 = diff_lineCodesOf(text1, result.lines, table, maxLinesFirst);
    result.codes2 = diff_lineCodesOf(text2, result.lines, table, maxLinesSecond);
    return result;
}

QString DiffEngine::diff_lineCodesOf(const QString& text, QStringList& lines, QHash<QString, int>& table, int maxLines)
{
    QString codes;
    qsizetype start = 0;
    qsizetype end = -1;
    // Each line keeps its '\n', and a last line without one is a line of its own. "a\nb\na" gives
    // "a\n", "b\n" and "a" as three codes, since "a" differs from "a\n". An empty text gives no
    // codes.
    while (end < text.size() - 1) {
        end = text.indexOf(QLatin1Char('\n'), start);
        // Once the table holds maxLines entries, the rest of the text becomes one single line.
        if (end == -1 || lines.size() >= maxLines)
            end = text.size() - 1;
        const QString line = text.mid(start, end + 1 - start);
        start = end + 1;
        const auto known = table.constFind(line);
        if (known != table.constEnd()) {
            codes += QChar(static_cast<char16_t>(known.value()));
        } else {
            lines.append(line);
            table.insert(line, static_cast<int>(lines.size() - 1));
            codes += QChar(static_cast<char16_t>(lines.size() - 1));
        }
    }
    return codes;
}

void DiffEngine::diff_codesToLines(DiffList& list, const QStringList& lines)
{
    for (Diff& diff : list) {
        QString text;
        for (const QChar code : diff.text) {
            if (code.unicode() < lines.size())
                text += lines.at(code.unicode());
        }
        diff.text = text;
    }
}

// Bisection: paths from both corners of the edit grid advance one edit per round d, with fwd and
// bwd holding the furthest x reached on each diagonal k. When a forward and a backward path
// overlap, the texts are split there and both halves are diffed. The parity of delta decides which
// direction checks for the overlap.
DiffList DiffEngine::diff_middleSnake(const QString& text1, const QString& text2, Clock::time_point deadline)
{
    const int len1 = static_cast<int>(text1.size());
    const int len2 = static_cast<int>(text2.size());
    const int maxD = (len1 + len2 + 1) / 2;
    const int offset = maxD;
    const int size = 2 * maxD;
    QVector<int> fwd(size, -1);
    QVector<int> bwd(size, -1);
    // Diagonal 1 starts at x 0, so the first round's step from it lands at the origin on diagonal
    // 0.
    fwd[offset + 1] = 0;
    bwd[offset + 1] = 0;
    const int delta = len1 - len2;
    const bool odd = delta % 2 != 0;
    int k1start = 0;
    int k1end = 0;
    int k2start = 0;
    int k2end = 0;
    for (int d = 0; d < maxD; ++d) {
        if (Clock::now() > deadline)
            break;
        // k1start and k1end trim the diagonals whose path has already left the grid on the right
        // or at the bottom.
        for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
            const int i1 = offset + k1;
            // Take the diagonal above (one insertion) when it reached further; otherwise step
            // right from the diagonal below (one deletion).
            int x1 = (k1 == -d || (k1 != d && fwd[i1 - 1] < fwd[i1 + 1])) ? fwd[i1 + 1] : fwd[i1 - 1] + 1;
            int y1 = x1 - k1;
            // Matching characters are followed diagonally at no cost.
            while (x1 < len1 && y1 < len2 && text1.at(x1) == text2.at(y1)) {
                ++x1;
                ++y1;
            }
            fwd[i1] = x1;
            if (x1 > len1) {
                k1end += 2;
            } else if (y1 > len2) {
                k1start += 2;
            } else if (odd) {
                const int i2 = offset + delta - k1;
                // The forward path on k1 meets the backward path on diagonal delta − k1 once
                // together they cover text1, that is when x1 ≥ len1 − bwd.
                if (i2 >= 0 && i2 < size && bwd[i2] != -1 && x1 >= len1 - bwd[i2])
                    return diff_splitAtSnake(text1, text2, x1, y1, deadline);
            }
        }
        for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
            const int i2 = offset + k2;
            int x2 = (k2 == -d || (k2 != d && bwd[i2 - 1] < bwd[i2 + 1])) ? bwd[i2 + 1] : bwd[i2 - 1] + 1;
            int y2 = x2 - k2;
            while (x2 < len1 && y2 < len2 && text1.at(len1 - x2 - 1) == text2.at(len2 - y2 - 1)) {
                ++x2;
                ++y2;
            }
            bwd[i2] = x2;
            if (x2 > len1) {
                k2end += 2;
            } else if (y2 > len2) {
                k2start += 2;
            } else if (!odd) {
                const int i1 = offset + delta - k2;
                if (i1 >= 0 && i1 < size && fwd[i1] != -1) {
                    const int x1 = fwd[i1];
                    // y follows from x and the diagonal: k1 = i1 − offset, so y1 = x1 − k1.
                    const int y1 = offset + x1 - i1;
                    if (x1 >= len1 - x2)
                        return diff_splitAtSnake(text1, text2, x1, y1, deadline);
                }
            }
        }
    }
    // Without a split point, the pair is treated as a whole replacement.
    return {{DiffOp::Delete, text1}, {DiffOp::Insert, text2}};
}

DiffList DiffEngine::diff_splitAtSnake(const QString& text1, const QString& text2, int x, int y,
                                       Clock::time_point deadline)
{
    DiffList list = diff_run(text1.left(x), text2.left(y), false, deadline);
    list += diff_run(text1.mid(x), text2.mid(y), false, deadline);
    return list;
}

// Makes the diff easier to read at the cost of minimality. Equalities no longer than the edits on
// both sides become edits, and edits are moved to word and line boundaries. A deletion whose end
// begins the following insertion then shares that overlap as an equality.
void DiffEngine::diff_readable(DiffList& list)
{
    bool changes = false;
    QStack<qsizetype> equalities;
    std::optional<QString> lastEquality;
    qsizetype ins1 = 0;
    qsizetype del1 = 0;
    qsizetype ins2 = 0;
    qsizetype del2 = 0;
    qsizetype pointer = 0;
    while (pointer < list.size()) {
        if (list[pointer].operation == DiffOp::Equal) {
            equalities.push(pointer);
            ins1 = ins2;
            del1 = del2;
            ins2 = del2 = 0;
            lastEquality = list[pointer].text;
        } else {
            if (list[pointer].operation == DiffOp::Insert)
                ins2 += list[pointer].text.size();
            else
                del2 += list[pointer].text.size();
            // For example, Delete "abc", Equal "x", Insert "def": "x" is no longer than 3 on
            // either side, so after diff_tidy the list is Delete "abcx", Insert "xdef".
            if (lastEquality && lastEquality->size() <= std::max(ins1, del1)
                && lastEquality->size() <= std::max(ins2, del2)) {
                // A short equality between larger edits is coincidence: it
                // becomes a deletion and an insertion.
                const qsizetype at = equalities.top();
                list.insert(at, {DiffOp::Delete, *lastEquality});
                list[at + 1].operation = DiffOp::Insert;
                equalities.pop();
                if (!equalities.isEmpty())
                    equalities.pop(); // that one is judged again
                // Scanning resumes at the equality before this one, whose following edits have
                // just grown. With none left, the scan restarts at the head, since the pointer
                // becomes 0 after the increment.
                pointer = equalities.isEmpty() ? -1 : equalities.top() - 1;
                ins1 = del1 = ins2 = del2 = 0;
                lastEquality.reset();
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        diff_tidy(list);
    diff_slideToBoundaries(list);

    // An end of a deletion that begins the following insertion is shared.
    bool emptied = false;
    pointer = 1;
    while (pointer < list.size()) {
        if (list[pointer - 1].operation == DiffOp::Delete && list[pointer].operation == DiffOp::Insert) {
            const QString deletion = list[pointer - 1].text;
            const QString insertion = list[pointer].text;
            const int overlap = diff_tailHeadOverlap(deletion, insertion);
            // For example, Delete "abcxxx" and Insert "xxxdef" overlap by "xxx", at least half of
            // each, giving Delete "abc", Equal "xxx", Insert "def".
            if (overlap >= deletion.size() / 2.0 || overlap >= insertion.size() / 2.0) {
                list.insert(pointer, {DiffOp::Equal, insertion.left(overlap)});
                list[pointer - 1].text = deletion.left(deletion.size() - overlap);
                list[pointer + 1].text = insertion.mid(overlap);
                ++pointer;
                emptied = emptied || list[pointer - 2].text.isEmpty() || list[pointer].text.isEmpty();
            }
            ++pointer;
        }
        ++pointer;
    }
    // A deletion or insertion that was all overlap leaves no empty entry.
    if (emptied) {
        list.removeIf([](const Diff& d) { return d.text.isEmpty(); });
        diff_tidy(list);
    }
}

// Returns the length of the longest end of a that begins b: "abcxx" and "xxdef" give 2. Both texts
// are first cut to the shorter length, and each suffix found lets k jump ahead to the next
// candidate length.
int DiffEngine::diff_tailHeadOverlap(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    QString one = a;
    QString two = b;
    if (one.size() > two.size())
        one = one.right(two.size());
    else if (one.size() < two.size())
        two = two.left(one.size());
    const int length = static_cast<int>(one.size());
    if (one == two)
        return length;
    int best = 0;
    int k = 1;
    for (;;) {
        const auto found = two.indexOf(one.right(k));
        if (found == -1)
            return best;
        k += static_cast<int>(found);
        if (found == 0 || one.right(k) == two.left(k)) {
            best = k;
            ++k;
        }
    }
}

int DiffEngine::diff_boundaryScore(const QString& one, const QString& two)
{
    // A higher score is a better place for an edit to end. The scores are 10 at a text's edge, 4
    // at a blank line, 3 at other control whitespace such as a line break or tab, 2 at other
    // whitespace, 1 at punctuation and 0 inside a word or number.
    if (one.isEmpty() || two.isEmpty())
        return 10;
    const QChar c1 = one.back();
    const QChar c2 = two.front();
    if (c1.isLetterOrNumber() && c2.isLetterOrNumber())
        return 0;
    if (!isWhitespace(c1) && !isWhitespace(c2))
        return 1;
    if (c1.category() != QChar::Other_Control && c2.category() != QChar::Other_Control)
        return 2;
    static const QRegularExpression blankLineEnd(QStringLiteral("\\n\\r?\\n\\z"));
    static const QRegularExpression blankLineStart(QStringLiteral("\\A\\r?\\n\\r?\\n"));
    if (blankLineEnd.match(one).hasMatch() || blankLineStart.match(two).hasMatch())
        return 4;
    return 3;
}

void DiffEngine::diff_slideToBoundaries(DiffList& list)
{
    qsizetype pointer = 1;
    while (pointer < list.size() - 1) {
        // Only an edit lying between two equalities can slide.
        if (list[pointer - 1].operation == DiffOp::Equal && list[pointer + 1].operation == DiffOp::Equal) {
            QString eq1 = list[pointer - 1].text;
            QString edit = list[pointer].text;
            QString eq2 = list[pointer + 1].text;
            // The edit is first shifted as far left as it goes, then stepped right one unit at a
            // time, and the best score wins, with ties going to the later position. For example,
            // Equal "The c", Insert "at c", Equal "ame." slides to Equal "The ", Insert "cat ",
            // Equal "came.".
            const int c = diff_commonTail(eq1, edit);
            if (c > 0) {
                const QString common = edit.right(c);
                eq1.chop(c);
                edit = common + edit.left(edit.size() - c);
                eq2 = common + eq2;
            }
            QString bestEq1 = eq1;
            QString bestEdit = edit;
            QString bestEq2 = eq2;
            int bestScore = diff_boundaryScore(eq1, edit) + diff_boundaryScore(edit, eq2);
            while (!edit.isEmpty() && !eq2.isEmpty() && edit.front() == eq2.front()) {
                eq1 += edit.front();
                edit = edit.mid(1) + eq2.front();
                eq2 = eq2.mid(1);
                const int score = diff_boundaryScore(eq1, edit) + diff_boundaryScore(edit, eq2);
                if (score >= bestScore) {
                    bestScore = score;
                    bestEq1 = eq1;
                    bestEdit = edit;
                    bestEq2 = eq2;
                }
            }
            if (list[pointer - 1].text != bestEq1) {
                if (!bestEq1.isEmpty()) {
                    list[pointer - 1].text = bestEq1;
                } else {
                    // An equality emptied by the slide is removed, and the pointer backs up so it
                    // stays on the edit.
                    list.removeAt(pointer - 1);
                    --pointer;
                }
                list[pointer].text = bestEdit;
                if (!bestEq2.isEmpty()) {
                    list[pointer + 1].text = bestEq2;
                } else {
                    list.removeAt(pointer + 1);
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

// Normalises a list. Each run of edits becomes at most one Delete and one Insert, their common
// prefix and suffix move into the surrounding equalities, and adjacent equalities join. Then any
// single edit that can slide over a neighbouring equality does so, and this repeats until nothing
// moves.
void DiffEngine::diff_tidy(DiffList& list)
{
    // The empty Equal sentinel makes the last run of edits get flushed like the others.
    list.append({DiffOp::Equal, QString(QLatin1String(""))});
    qsizetype pointer = 0;
    int deletes = 0;
    int inserts = 0;
    QString deleted;
    QString inserted;
    while (pointer < list.size()) {
        switch (list[pointer].operation) {
        case DiffOp::Insert:
            ++inserts;
            inserted += list[pointer].text;
            ++pointer;
            break;
        case DiffOp::Delete:
            ++deletes;
            deleted += list[pointer].text;
            ++pointer;
            break;
        case DiffOp::Equal:
            if (deletes + inserts > 1) {
                if (deletes != 0 && inserts != 0) {
                    int c = diff_commonHead(inserted, deleted);
                    if (c != 0) {
                        // The common prefix joins the equality before the run. At the start of the
                        // list a new equality is made and the pointer moves past it; any other
                        // entry there throws DiffError.
                        const qsizetype before = pointer - deletes - inserts - 1;
                        if (before >= 0) {
                            if (list[before].operation != DiffOp::Equal)
                                throw DiffError("Previous diff should have been an equality.");
                            list[before].text += inserted.left(c);
                        } else {
                            list.prepend({DiffOp::Equal, inserted.left(c)});
                            ++pointer;
                        }
                        inserted = inserted.mid(c);
                        deleted = deleted.mid(c);
                    }
                    c = diff_commonTail(inserted, deleted);
                    if (c != 0) {
                        // The common suffix joins the following equality, which may be the
                        // sentinel.
                        list[pointer].text = inserted.right(c) + list[pointer].text;
                        inserted.chop(c);
                        deleted.chop(c);
                    }
                }
                // The run is rewritten as the deletion first, then the insertion, each only if
                // text remains.
                pointer -= deletes + inserts;
                list.remove(pointer, deletes + inserts);
                if (!deleted.isEmpty()) {
                    list.insert(pointer, {DiffOp::Delete, deleted});
                    ++pointer;
                }
                if (!inserted.isEmpty()) {
                    list.insert(pointer, {DiffOp::Insert, inserted});
                    ++pointer;
                }
                ++pointer;
            } else if (pointer != 0 && list[pointer - 1].operation == DiffOp::Equal) {
                list[pointer - 1].text += list[pointer].text;
                list.removeAt(pointer);
            } else {
                ++pointer;
            }
            inserts = deletes = 0;
            deleted.clear();
            inserted.clear();
            break;
        }
    }
    // The sentinel is dropped when it stayed empty; if it took a suffix, it stays as a real
    // equality.
    if (!list.isEmpty() && list.last().text.isEmpty())
        list.removeLast();

    bool changes = false;
    pointer = 1;
    while (pointer < list.size() - 1) {
        if (list[pointer - 1].operation == DiffOp::Equal && list[pointer + 1].operation == DiffOp::Equal) {
            const QString previous = list[pointer - 1].text;
            const QString current = list[pointer].text;
            const QString next = list[pointer + 1].text;
            // For example, Equal "a", Insert "ba", Equal "c" becomes Insert "ab", Equal "ac".
            if (current.endsWith(previous)) {
                list[pointer].text = previous + current.left(current.size() - previous.size());
                list[pointer + 1].text = previous + next;
                list.removeAt(pointer - 1);
                changes = true;
            } else if (current.startsWith(next)) {
                list[pointer - 1].text += next;
                list[pointer].text = current.mid(next.size()) + next;
                list.removeAt(pointer + 1);
                changes = true;
            }
        }
        ++pointer;
    }
    // Each shift can open new merges, so the whole pass runs again.
    if (changes)
        diff_tidy(list);
}
