/*
 * Data-driven checks of the phonetic helpers: typed pronunciation is validated and turned into a
 * pattern of entity-coded units, each closed by '%'; caption bytes are spread between '%' signs;
 * and stored entities are decoded back into characters. Each slot reads the rows of its _data twin
 * through QFETCH, one row at a time. Every pattern row also pins the unit table at 58 entries, so
 * growing or shrinking that table fails the whole set.
 */
#include "phoneticnotation.h"
#include "testmain.h"

#include <QTest>

class tst_PhoneticNotation : public QObject
{
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
    void captionPattern_data();
    void captionPattern();
    void decodeEntities_data();
    void decodeEntities();
};

void tst_PhoneticNotation::patterns_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("pattern");
    // The keyboard colon becomes the same entity as the IPA length mark but stays a unit of its
    // own, while in the IPA row the vowel and its length mark form one unit and the stress mark is
    // a unit by itself.
    QTest::newRow("example, keyboard colon") << "igzɑ:mpl" << true << QByteArray("%i%&#609;%z%&#593;%&#720;%m%p%l%");
    QTest::newRow("example, IPA") << "igˈzɑːmpl" << true << QByteArray("%i%&#609;%&#712;%z%&#593;&#720;%m%p%l%");
    // After ts the pass goes on below it: t, then ʃ, not tʃ.
    QTest::newRow("tstʃ") << "tstʃ" << true << QByteArray("%ts%t%&#643;%");
    QTest::newRow("ɛə") << "ɛə" << true << QByteArray("%&#603;&#601;%");
    QTest::newRow("thought") << "θˈɔːt" << true << QByteArray("%&#952;%&#712;%&#596;&#720;%t%");
    QTest::newRow("ASCII g and a") << "ga" << true << QByteArray("%&#609;%&#593;%");
    // ɛ is accepted only as the first half of ɛə, so alone or before another letter the whole
    // input is rejected.
    QTest::newRow("lone ɛ") << "ɛ" << false << QByteArray();
    QTest::newRow("ɛ not before ə") << "ɛt" << false << QByteArray();
    QTest::newRow("empty") << "" << false << QByteArray();
    QTest::newRow("x") << "x" << false << QByteArray();
    QTest::newRow("cat") << "cat" << false << QByteArray();
    QTest::newRow("a space") << "ai t" << false << QByteArray();
    QTest::newRow("capital") << "Ai" << false << QByteArray();
    // A null pattern skips the comparison in patterns(), so this row only checks that very long
    // input still validates.
    QTest::newRow("very long") << QString(20000, QLatin1Char('m')) << true << QByteArray();
}

void tst_PhoneticNotation::patterns()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QByteArray, pattern);
    QCOMPARE(phonetic::unitCount(), 58);
    QCOMPARE(phonetic::validatePhonetic(typed), valid);
    if (valid && !pattern.isNull())
        QCOMPARE(phonetic::phoneticPattern(typed), pattern);
}

void tst_PhoneticNotation::captionPattern_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("exm") << QByteArray("exm") << QByteArray("%e%x%m%");
    QTest::newRow("empty") << QByteArray("") << QByteArray("%");
    // Bytes are split, not characters: the two UTF-8 bytes of é each get their own '%'.
    QTest::newRow("UTF-8 bytes") << QByteArray("\xc3\xa9") << QByteArray("%\xc3%\xa9%");
}

void tst_PhoneticNotation::captionPattern()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, pattern);
    QCOMPARE(phonetic::captionPattern(typed), pattern);
}

void tst_PhoneticNotation::decodeEntities_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("əː") << "&#601;&#720;" << "əː";
    QTest::newRow("plain") << "abc" << "abc";
    // An entity the decoder has no character for is left as written.
    QTest::newRow("not in the table") << "&#616;" << "&#616;";
    QTest::newRow("example") << "i&#609;&#712;z&#593;&#720;mp&#601;l" << "iɡˈzɑːmpəl";
}

void tst_PhoneticNotation::decodeEntities()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(phonetic::decodeEntities(stored), shown);
}

LENMOSS_TEST_APPLESS_MAIN(tst_PhoneticNotation)
#include "tst_phoneticnotation.moc"
