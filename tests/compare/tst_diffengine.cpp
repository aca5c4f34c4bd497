/*
 * Checks the text-difference engine. diff_main turns two strings into a list of Equal, Delete and
 * Insert pieces, diff_readable and diff_tidy rearrange such a list, and diff_tailHeadOverlap and
 * diff_boundaryScore are scoring helpers tested on their own. Expected lists are built with the
 * del, ins and eq helpers and compared whole, and show prints the actual list when a check fails.
 * The random and large cases do not fix the exact list; they check that rebuild recovers both
 * inputs and that no piece is empty, which must hold whatever shape a timeout or cleanup leaves.
 */
#include "diffengine.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QTest>

// Registers DiffList so it can serve as a QTest data column.
Q_DECLARE_METATYPE(DiffList)

namespace {

Diff del(const char* t) { return {DiffOp::Delete, QString::fromUtf8(t)}; }
Diff ins(const char* t) { return {DiffOp::Insert, QString::fromUtf8(t)}; }
Diff eq(const char* t) { return {DiffOp::Equal, QString::fromUtf8(t)}; }

// Renders a list as [= 'text'], [+ 'text'] and [- 'text'] entries for QVERIFY2 failure messages.
QString show(const DiffList& list)
{
    QString out;
    for (const Diff& d : list)
        out += QStringLiteral("[%1 '%2'] ").arg(d.operation == DiffOp::Equal ? QStringLiteral("=")
                                               : d.operation == DiffOp::Insert ? QStringLiteral("+")
                                                                               : QStringLiteral("-"),
                                               d.text);
    return out;
}

// The texts a list gives back: Equal + Delete is the first, Equal + Insert the second.
std::pair<QString, QString> rebuild(const DiffList& list)
{
    QString one;
    QString two;
    for (const Diff& d : list) {
        if (d.operation != DiffOp::Insert)
            one += d.text;
        if (d.operation != DiffOp::Delete)
            two += d.text;
    }
    return {one, two};
}

} // namespace

class tst_DiffEngine : public QObject
{
    Q_OBJECT
private slots:
    void diffMain_data();
    void diffMain();
    void noTimeLimit();
    void overlap_data();
    void overlap();
    void boundaryScore_data();
    void boundaryScore();
    void readable_data();
    void readable();
    void errors();
    void rebuildsBothTexts_data();
    void rebuildsBothTexts();
    void manyDistinctLines();
};

void tst_DiffEngine::diffMain_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("two");
    QTest::addColumn<DiffList>("expected");
    QTest::newRow("equal") << "abc" << "abc" << DiffList{eq("abc")};
    QTest::newRow("both empty") << "" << "" << DiffList{};
    QTest::newRow("deleted all") << "abc" << "" << DiffList{del("abc")};
    QTest::newRow("inserted all") << "" << "abc" << DiffList{ins("abc")};
    QTest::newRow("one letter") << "The cat" << "The cap" << DiffList{eq("The ca"), del("t"), ins("p")};
    QTest::newRow("contained") << "xaby" << "ab" << DiffList{del("x"), eq("ab"), del("y")};
    QTest::newRow("containing") << "ab" << "xaby" << DiffList{ins("x"), eq("ab"), ins("y")};
    QTest::newRow("nothing in common") << "abc" << "xyz" << DiffList{del("abc"), ins("xyz")};
}

void tst_DiffEngine::diffMain()
{
    QFETCH(QString, one);
    QFETCH(QString, two);
    QFETCH(DiffList, expected);
    DiffEngine engine;
    // diff_main throws DiffError on a null QString, so a null coming from the data table is first
    // turned into an empty string.
    const DiffList got = engine.diff_main(one.isNull() ? QString(QLatin1String("")) : one,
                                          two.isNull() ? QString(QLatin1String("")) : two);
    QVERIFY2(got == expected, qPrintable(show(got)));
}

void tst_DiffEngine::noTimeLimit()
{
    // The search runs to the end: the minimal difference.
    DiffEngine engine;
    // With no deadline the result is fully worked out: for 1ayb2 against abxab, three one-letter
    // deletions and one insertion of xab keep a and b in common.
    engine.timeoutSeconds = 0;
    const QString a = QStringLiteral("1ayb2");
    const QString b = QStringLiteral("abxab");
    const DiffList got = engine.diff_main(a, b, false);
    QVERIFY2(got == (DiffList{del("1"), eq("a"), del("y"), eq("b"), del("2"), ins("xab")}), qPrintable(show(got)));
}

void tst_DiffEngine::overlap_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("length");
    // The expected length is that of the longest end of a that is also the start of b. abcxxx and
    // xxxdef share xxx, giving 3; all of abc starts abcd, giving 3; an empty a gives 0.
    QTest::newRow("end meets start") << "abcxxx" << "xxxdef" << 3;
    QTest::newRow("empty") << "" << "abc" << 0;
    QTest::newRow("whole") << "abc" << "abcd" << 3;
    QTest::newRow("none") << "123456" << "abcd" << 0;
    // Characters are compared as they stand, so these two strings have no overlap.
    QTest::newRow("unicode") << "fi" << "\xef\xac\x81i" << 0;
}

void tst_DiffEngine::overlap()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, length);
    QCOMPARE(DiffEngine::diff_tailHeadOverlap(a, b), length);
}

void tst_DiffEngine::boundaryScore_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("two");
    QTest::addColumn<int>("score");
    // The score rates the join between the end of one and the start of two, and a higher score
    // means a more natural place to break. It runs from 0 between two letters up through
    // punctuation, a space, a line end and a blank line, with 10 where one side is empty.
    QTest::newRow("letters") << "a" << "b" << 0;
    QTest::newRow("punctuation") << "a" << "," << 1;
    QTest::newRow("space") << "a" << " " << 2;
    QTest::newRow("line end") << "a\n" << "b" << 3;
    QTest::newRow("blank line") << "a\n\n" << "b" << 4;
    QTest::newRow("edge") << "" << "x" << 10;
}

void tst_DiffEngine::boundaryScore()
{
    QFETCH(QString, one);
    QFETCH(QString, two);
    QFETCH(int, score);
    // one is guarded against null in the same way as in diffMain.
    QCOMPARE(DiffEngine::diff_boundaryScore(one.isNull() ? QString(QLatin1String("")) : one, two), score);
}

void tst_DiffEngine::readable_data()
{
    QTest::addColumn<DiffList>("before");
    QTest::addColumn<DiffList>("after");
    // The overlap row turns the xxx shared by a delete and an insert into an equality. The slide
    // row moves an insert so it starts and ends on word breaks. The absorb row folds a one-letter
    // equality lying between two deletes into both a delete and an insert, so both texts stay the
    // same.
    QTest::newRow("overlap") << DiffList{del("abcxxx"), ins("xxxdef")} << DiffList{del("abc"), eq("xxx"), ins("def")};
    QTest::newRow("slides to the word") << DiffList{eq("The c"), ins("ow and the c"), eq("at.")}
                                        << DiffList{eq("The "), ins("cow and the "), eq("cat.")};
    QTest::newRow("absorbs a short equality") << DiffList{del("a"), eq("b"), del("c")} << DiffList{del("abc"), ins("b")};
    QTest::newRow("nothing to do") << DiffList{del("ab"), ins("cd"), eq("12"), del("e")}
                                   << DiffList{del("ab"), ins("cd"), eq("12"), del("e")};
}

void tst_DiffEngine::readable()
{
    QFETCH(DiffList, before);
    QFETCH(DiffList, after);
    DiffEngine engine;
    engine.diff_readable(before);
    QVERIFY2(before == after, qPrintable(show(before)));
}

void tst_DiffEngine::errors()
{
    DiffEngine engine;
    // A null on either side throws; the second call also checks the text of the exception's
    // message.
    QVERIFY_THROWS_EXCEPTION(DiffError, engine.diff_main(QString(), QStringLiteral("a")));
    try {
        engine.diff_main(QStringLiteral("a"), QString());
    } catch (const DiffError& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Null inputs. (diff_main)"));
    }
    // An edit run with a common beginning at the start of the list.
    DiffList startOfList{ins("ab"), del("ac"), eq("x")};
    DiffEngine::diff_tidy(startOfList);
    QVERIFY2(startOfList == (DiffList{eq("a"), del("c"), ins("b"), eq("x")}), qPrintable(show(startOfList)));
}

void tst_DiffEngine::rebuildsBothTexts_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<float>("timeout");
    // Timeouts cycle by seed: 0 for no limit, 1 second, and a deadline so short that the search is
    // cut off.
    for (int seed = 1; seed <= 150; ++seed)
        QTest::addRow("seed %d", seed) << seed << (seed % 3 == 0 ? 0.0f : seed % 3 == 1 ? 1.0f : 0.00001f);
}

void tst_DiffEngine::rebuildsBothTexts()
{
    // Random pairs of letters, spaces, line breaks and non-ASCII text: the
    // Equal and Delete texts give back the first, Equal and Insert the second,
    // also under a tiny deadline and after the readability cleanup.
    QFETCH(int, seed);
    QFETCH(float, timeout);
    QRandomGenerator random(static_cast<quint32>(seed));
    const QString alphabet = QStringLiteral("abcde \n\u00e9\u4e2d\u0259");
    const auto text = [&](int length) {
        QString t(QLatin1String(""));
        for (int i = 0; i < length; ++i)
            t += alphabet.at(static_cast<int>(random.bounded(static_cast<quint32>(alphabet.size()))));
        return t;
    };
    // Every tenth seed starts from an empty text; the others start from up to 399 characters of
    // the alphabet.
    const QString one = text(seed % 10 == 0 ? 0 : static_cast<int>(random.bounded(400)));
    QString two = one;
    // Makes up to 19 edits, each inserting or removing up to 7 characters; a removal that runs
    // past the end just truncates the text.
    for (int edits = static_cast<int>(random.bounded(20)); edits > 0; --edits) {
        const auto at = random.bounded(static_cast<quint32>(two.size() + 1));
        if (random.bounded(2) == 0)
            two.insert(at, text(static_cast<int>(random.bounded(8))));
        else
            two.remove(at, random.bounded(8));
    }
    // Every seventh seed drops the edits and compares against an unrelated text, so little or
    // nothing matches.
    if (seed % 7 == 0)
        two = text(static_cast<int>(random.bounded(300))); // unrelated
    DiffEngine engine;
    engine.timeoutSeconds = timeout;
    DiffList list = engine.diff_main(one, two);
    // Rebuilding must give back both inputs exactly, and no piece may be empty, both before and
    // after diff_readable.
    QCOMPARE(rebuild(list), std::make_pair(one, two));
    for (const Diff& d : list)
        QVERIFY2(!d.text.isEmpty(), qPrintable(show(list)));
    engine.diff_readable(list);
    QCOMPARE(rebuild(list), std::make_pair(one, two));
    for (const Diff& d : list)
        QVERIFY(!d.text.isEmpty());
}

void tst_DiffEngine::manyDistinctLines()
{
    // More distinct lines than a 16-bit line code can number.
    QString one;
    QString two;
    for (int i = 0; i < 70000; ++i) {
        one += QString::number(i) + QLatin1Char('\n');
        two += QString::number(i % 1000 == 0 ? -i : i) + QLatin1Char('\n');
    }
    DiffEngine engine;
    // The 5-second deadline keeps the run bounded; only the rebuild is checked, not the exact
    // list.
    engine.timeoutSeconds = 5;
    const DiffList list = engine.diff_main(one, two);
    QCOMPARE(rebuild(list), std::make_pair(one, two));
}

LENMOSS_TEST_APPLESS_MAIN(tst_DiffEngine)
#include "tst_diffengine.moc"
