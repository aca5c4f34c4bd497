/*
 * Checks the recogniser's handling of words without any speech to recognise. arpabetFromIpa()
 * turns IPA (phones split by bars, words by spaces) into the model's ARPAbet. dictionaryWord() and
 * arpabetFor() must cope with words the model's dictionary lacks. align() must return nothing,
 * rather than fail, when it has no samples or no words to place.
 */
#include "pronouncer.h"
#include "recogniser.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

// The recogniser's words: the dictionary's, and the ones it lacks said by
// espeak-ng in the model's phones.
class tst_Recogniser : public QObject
{
    Q_OBJECT
private slots:
    void phonesFromIpa_data();
    void phonesFromIpa();
    void wordsTheDictionaryLacks_data();
    void wordsTheDictionaryLacks();
    void nothingToAlign();
};

void tst_Recogniser::phonesFromIpa_data()
{
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<QString>("phones");
    // Stress marks are dropped: ˈoʊ gives OW, and h|ə|l gives HH AH L.
    QTest::newRow("hello") << QStringLiteral("h|ə|l|ˈoʊ") << QStringLiteral("HH AH L OW");
    QTest::newRow("long vowels and stress") << QStringLiteral("θ|ˈɜː|d") << QStringLiteral("TH ER D");
    QTest::newRow("r-coloured vowels") << QStringLiteral("f|ˈɔːɹ|θ") << QStringLiteral("F AO R TH");
    // The flap ɾ is read as T, and ɚ as ER.
    QTest::newRow("affricates and a flap") << QStringLiteral("tʃ|ˈɪ|ɾ|ɚ") << QStringLiteral("CH IH T ER");
    QTest::newRow("a syllabic n, a glottal stop") << QStringLiteral("b|ˈʌ|ʔ|n̩") << QStringLiteral("B AH AH N");
    // The spaces between words are only phone breaks: three words give one list of phones.
    QTest::newRow("words and clauses") << QStringLiteral("θ|ɹ|ˈiː p|ˈɔɪ|n|t f|ˈaɪ|v") << QStringLiteral("TH R IY P OY N T F AY V");
    // A sign with no phone is left out, not guessed: ʘ vanishes between S and IY.
    QTest::newRow("a sign it has no sound for") << QStringLiteral("s|ʘ|iː") << QStringLiteral("S IY");
}

void tst_Recogniser::phonesFromIpa()
{
    QFETCH(QString, ipa);
    QFETCH(QString, phones);
    QCOMPARE(align::arpabetFromIpa(ipa), phones);
}

void tst_Recogniser::wordsTheDictionaryLacks_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("known"); // in the model's dictionary already
    QTest::newRow("a common word") << QStringLiteral("morning") << true;
    QTest::newRow("a contraction") << QStringLiteral("they're") << true;
    QTest::newRow("a made-up place") << QStringLiteral("lenborough") << false;
    QTest::newRow("digits") << QStringLiteral("320") << false;
    QTest::newRow("an ordinal in digits") << QStringLiteral("14th") << false;
    QTest::newRow("a decimal") << QStringLiteral("3.5") << false;
}

void tst_Recogniser::wordsTheDictionaryLacks()
{
    QFETCH(QString, word);
    QFETCH(bool, known);
    align::Recogniser recogniser;
    QVERIFY2(recogniser.isValid(), qPrintable(recogniser.error()));
    // Every word, known or not, is kept as written; known only decides whether its phones are
    // checked below.
    QCOMPARE(recogniser.dictionaryWord(word), word);
    if (!known) {
        // Said in the model's phones only, and enough of them.
        const QString phones = align::arpabetFor(word);
        // One or two capital letters a phone, single spaces between them, nothing else.
        static const QRegularExpression arpabet(QStringLiteral("^([A-Z]{1,2})( [A-Z]{1,2})*$"));
        QVERIFY2(arpabet.match(phones).hasMatch(), qPrintable(phones));
        // Two spaces or more: at least three phones.
        QVERIFY2(phones.count(QLatin1Char(' ')) >= 2, qPrintable(phones));
    }
}

void tst_Recogniser::nothingToAlign()
{
    align::Recogniser recogniser;
    QVERIFY(recogniser.isValid());
    const QVector<int16_t> silence(16000, 0);
    // A count of 0 samples with a word to place still gives an empty result.
    QVERIFY(recogniser.align(silence.constData(), 0, {{QStringLiteral("hello")}}).isEmpty());
    QVERIFY(recogniser.align(silence.constData(), silence.size(), {}).isEmpty());
    // Words no one can say: nothing to place, not a crash.
    QVERIFY(recogniser.align(silence.constData(), silence.size(), {{QString()}}).isEmpty());
}

LENMOSS_TEST_GUILESS_MAIN(tst_Recogniser)
#include "tst_recogniser.moc"
