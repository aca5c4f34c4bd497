#include "anchors.h"
#include "testmain.h"

#include <QTest>

// Matching the words heard to the transcript's: which saying of words said
// more than once each transcript word is.
class tst_Anchors : public QObject
{
    Q_OBJECT
private slots:
    void sayings_data();
    void sayings();
};

namespace {

// Words as numbers: "a0 a1 …" is sentence a's words; "x" a word the
// transcript lacks.
QVector<int> wordsOf(const QString& text)
{
    QVector<int> words;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << (word == QLatin1String("x") ? 999 : (word[0].unicode() - 'a') * 100 + word.mid(1).toInt());
    return words;
}

QString sentence(char name, int length)
{
    QStringList words;
    for (int i = 0; i < length; ++i)
        words << QStringLiteral("%1%2").arg(QLatin1Char(name)).arg(i);
    return words.join(QLatin1Char(' '));
}

QString untranscribed(int length)
{
    return QStringList(length, QStringLiteral("x")).join(QLatin1Char(' '));
}

QString joined(const QStringList& parts)
{
    return parts.join(QLatin1Char(' '));
}

} // namespace

void tst_Anchors::sayings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<int>("firstHeard"); // where the text's first word is heard
    QTest::addColumn<int>("lastHeard");  // and its last

    const QString a = sentence('a', 10);
    const QString b = sentence('b', 10);
    const QString c = sentence('c', 10);
    // As dictations are read: each sentence twice, the first saying its own.
    QTest::newRow("each read twice") << joined({a, b}) << joined({a, a, b, b}) << 0 << 29;
    // A transcript of the middle: its first sentence said before too, far
    // away, with other speech between.
    QTest::newRow("said before, far off") << joined({a, b, c}) << joined({a, untranscribed(80), a, b, c}) << 90 << 119;
    // And where its last words were misheard beside the rest.
    QStringList misheard = a.split(QLatin1Char(' '));
    for (int i = 7; i < 10; ++i)
        misheard[i] = QStringLiteral("x");
    QTest::newRow("said before, far off; misheard near") << joined({a, b, c})
                                                         << joined({a, untranscribed(80), misheard.join(QLatin1Char(' ')), b, c})
                                                         << 90 << 119;
    // Nothing else of it near: the one saying, however far.
    QTest::newRow("an advertisement between") << joined({a, b}) << joined({a, untranscribed(80), b}) << 0 << 99;
}

void tst_Anchors::sayings()
{
    QFETCH(QString, text);
    QFETCH(QString, heard);
    QFETCH(int, firstHeard);
    QFETCH(int, lastHeard);
    const QVector<int> matched = align::matchWords(wordsOf(text), wordsOf(heard));
    QCOMPARE(matched.first(), firstHeard);
    QCOMPARE(matched.last(), lastHeard);
    // Each sentence's words heard one after another, where they are heard.
    for (qsizetype i = 1, last = 0; i < matched.size(); ++i) {
        if (matched[i] < 0)
            continue;
        QVERIFY2(matched[i] == matched[last] + (i - last) || (matched[i] > matched[last] && i % 10 == 0),
                 qPrintable(QStringLiteral("word %1 heard at %2, after %3").arg(i).arg(matched[i]).arg(matched[last])));
        last = i;
    }
}

LENMOSS_TEST_GUILESS_MAIN(tst_Anchors)
#include "tst_anchors.moc"
