/*
 * Tests how a plain transcript is cut into sentences, and each sentence into the words a speaker
 * says. Each sentences row gives a text and the sentences expected, and both transcriptSentences()
 * and sentenceTexts() must return them. Each spokenWords row gives a sentence and its words,
 * checked against spokenWords() and against spokenWordCount(), which counts up to a limit.
 */
#include "transcript.h"
#include "testmain.h"

#include <QTest>

// The sentences of a plain transcript as people write them: where they
// end, what stays inside them, and the words a speaker says for them.
class tst_Transcript : public QObject
{
    Q_OBJECT
private slots:
    void sentences_data();
    void sentences();
    void spokenWords_data();
    void spokenWords();
};

namespace {

QStringList list(std::initializer_list<const char*> texts)
{
    QStringList strings;
    for (const char* text : texts)
        strings << QString::fromUtf8(text);
    return strings;
}

} // namespace

void tst_Transcript::sentences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    // Marks end a sentence; the spaces after them, however many, are not kept.
    QTest::newRow("full stops, questions, exclamations")
        << "It rained. Did it stop? No!  It did not." << list({"It rained.", "Did it stop?", "No!", "It did not."});
    // A closing quote or bracket after the mark stays with its sentence, and text with no mark at
    // its end is still a sentence.
    QTest::newRow("closing quotes and brackets")
        << "\u201cCome in.\u201d She did. (He waved.) Then" << list({"\u201cCome in.\u201d", "She did.", "(He waved.)", "Then"});
    QTest::newRow("titles and initials stay") << "Mr. Smith met Dr. Jones and J. K. Rowling. They talked."
                                              << list({"Mr. Smith met Dr. Jones and J. K. Rowling.", "They talked."});
    QTest::newRow("Latin and dotted abbreviations stay")
        << "Bring fruit, e.g. apples. The U.S. Army came at 3 p.m. today."
        << list({"Bring fruit, e.g. apples.", "The U.S. Army came at 3 p.m. today."});
    // A dot inside a number ends nothing, nor does the one in No. before a number.
    QTest::newRow("decimals and numbers stay") << "It costs 3.5 pounds. No. 7 is next."
                                               << list({"It costs 3.5 pounds.", "No. 7 is next."});
    // The stop after etc. ends nothing, since the next word is lower-case.
    QTest::newRow("a full stop before a lower-case word") << "He said etc. and went on. Fine."
                                                          << list({"He said etc. and went on.", "Fine."});
    // A single newline is a space: the wrapped lines join into one sentence with one space
    // between.
    QTest::newRow("lines wrapped to a width run on")
        << "The river was high that spring and the boats\nstayed in the harbour for a week. Nobody\nwent out."
        << list({"The river was high that spring and the boats stayed in the harbour for a week.", "Nobody went out."});
    // A blank line ends a sentence without any mark; two or three blank lines count the same.
    QTest::newRow("paragraphs end sentences") << "A heading\n\nThe text begins here\n\n\nand goes on."
                                              << list({"A heading", "The text begins here", "and goes on."});
    // Here a single newline does end one: the line before is short and the next begins with a
    // capital.
    QTest::newRow("a short line before a capital: a heading")
        << "Chapter One\nThe morning was cold and grey over the whole of the valley."
        << list({"Chapter One", "The morning was cold and grey over the whole of the valley."});
    QTest::newRow("Windows line ends") << "One.\r\nTwo.\r\n\r\nThree." << list({"One.", "Two.", "Three."});
    // Runs of marks with no letter make no sentence, and blank space alone makes none at all.
    QTest::newRow("marks alone are no sentence") << "Yes. \u2014 ... ?\n\nNo." << list({"Yes.", "No."});
    QTest::newRow("nothing") << " \n\n " << QStringList();
}

void tst_Transcript::sentences()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QStringList found;
    for (const align::TranscriptSentence& sentence : align::transcriptSentences(text))
        found << sentence.text;
    QCOMPARE(found, sentences);
    QCOMPARE(align::sentenceTexts(text), sentences);
}

void tst_Transcript::spokenWords_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("marks around words go") << "\u201cWell,\u201d she said \u2014 (quietly)."
                                           << list({"well", "she", "said", "quietly"});
    // Curly apostrophes become straight ones, and every word is lower-case.
    QTest::newRow("apostrophes stay, made straight") << "It\u2019s five o'clock, isn't it?"
                                                     << list({"it's", "five", "o'clock", "isn't", "it"});
    QTest::newRow("hyphens part words") << "A well-known, up-to-date map" << list({"a", "well", "known", "up", "to", "date", "map"});
    // Digits stay as written, with their decimal point, thousands comma or ordinal ending.
    QTest::newRow("numbers as written") << "On the 14th, 3.5 km and 1,200 people."
                                        << list({"on", "the", "14th", "3.5", "km", "and", "1,200", "people"});
    QTest::newRow("marks alone between words") << "Yes / no — - ... maybe" << list({"yes", "no", "maybe"});
}

void tst_Transcript::spokenWords()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, words);
    QCOMPARE(align::spokenWords(sentence), words);
    // Counted without making them, as the aligner bounds its grammar.
    QCOMPARE(align::spokenWordCount(sentence, 100), words.size());
    // A limit of 1 caps the answer at 2 for every row here, whatever the sentence's length:
    // counting may stop once the limit is passed.
    QVERIFY(align::spokenWordCount(sentence, 1) <= 2);
}

LENMOSS_TEST_GUILESS_MAIN(tst_Transcript)
#include "tst_transcript.moc"
