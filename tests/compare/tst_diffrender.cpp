/*
 * Checks the HTML produced for the comparison views. renderSide draws one text of a diff list: its
 * Equal pieces plus the pieces of a chosen operation, in a given font colour. renderSuggestions
 * draws both versions in one stream, with deletions struck through and insertions underlined.
 * Expected strings are spelled out in full, so any change to tags, colours or escaping makes a
 * test fail.
 */
#include "diffrender.h"
#include "testmain.h"

#include <QTest>

Q_DECLARE_METATYPE(DiffList)

namespace {

Diff del(const char* t) { return {DiffOp::Delete, QString::fromUtf8(t)}; }
Diff ins(const char* t) { return {DiffOp::Insert, QString::fromUtf8(t)}; }
Diff eq(const char* t) { return {DiffOp::Equal, QString::fromUtf8(t)}; }

// Every renderSide result opens with this header and ends with </html>; renderSuggestions output
// has neither.
const QString head = QStringLiteral(
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" /></head>");
// These opening tags are passed to renderSide as the colour, and its output closes them with
// </font>.
const QString red = QStringLiteral("<font color=\"#FF0000\">");
const QString blue = QStringLiteral("<font color=\"#0000FF\">");

} // namespace

class tst_DiffRender : public QObject
{
    Q_OBJECT
private slots:
    void sides_data();
    void sides();
    void suggestions();
};

void tst_DiffRender::sides_data()
{
    QTest::addColumn<DiffList>("list");
    QTest::addColumn<QString>("viewB");
    QTest::addColumn<QString>("viewA");
    // Delete with red draws the first text and Insert with blue the second. The changed word is
    // coloured whole: the equality the ca splits, so ca joins the coloured letter, while the other
    // text stays in plain spans.
    const DiffList cat{eq("the ca"), del("t"), ins("r"), eq(" sat ")};
    QTest::newRow("whole word coloured")
        << cat
        << head + QStringLiteral("<font color=\"#FF0000\"></font><span>the </span><font color=\"#FF0000\">ca</font>"
                                 "<font color=\"#FF0000\">t</font><font color=\"#FF0000\"></font><span> sat </span>"
                                 "<font color=\"#FF0000\"></font></html>")
        << head + QStringLiteral("<font color=\"#0000FF\"></font><span>the </span><font color=\"#0000FF\">ca</font>"
                                 "<font color=\"#0000FF\">r</font><font color=\"#0000FF\"></font><span> sat </span>"
                                 "<font color=\"#0000FF\"></font></html>");
    // The first equality after a change keeps its leading letters plain.
    QTest::newRow("first equality after a change")
        << DiffList{del("c"), ins("b"), eq("at ")}
        << head + red + QStringLiteral("c</font>") + red + QStringLiteral("</font><span>at </span>") + red
               + QStringLiteral("</font></html>")
        << head + blue + QStringLiteral("b</font>") + blue + QStringLiteral("</font><span>at </span>") + blue
               + QStringLiteral("</font></html>");
    // A single word between two changes lies wholly in the span.
    QTest::newRow("one word between changes")
        << DiffList{eq("x "), del("a"), eq("word"), del("b"), eq(" y")}
        << head + red + QStringLiteral("</font><span>x </span>") + red + QStringLiteral("</font>") + red
               + QStringLiteral("a</font>") + red + QStringLiteral("</font><span>word</span>") + red
               + QStringLiteral("</font>") + red + QStringLiteral("b</font>") + red
               + QStringLiteral("</font><span> y</span>") + red + QStringLiteral("</font></html>")
        << head + blue + QStringLiteral("</font><span>x </span>") + blue + QStringLiteral("</font>") + blue
               + QStringLiteral("</font><span>word</span>") + blue + QStringLiteral("</font>") + blue
               + QStringLiteral("</font><span> y</span>") + blue + QStringLiteral("</font></html>");
    // <, & and the line break are escaped to &lt;, &amp; and <br>. The Insert side has neither
    // pieces of its own nor an equality here, so it is only the header and closing tag.
    QTest::newRow("mark-up shown literally")
        << DiffList{del("a<b & c\nd")}
        << head + red + QStringLiteral("a&lt;b &amp; c<br>d</font></html>") << head + QStringLiteral("</html>");
    // An empty list gives the bare header and closing tag on both sides.
    QTest::newRow("empty") << DiffList{} << head + QStringLiteral("</html>") << head + QStringLiteral("</html>");
}

void tst_DiffRender::sides()
{
    QFETCH(DiffList, list);
    QFETCH(QString, viewB);
    QFETCH(QString, viewA);
    QCOMPARE(diffrender::renderSide(list, DiffOp::Delete, red), viewB);
    QCOMPARE(diffrender::renderSide(list, DiffOp::Insert, blue), viewA);
}

void tst_DiffRender::suggestions()
{
    const DiffList cat{eq("the ca"), del("t"), ins("r"), eq(" sat ")};
    // Equal pieces become plain spans, Delete pieces bold struck-through red, and Insert pieces
    // bold underlined blue, each in its own span.
    QCOMPARE(diffrender::renderSuggestions(cat),
             QStringLiteral("<span>the ca</span><span><b style=\"text-decoration: line-through;\"><font "
                            "color=\"#FF0000\">t</font></b></span><span><b style=\"text-decoration: underline;\"><font "
                            "color=\"#0000FF\">r</font></b></span><span> sat </span>"));
    // Escaping applies here too, and an empty list gives an empty string with no header.
    QCOMPARE(diffrender::renderSuggestions({eq("<&>\n")}), QStringLiteral("<span>&lt;&amp;&gt;<br></span>"));
    QCOMPARE(diffrender::renderSuggestions({}), QString());
}

LENMOSS_TEST_APPLESS_MAIN(tst_DiffRender)
#include "tst_diffrender.moc"
