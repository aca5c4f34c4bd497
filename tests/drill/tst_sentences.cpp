/*
 * Checks drill::sentencesFromCues and drill::sentenceAt against hand-worked cases. Each fromCues
 * row pairs a list of cues with the sentences expected from a 150 ms margin and a 10 s media
 * length, with times counted in microseconds. The sentenceAt test probes one fixed list of two
 * sentences at chosen times.
 */
#include "sentences.h"
#include "testmain.h"

#include <QTest>

using drill::Cue;
using drill::Sentence;

// Cues become the drill's sentences: empty ones left out, overlapping ones
// joined, each widened by the margin without reaching into a neighbour.
class tst_Sentences : public QObject
{
    Q_OBJECT
private slots:
    void fromCues_data();
    void fromCues();
    void sentenceAt();
};

// QFETCH and addColumn need these vector types registered with the meta-type system.
Q_DECLARE_METATYPE(QVector<Cue>)
Q_DECLARE_METATYPE(QVector<Sentence>)

namespace {
// One millisecond in the microsecond units Cue and Sentence use, so 1000 * ms is one second.
constexpr int64_t ms = 1000;
}

void tst_Sentences::fromCues_data()
{
    QTest::addColumn<QVector<Cue>>("cues");
    QTest::addColumn<QVector<Sentence>>("sentences");
    const int64_t end = 10000 * ms;
    // With a 150 ms margin, 1000–2000 becomes 850–2150. The 1000 ms gap between the cues is wider
    // than two margins, so neither side is cut.
    QTest::newRow("far apart: the whole margin")
        << QVector<Cue>{{1000 * ms, 2000 * ms, QStringLiteral("a")}, {3000 * ms, 4000 * ms, QStringLiteral("b")}}
        << QVector<Sentence>{{850 * ms, 2150 * ms, QStringLiteral("a")}, {2850 * ms, 4150 * ms, QStringLiteral("b")}};
    // The 100 ms gap is narrower than two 150 ms margins, so both sentences stop at its middle,
    // 2050 ms, instead of a ending at 2150 and b starting at 1950.
    QTest::newRow("close: the gap shared")
        << QVector<Cue>{{1000 * ms, 2000 * ms, QStringLiteral("a")}, {2100 * ms, 3000 * ms, QStringLiteral("b")}}
        << QVector<Sentence>{{850 * ms, 2050 * ms, QStringLiteral("a")}, {2050 * ms, 3150 * ms, QStringLiteral("b")}};
    // Cue two starts before cue one ends, so they merge: their texts are joined with a space,
    // running from 1000−150 to 3000+150.
    QTest::newRow("overlapping: one sentence")
        << QVector<Cue>{{1000 * ms, 2500 * ms, QStringLiteral("one")}, {2000 * ms, 3000 * ms, QStringLiteral("two")}}
        << QVector<Sentence>{{850 * ms, 3150 * ms, QStringLiteral("one two")}};
    // Null text and whitespace-only text both count as empty.
    QTest::newRow("empty and blank cues left out")
        << QVector<Cue>{{1000 * ms, 2000 * ms, QString()}, {3000 * ms, 4000 * ms, QStringLiteral("  ")},
                        {5000 * ms, 6000 * ms, QStringLiteral("kept")}}
        << QVector<Sentence>{{4850 * ms, 6150 * ms, QStringLiteral("kept")}};
    // 50−150 would be negative, so it is held at 0. 10000+150 passes the media length given to
    // sentencesFromCues below, so it is held at that length.
    QTest::newRow("at the very start and end")
        << QVector<Cue>{{50 * ms, 1000 * ms, QStringLiteral("a")}, {9900 * ms, end, QStringLiteral("b")}}
        << QVector<Sentence>{{0, 1150 * ms, QStringLiteral("a")}, {9750 * ms, end, QStringLiteral("b")}};
    // The result comes out sorted by start, and a cue whose end is before its start yields
    // nothing.
    QTest::newRow("out of order, and one ending before it starts")
        << QVector<Cue>{{3000 * ms, 4000 * ms, QStringLiteral("b")}, {1000 * ms, 2000 * ms, QStringLiteral("a")},
                        {5000 * ms, 4500 * ms, QStringLiteral("bad")}}
        << QVector<Sentence>{{850 * ms, 2150 * ms, QStringLiteral("a")}, {2850 * ms, 4150 * ms, QStringLiteral("b")}};
    QTest::newRow("none") << QVector<Cue>{} << QVector<Sentence>{};
    // Times no recording has (a damaged file: near 2^31 hours either way)
    // are clamped: no sum overflows, the sentence keeps its place in order.
    const int64_t huge = INT64_MAX - 5;
    // Only the ordinary cue survives, with the same 150 ms margin on either side.
    QTest::newRow("times near the ends of the range")
        << QVector<Cue>{{-huge, -huge + 10, QStringLiteral("before")}, {1000 * ms, 2000 * ms, QStringLiteral("a")},
                        {huge - 10, huge, QStringLiteral("after")}}
        << QVector<Sentence>{{850 * ms, 2150 * ms, QStringLiteral("a")}};
    // Thousands of cues over one another: one sentence, each text once, the
    // answer no longer than a sentence can be.
    QVector<Cue> pile;
    // 5000 cues share one end, their starts one microsecond apart, their texts cycling through w0,
    // w1 and w2.
    for (int i = 0; i < 5000; ++i)
        pile.append({1000 * ms + i, 9000 * ms, QStringLiteral("w%1").arg(i % 3)});
    // The joined text holds none of the three texts twice, however many cues carry it.
    QTest::newRow("a pile of overlapping cues")
        << pile << QVector<Sentence>{{850 * ms, 9150 * ms, QStringLiteral("w0 w1 w2")}};
}

void tst_Sentences::fromCues()
{
    QFETCH(QVector<Cue>, cues);
    QFETCH(QVector<Sentence>, sentences);
    // The margin and media length the rows assume: 150 ms and 10 s, which is also where the "end"
    // row's last sentence is held.
    const QVector<Sentence> made = drill::sentencesFromCues(cues, 150 * ms, 10000 * ms);
    // Sizes are compared first, so the loop can index both vectors with one counter.
    QCOMPARE(made.size(), sentences.size());
    for (int i = 0; i < made.size(); ++i) {
        QCOMPARE(made[i].in, sentences[i].in);
        QCOMPARE(made[i].out, sentences[i].out);
        QCOMPARE(made[i].answer, sentences[i].answer);
    }
}

void tst_Sentences::sentenceAt()
{
    // Times here are bare microsecond counts, and the texts are empty because only the times
    // matter.
    const QVector<Sentence> sentences{{1000, 2000, {}}, {3000, 4000, {}}};
    // A time before the first sentence gives that first sentence.
    QCOMPARE(drill::sentenceAt(sentences, 0), 0);
    QCOMPARE(drill::sentenceAt(sentences, 1500), 0);
    // 2500 falls in the gap between the two and gives the following sentence, index 1.
    QCOMPARE(drill::sentenceAt(sentences, 2500), 1);
    // 4000 is the last sentence's out, which already counts as past it, so there is no index: -1.
    QCOMPARE(drill::sentenceAt(sentences, 4000), -1);
    // An empty list gives -1 for any time.
    QCOMPARE(drill::sentenceAt({}, 0), -1);
}

LENMOSS_TEST_GUILESS_MAIN(tst_Sentences)
#include "tst_sentences.moc"
