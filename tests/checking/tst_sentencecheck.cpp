/*
 * Tests sentence checking against the shipped word database, Hunspell dictionary and table of
 * writings. The areas covered are normalised token keys, the class of each typed word against the
 * answer, scores, hints, the pronunciation comparison and the bounded edit distance. Each `_data`
 * slot fills a QTest table that the slot of the same name reads row by row, and teacherMarked and
 * writtenAnotherWay reuse classes() on their own tables. initTestCase must succeed first: it moves
 * into the program directory, which the relative `dict/` path needs, and builds `knowledge`, which
 * every check below uses. described() turns a result into one short string, so a whole sentence's
 * classes compare in a single QCOMPARE.
 */
#include "hints.h"
#include "normaliser.h"
#include "sentencecheck.h"
#include "speller.h"
#include "testmain.h"
#include "wordknowledge.h"
#include "writings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using checking::WordClass;

// Checking a typed sentence against its answer: the normalisations a
// teacher would not count, the class of every word (with the shipped word
// database's pronunciations and the shipped Hunspell dictionary's stems),
// the score, and the hints.
class tst_SentenceCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void normalised_data();
    void normalised();
    void classes_data();
    void classes();
    void teacherMarked_data();
    // classes() fetches typed, answer, expected and score, so teacherMarked_data must declare
    // those four columns with the same names and types.
    void teacherMarked() { classes(); }
    void writtenAnotherWay_data();
    // Shares classes() in the same way, so writtenAnotherWay_data needs the same four columns.
    void writtenAnotherWay() { classes(); }
    void writingsOfTheTable_data();
    void writingsOfTheTable();
    void realWords_data();
    void realWords();
    void soundsAlike_data();
    void soundsAlike();
    void confusions_data();
    void confusions();
    void switchedOff_data();
    void switchedOff();
    // No data slot: the sentences are fixed inside the function.
    void hints();
    void editDistanceWithinALimit_data();
    void editDistanceWithinALimit();
    // No data slot either: the cases come from a seeded generator inside the function.
    void editDistanceAgreesWithTheWholeTable();

private:
    // Created in initTestCase; englishKnowledge gets only its raw pointer, while ownership stays
    // here for the life of the test object.
    std::unique_ptr<Speller> speller;
    // Default-constructed, then filled in initTestCase before any test function runs.
    checking::WordKnowledge knowledge;
};

namespace {

// "=word" correct, "-word" missing, "+word" extra, "~typed/answer"
// misspelt, "%typed/answer" sounds alike, ">typed/answer" wrong form,
// "!typed/answer" another word in its place, "^typed/answer" one of two
// neighbours the other way round.
QString described(const checking::CheckResult& result)
{
    // One entry per checked word, in the result's order.
    QStringList words;
    for (const checking::CheckedWord& word : result.words) {
        // There is no default branch, so a kind not listed here adds nothing to the string.
        switch (word.kind) {
        case WordClass::Correct:
            // Correct and Extra entries show the typed text as typed, with its case and
            // punctuation, as in "=the =cat, =sat"; Missing has nothing typed, so it shows the
            // answer's word.
            words << QLatin1Char('=') + word.typed;
            break;
        case WordClass::Missing:
            words << QLatin1Char('-') + word.answer;
            break;
        case WordClass::Extra:
            words << QLatin1Char('+') + word.typed;
            break;
        case WordClass::Misspelt:
            words << QStringLiteral("~%1/%2").arg(word.typed, word.answer);
            break;
        case WordClass::SoundsAlike:
            // QString::arg fills only %1 and %2, so the leading '%' stays literal and gives e.g.
            // "%their/there".
            words << QStringLiteral("%%1/%2").arg(word.typed, word.answer);
            break;
        case WordClass::WrongForm:
            words << QStringLiteral(">%1/%2").arg(word.typed, word.answer);
            break;
        case WordClass::WrongWord:
            words << QStringLiteral("!%1/%2").arg(word.typed, word.answer);
            break;
        case WordClass::Order:
            words << QStringLiteral("^%1/%2").arg(word.typed, word.answer);
            break;
        }
    }
    // No words give the empty string, which is what the "nothing against nothing" row expects.
    return words.join(QLatin1Char(' '));
}

// The whole table, every cell: the distance the limited one must agree with.
int wholeTableDistance(const QString& a, const QString& b)
{
    // Counts edits as insertion, deletion, substitution and the swap of two neighbouring letters,
    // at a cost of one each; it builds all (n+1)×(m+1) cells, so it is only used on short words.
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    // Cell [i][j] holds the distance between the first i letters of a and the first j letters of
    // b.
    std::vector<std::vector<int>> d(static_cast<size_t>(n) + 1, std::vector<int>(static_cast<size_t>(m) + 1));
    // Turning a prefix into the empty string costs one deletion per letter.
    for (int i = 0; i <= n; ++i)
        d[i][0] = i;
    // Building a prefix from the empty string costs one insertion per letter.
    for (int j = 0; j <= m; ++j)
        d[0][j] = j;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            // The three moves are deleting from a, inserting into it, or replacing a letter, and a
            // replacement is free when the letters already match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours costs one edit. For "ab" against "ba", the cell [2][2] drops
            // from 2 (two replacements) to d[0][0] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    // The bottom-right cell covers both whole strings; "kitten" against "sitting" gives 3.
    return d[n][m];
}

// The default normalisation is the same `{}` that classes() passes to checkSentence, so
// normalised() shows the keys that the checking compares.
QString keys(const QString& text, const checking::Normalisation& normalisation = {})
{
    QStringList words;
    // A token may span several typed words, e.g. "one hundred and five" is a single token whose
    // key is "105".
    for (const checking::Token& token : checking::tokens(text, normalisation))
        words << token.key;
    // The '|' separator keeps a merged token visible as one field, and no tokens give "".
    return words.join(QLatin1Char('|'));
}

} // namespace

// A failed check here stops the whole run, since QtTest runs no test function after initTestCase
// fails.
void tst_SentenceCheck::initTestCase()
{
    // The word database and the dictionary as the program ships them.
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    // The size floor separates a database that has not been built from one that has loaded.
    QVERIFY2(checking::Pronunciations::shared().size() > 50000, "the word database is not built");
    speller = std::make_unique<Speller>(QStringLiteral(LENMOSS_PROGRAM_DIR "/spell/dict/en_US"), QString());
    QVERIFY(speller->hasDictionary());
    // Every relation and checkSentence call below uses this knowledge, which is built from the
    // speller.
    knowledge = checking::englishKnowledge(speller.get());
}

// Each row gives raw text and the keys it should yield, joined by '|'.
void tst_SentenceCheck::normalised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case and punctuation around words") << "The cat, (sat) \"here\"!" << "the|cat|sat|here";
    QTest::newRow("apostrophes inside words kept, curly or straight") << "It’s Tom's ʼcause" << "it's|tom's|cause";
    QTest::newRow("dash variants") << "well‐known well–known well—known" << "well-known|well-known|well-known";
    QTest::newRow("a dash alone is no word") << "yes — no" << "yes|no";
    // Tabs, line breaks and runs of spaces only separate words, and number words become digits, so
    // "one" is keyed "1".
    QTest::newRow("repeated spaces and line breaks") << "  one\t\n two   " << "1|2";
    // "twenty-one" and "Twenty One" both fold to 21: the hyphen and the space join the same way.
    QTest::newRow("number words") << "seven twenty-one Twenty One" << "7|21|21";
    QTest::newRow("numbers of several words") << "one hundred and five, two thousand and twenty"
                                              << "105|2020";
    // Two units in a row do not add up: "five six" stays 5 and 6, not 11.
    QTest::newRow("two numbers in a row stay two") << "five six" << "5|6";
    // "a" is not read as one, so it stays a word; thousand times million gives 1000 × 1000000 =
    // 1000000000.
    QTest::newRow("a larger scale after a smaller") << "a thousand million" << "a|1000000000";
    // The group 100 is multiplied through both scales: 100 × 1000 × 1000000 = 100000000000.
    QTest::newRow("a larger scale after a group") << "one hundred thousand million" << "100000000000";
    // A smaller scale after a larger one adds: 2 × 1000000 + 3 × 1000 = 2003000.
    QTest::newRow("a smaller scale after a larger") << "two million three thousand" << "2003000";
    QTest::newRow("digits") << "7 1,000 2024" << "7|1000|2024";
    // Decimals, leading zeros and a wrong ordinal suffix are kept as typed, not read as plain
    // numbers.
    QTest::newRow("not plain numbers") << "3.5 007 1th" << "3.5|007|1th";
    QTest::newRow("ordinals") << "first 1st twenty-first 21st Twenty First third 3rd twelfth eleventh 11th"
                              << "1st|1st|21st|21st|21st|3rd|3rd|12th|11th|11th";
    QTest::newRow("ordinals of several words") << "one hundred and first, the hundredth, ninetieth 90th 103rd"
                                               << "101st|the|100th|90th|90th|103rd";
    // A unit followed by an ordinal stays two tokens, as plain numbers in a row do.
    QTest::newRow("a number then an ordinal") << "five sixth" << "5|6th";
    QTest::newRow("and outside a number") << "bread and butter and one" << "bread|and|butter|and|1";
    // A script without spaces or case stays a single token, its full-width comma included.
    QTest::newRow("another script") << "你好，世界" << "你好，世界";
    QTest::newRow("nothing") << " \n " << "";
    // Written another way: each side's own writing, compared as one.
    QTest::newRow("amounts of money") << "($5.50) $5.00 \u00A33 \u20AC0.50 20p 50c $1,200"
                                      << "$5.50|$5|\u00A33|50\u00A2|20p|50\u00A2|$1200";
    QTest::newRow("money said") << "five dollars fifty, a pound, three euros and twenty cents, ninety pence"
                                << "$5.50|\u00A31|\u20AC3.20|90p";
    QTest::newRow("and without a small unit is no amount") << "five dollars and two books"
                                                          << "$5|and|2|books";
    QTest::newRow("shares") << "12% 12.50% twelve per cent 3 percent three point five percent %"
                            << "12%|12.5%|12%|3%|3.5%|percent";
    QTest::newRow("times") << "7:45 07:05pm 7pm 7 p.m. seven o'clock 7.45" << "7:45|7:05pm|7:00pm|7:00pm|7:00|7.45";
    QTest::newRow("abbreviations, titles, spellings") << "U.K. e.g. Mister Mrs. colour grey St."
                                                      << "uk|eg|mr|mrs|color|gray|st";
    // Each of these breaks an amount or time pattern, so only the ordinary rules apply: "$$5"
    // loses its symbols and "25:99" stays as typed.
    QTest::newRow("not amounts or times") << "$$5 $1,00 25:99 7:5 1.2.3 13pm" << "5|1,00|25:99|7:5|1.2.3|13pm";
    // A comma ends a spoken reading, so "seven, forty" stays two numbers rather than becoming an
    // amount or a time.
    QTest::newRow("readings stop at a comma") << "a pound, three euros; seven, forty" << "\u00A31|\u20AC3|7|40";
}

// Compares only the keys; the typed text of each token is not part of the string.
void tst_SentenceCheck::normalised()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(keys(text), expected);
}

// The expected string uses described()'s notation. The score is the share of entries that are not
// mistakes, rounded: "their / there" has one mistake in three entries, so 2 of 3 gives 67.
void tst_SentenceCheck::classes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("score");
    QTest::newRow("all right") << "The cat sat." << "The cat sat." << "=The =cat =sat." << 100;
    QTest::newRow("case and punctuation") << "the cat, sat" << "The cat sat." << "=the =cat, =sat" << 100;
    QTest::newRow("quotes and apostrophes") << "It’s “fine”" << "It's \"fine\"" << "=It’s =“fine”" << 100;
    QTest::newRow("digits for words") << "I have 7 cats" << "I have seven cats" << "=I =have =7 =cats" << 100;
    // The four typed words form one token, which is one correct entry, so the score stays 100.
    QTest::newRow("words for digits") << "one hundred and five days" << "105 days"
                                      << "=one hundred and five =days" << 100;
    QTest::newRow("their / there") << "put it their" << "put it there" << "=put =it %their/there" << 67;
    QTest::newRow("write / right") << "write now" << "right now" << "%write/right =now" << 50;
    QTest::newRow("walk / walked") << "we walk home" << "we walked home" << "=we >walk/walked =home" << 67;
    QTest::newRow("cities / city") << "two city" << "two cities" << "=two >city/cities" << 50;
    QTest::newRow("misspelt") << "I recieve it" << "I receive it" << "=I ~recieve/receive =it" << 67;
    QTest::newRow("a letter dropped") << "the wether was fine" << "the weather was fine"
                                      << "=the ~wether/weather =was =fine" << 75;
    QTest::newRow("letters swapped") << "teh cat" << "the cat" << "~teh/the =cat" << 50;
    QTest::newRow("missing at both ends") << "cat sat" << "the cat sat down" << "-the =cat =sat -down" << 50;
    QTest::newRow("extra at both ends") << "oh the cat sat well" << "the cat sat" << "+oh =the =cat =sat +well"
                                        << 60;
    QTest::newRow("another word in its place") << "the dog sat" << "the cat sat" << "=the !dog/cat =sat" << 67;
    // Five entries with three mistakes (two extra words and one wrong word) give 2 of 5 = 40.
    QTest::newRow("more words than the place holds") << "the big black dog sat" << "the cat sat"
                                                     << "=the +big +black !dog/cat =sat" << 40;
    // "sat" moved across two words is not a swap of neighbours, so it shows as one extra and one
    // missing: 2 of 4 = 50.
    QTest::newRow("words swapped") << "sat the cat" << "the cat sat" << "+sat =the =cat -sat" << 50;
    QTest::newRow("a word repeated") << "the the cat" << "the cat" << "+the =the =cat" << 67;
    QTest::newRow("empty attempt") << "" << "the cat" << "-the -cat" << 0;
    // The unspaced text is a single token, so one answer word is missing and the other is matched
    // to it as a wrong word, scoring 0 of 2.
    QTest::newRow("another script") << "你好世界" << "hello world" << "-hello !你好世界/world" << 0;
    QTest::newRow("empty answer") << "hello" << "" << "+hello" << 0;
    // With nothing to check, the score is 100 rather than a division by zero.
    QTest::newRow("nothing against nothing") << "" << "" << "" << 100;
}

// Used for three data tables; each row is checked with the default normalisation.
void tst_SentenceCheck::classes()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(int, score);
    const checking::CheckResult result = checking::checkSentence(typed, answer, {}, knowledge);
    QCOMPARE(described(result), expected);
    QCOMPARE(result.score(), score);
}

void tst_SentenceCheck::teacherMarked_data()
{
    // Sentences as learners type them, marked as a teacher marks them: a
    // word written for the word said like it, a misspelling that is no
    // word at all, a word typed twice, a number heard wrong. The score
    // counts each extra word as a mistake.
    QTest::addColumn<QString>("typed");
    // Same columns as classes_data, since teacherMarked() runs classes().
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("score");
    QTest::newRow("their for they're") << "Their going home." << "They're going home."
                                       << "%Their/They're =going =home." << 67;
    QTest::newRow("they're and their for their and there")
        << "They're car is over their." << "Their car is over there." << "%They're/Their =car =is =over %their./there."
        << 60;
    QTest::newRow("your for you're, a curly apostrophe") << "Your right." << "You\u2019re right."
                                                         << "%Your/You\u2019re =right." << 50;
    QTest::newRow("it's for its") << "The dog wagged it's tail." << "The dog wagged its tail."
                                  << "=The =dog =wagged %it's/its =tail." << 80;
    QTest::newRow("its for it's") << "Its raining." << "It's raining." << "%Its/It's =raining." << 50;
    QTest::newRow("who's for whose") << "Who's coat is this?" << "Whose coat is this?"
                                     << "%Who's/Whose =coat =is =this?" << 75;
    QTest::newRow("we'll for wheel") << "The we'll came off." << "The wheel came off."
                                     << "=The %we'll/wheel =came =off." << 75;
    QTest::newRow("a misspelling near another form") << "It was absolutly fine." << "It was absolutely fine."
                                                     << "=It =was ~absolutly/absolutely =fine." << 75;
    QTest::newRow("an ending no word has") << "She walkd home." << "She walked home."
                                           << "=She ~walkd/walked =home." << 67;
    QTest::newRow("a plural misspelt") << "The citys are big." << "The cities are big."
                                       << "=The ~citys/cities =are =big." << 75;
    QTest::newRow("another form, both words") << "We walk home." << "We walked home." << "=We >walk/walked =home."
                                              << 67;
    QTest::newRow("except for accept") << "Please except my apology." << "Please accept my apology."
                                       << "=Please %except/accept =my =apology." << 75;
    QTest::newRow("quite for quiet") << "It is quite here." << "It is quiet here." << "=It =is %quite/quiet =here."
                                     << 75;
    QTest::newRow("whether for weather") << "The whether is fine." << "The weather is fine."
                                         << "=The %whether/weather =is =fine." << 75;
    // The row name's reason: the pronunciations do not count as alike, so the class is WrongWord,
    // not SoundsAlike.
    QTest::newRow("brought for bought: not said alike, a word of its own") << "I brought bread." << "I bought bread."
                                                                        << "=I !brought/bought =bread." << 67;
    QTest::newRow("a word typed twice") << "Please close the the door." << "Please close the door."
                                        << "=Please =close =the +the =door." << 80;
    // Seven entries, two of them extra, give 5 of 7 = 71.4, rounded to 71.
    QTest::newRow("words typed twice, twice") << "I went to to the the shop." << "I went to the shop."
                                              << "=I =went =to +to +the =the =shop." << 71;
    QTest::newRow("a word put in") << "Please do close the door." << "Please close the door."
                                   << "=Please +do =close =the =door." << 80;
    QTest::newRow("a word left out") << "Please close door." << "Please close the door."
                                     << "=Please =close -the =door." << 75;
    // A number heard wrong is another word, not a misspelling, even though both are digits or
    // number words.
    QTest::newRow("fifteen heard for fifty") << "I have 15 books." << "I have fifty books."
                                             << "=I =have !15/fifty =books." << 75;
    // The typed number words and the following word show as one entry ("twenty-five pounds"),
    // matched to the answer's "25 pounds" as a whole.
    QTest::newRow("a number in words or digits") << "It costs twenty-five pounds." << "It costs 25 pounds."
                                                 << "=It =costs =twenty-five pounds." << 100;
    QTest::newRow("an ordinal in digits") << "She came 3rd on the 21st." << "She came third on the twenty-first."
                                          << "=She =came =3rd =on =the =21st." << 100;
    QTest::newRow("an ordinal heard wrong") << "the thirteenth floor" << "the thirtieth floor"
                                            << "=the !thirteenth/thirtieth =floor" << 67;
}

void tst_SentenceCheck::writtenAnotherWay_data()
{
    // A teacher's marks on the same thing written another way, on learners'
    // slips with their true names, and on words typed the other way round.
    // Each sentence as a learner typed it against the answer; the score a
    // teacher gives (each mistake a mark, a swap one).
    QTest::addColumn<QString>("typed");
    // Same columns as classes_data, since writtenAnotherWay() runs classes().
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("score");
    // Money
    QTest::newRow("dollars in words") << "The ticket costs ten dollars." << "The ticket costs $10."
                                      << "=The =ticket =costs =ten dollars." << 100;
    QTest::newRow("pounds and pence, the pence unnamed") << "It was 3 pounds 50." << "It was \u00A33.50."
                                                         << "=It =was =3 pounds 50." << 100;
    QTest::newRow("euros and cents in words") << "She paid eight euros and twenty cents." << "She paid \u20AC8.20."
                                              << "=She =paid =eight euros and twenty cents." << 100;
    QTest::newRow("pence in figures") << "A coffee is 90p here." << "A coffee is ninety pence here."
                                      << "=A =coffee =is =90p =here." << 100;
    QTest::newRow("cents with their sign") << "He found fifty cents." << "He found 50\u00A2."
                                           << "=He =found =fifty cents." << 100;
    QTest::newRow("a dollar fifty") << "It costs a dollar fifty." << "It costs $1.50."
                                    << "=It =costs =a dollar fifty." << 100;
    QTest::newRow("said as a price") << "Lunch was eight forty." << "Lunch was $8.40."
                                     << "=Lunch =was =eight forty." << 100;
    // A different currency is a wrong word: the typed "$12." stands against "twelve pounds" as one
    // entry, leaving 3 of 4 = 75.
    QTest::newRow("another currency") << "The book costs $12." << "The book costs twelve pounds."
                                      << "=The =book =costs !$12./twelve pounds." << 75;
    // Clock times
    QTest::newRow("a time in words") << "The film starts at seven forty-five." << "The film starts at 7:45."
                                     << "=The =film =starts =at =seven forty-five." << 100;
    QTest::newRow("a time with a point") << "We meet at 9:30." << "We meet at 9.30." << "=We =meet =at =9:30." << 100;
    QTest::newRow("o'clock spaced in a time") << "The shop opens at eight o clock." << "The shop opens at 8 o'clock."
                                              << "=The =shop =opens =at =eight o clock." << 100;
    QTest::newRow("pm with dots or without") << "The train leaves at 6pm." << "The train leaves at six p.m."
                                             << "=The =train =leaves =at =6pm." << 100;
    QTest::newRow("a time in words with a.m.") << "Call me at ten fifteen a.m." << "Call me at 10:15 am."
                                               << "=Call =me =at =ten fifteen a.m." << 100;
    // A time heard wrong is one wrong entry spanning the typed words: 2 of 3 = 67.
    QTest::newRow("a time heard wrong") << "Come at seven fifteen." << "Come at 7:45."
                                        << "=Come =at !seven fifteen./7:45." << 67;
    // Percentages
    QTest::newRow("per cent in two words") << "Prices rose by 4 per cent." << "Prices rose by four percent."
                                           << "=Prices =rose =by =4 per cent." << 100;
    QTest::newRow("a decimal share") << "Only 7.5% voted." << "Only seven point five percent voted."
                                     << "=Only =7.5% =voted." << 100;
    // Years
    QTest::newRow("a year said as pairs") << "He was born in nineteen eighty-four." << "He was born in 1984."
                                          << "=He =was =born =in =nineteen eighty-four." << 100;
    QTest::newRow("a year with oh") << "The bridge opened in nineteen oh nine." << "The bridge opened in 1909."
                                    << "=The =bridge =opened =in =nineteen oh nine." << 100;
    QTest::newRow("a year of this century") << "By twenty thirty we will know." << "By 2030 we will know."
                                            << "=By =twenty thirty =we =will =know." << 100;
    QTest::newRow("a year as one number") << "It closed in two thousand and eight." << "It closed in 2008."
                                          << "=It =closed =in =two thousand and eight." << 100;
    QTest::newRow("a year heard wrong") << "She left in nineteen eighty-five." << "She left in 1984."
                                        << "=She =left =in !nineteen eighty-five./1984." << 75;
    // Titles and abbreviations
    QTest::newRow("Dr. for Doctor") << "Doctor Patel will see you now." << "Dr. Patel will see you now."
                                    << "=Doctor =Patel =will =see =you =now." << 100;
    QTest::newRow("St. for Street") << "They live on Church Street." << "They live on Church St."
                                    << "=They =live =on =Church =Street." << 100;
    QTest::newRow("St. for Saint") << "We visited Saint Paul's." << "We visited St. Paul's."
                                   << "=We =visited =Saint =Paul's." << 100;
    QTest::newRow("Mister") << "Mister Jones is late." << "Mr Jones is late." << "=Mister =Jones =is =late." << 100;
    QTest::newRow("et cetera") << "Bring pens, paper, etc." << "Bring pens, paper, et cetera."
                               << "=Bring =pens, =paper, =etc." << 100;
    QTest::newRow("for example") << "Fruit, for example apples, is good." << "Fruit, e.g. apples, is good."
                                 << "=Fruit, =for example =apples, =is =good." << 100;
    // Acronyms
    QTest::newRow("an acronym without dots") << "She works for the BBC." << "She works for the B.B.C."
                                             << "=She =works =for =the =BBC." << 100;
    QTest::newRow("an acronym with dots") << "He moved to the U.S.A. in May." << "He moved to the USA in May."
                                          << "=He =moved =to =the =U.S.A. =in =May." << 100;
    // Interjections
    QTest::newRow("okay") << "Okay, let's go." << "OK, let's go." << "=Okay, =let's =go." << 100;
    QTest::newRow("hmm") << "Hmm, I'm not sure." << "Hm, I'm not sure." << "=Hmm, =I'm =not =sure." << 100;
    QTest::newRow("hooray") << "Hooray, we won!" << "Hurrah, we won!" << "=Hooray, =we =won!" << 100;
    // Hyphen, space or joined
    QTest::newRow("spaced for a hyphen") << "It is a well known fact." << "It is a well-known fact."
                                         << "=It =is =a =well known =fact." << 100;
    QTest::newRow("a hyphen for a space") << "She has a part-time job." << "She has a part time job."
                                          << "=She =has =a =part-time =job." << 100;
    QTest::newRow("hyphenated for joined, a word both ways") << "Send me an e-mail." << "Send me an email."
                                                             << "=Send =me =an =e-mail." << 100;
    // Splitting a joined word is one misspelt entry covering both typed words, so the score is 3
    // of 4 = 75.
    QTest::newRow("spaced for joined: a slip") << "Wear your every day clothes." << "Wear your everyday clothes."
                                               << "=Wear =your ~every day/everyday =clothes." << 75;
    // British and American spellings
    QTest::newRow("colour and favourite") << "My favourite colour is blue." << "My favorite color is blue."
                                          << "=My =favourite =colour =is =blue." << 100;
    QTest::newRow("travelled to the centre") << "We travelled to the centre." << "We traveled to the center."
                                             << "=We =travelled =to =the =centre." << 100;
    QTest::newRow("organised") << "They organised a meeting." << "They organized a meeting."
                               << "=They =organised =a =meeting." << 100;
    QTest::newRow("tyres, from the table") << "Check the tyres." << "Check the tires." << "=Check =the =tyres." << 100;
    QTest::newRow("grey") << "It is grey outside." << "It is gray outside." << "=It =is =grey =outside." << 100;
    // Contractions
    QTest::newRow("an apostrophe dropped: one slip") << "Dont do that." << "Don't do that."
                                                     << "~Dont/Don't =do =that." << 67;
    // The spaced apostrophe likewise gives one misspelt entry for "don t", 2 of 3 = 67.
    QTest::newRow("an apostrophe spaced: one slip") << "I don t know." << "I don't know."
                                                    << "=I ~don t/don't =know." << 67;
    QTest::newRow("o clock: no more than a slip") << "It is five o clock." << "It is five o'clock."
                                                  << "=It =is =five o clock." << 100;
    // Order
    QTest::newRow("two words swapped") << "He always is late." << "He is always late."
                                       << "=He ^always/is ^is/always =late." << 75;
    QTest::newRow("a question's words swapped") << "Where you are going?" << "Where are you going?"
                                                << "=Where ^you/are ^are/you =going?" << 75;
    // Real words and slips
    QTest::newRow("a real word near another: wrong word") << "She lives on a form." << "She lives on a farm."
                                                          << "=She =lives =on =a !form./farm." << 80;
    QTest::newRow("a word said alike") << "The knight was dark." << "The night was dark."
                                       << "=The %knight/night =was =dark." << 75;
    QTest::newRow("no word at all: misspelt") << "The resturant is closed." << "The restaurant is closed."
                                              << "=The ~resturant/restaurant =is =closed." << 75;
    // The typed "recept." keeps its full stop because the answer's final word is matched whole: 2
    // of 3 = 67.
    QTest::newRow("a word far rarer: misspelt") << "Keep the recept." << "Keep the receipt."
                                                << "=Keep =the ~recept./receipt." << 67;
}

void tst_SentenceCheck::realWords_data()
{
    // Real words typed for another, one letter or so apart: another word,
    // unless far rarer than the answer's by the word lists' classes.
    QTest::addColumn<QString>("typed");
    // The expected class is stored as an int, a type a QTest column takes without registering
    // WordClass.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    // The row name is built from both words, e.g. "form for farm".
    const auto row = [](const char* typed, const char* answer, WordClass kind) {
        QTest::addRow("%s for %s", typed, answer) << QString::fromUtf8(typed) << QString::fromUtf8(answer) << int(kind);
    };
    row("contact", "contract", WordClass::WrongWord);
    row("brought", "bought", WordClass::WrongWord);
    row("form", "farm", WordClass::WrongWord);
    row("sheep", "ship", WordClass::WrongWord);
    row("wether", "weather", WordClass::Misspelt);
    row("recept", "receipt", WordClass::Misspelt);
    row("strick", "struck", WordClass::Misspelt);
}

void tst_SentenceCheck::realWords()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(int, kind);
    // The premise of every row is that the typed word is in the dictionary, so this is checked
    // first. Otherwise a row would only exercise the handling of non-words.
    QVERIFY2(knowledge.isWord(typed), "the dictionary does not know the typed word");
    // Each token is brace-initialised with the word in both of its first two members, as in
    // confusions(), and relation's class is compared as an int.
    QCOMPARE(int(checking::relation({typed, typed}, {answer, answer}, knowledge)), kind);
}

void tst_SentenceCheck::writingsOfTheTable_data()
{
    // Every writing of each thing in the shipped table, in a sentence,
    // against every other: the same thing.
    QTest::addColumn<QString>("typed");
    // The table gives each thing as a list of its writings.
    QTest::addColumn<QString>("answer");
    const checking::Writings& writings = checking::Writings::shared();
    // The size floor fails the run when the table has not loaded from beside the program.
    QVERIFY2(writings.things().size() > 50, "the table of writings is not beside the program");
    for (const QStringList& thing : writings.things()) {
        for (const QString& one : thing) {
            for (const QString& other : thing) {
                // Every ordered pair of different writings becomes a row, so both directions are
                // tested; a thing with 3 writings gives 3 × 2 = 6 rows.
                if (one != other)
                    QTest::addRow("%s for %s", qPrintable(one), qPrintable(other))
                        << QStringLiteral("we said %1 then").arg(one) << QStringLiteral("we said %1 then").arg(other);
            }
        }
    }
    // The spellings made from the word lists: every hundredth pair.
    QFile spellings(QStringLiteral("dict/spellings.txt"));
    QVERIFY2(spellings.open(QIODevice::ReadOnly), "dict/spellings.txt is not built");
    // SkipEmptyParts drops the empty piece after a final newline.
    const QStringList pairs = QString::fromUtf8(spellings.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(pairs.size() > 1000, "too few British and American spellings");
    for (qsizetype i = 1; i < pairs.size(); i += 100) {
        // Each line holds the two spellings separated by one space.
        const QStringList pair = pairs[i].split(QLatin1Char(' '));
        QTest::addRow("%s for %s", qPrintable(pair[0]), qPrintable(pair[1]))
            << QStringLiteral("we said %1 then").arg(pair[0]) << QStringLiteral("we said %1 then").arg(pair[1]);
    }
}

void tst_SentenceCheck::writingsOfTheTable()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    const checking::CheckResult result = checking::checkSentence(typed, answer, {}, knowledge);
    // Every writing must score 100, and on failure the message shows the described entries, so the
    // word that fell apart can be seen.
    QVERIFY2(result.score() == 100, qPrintable(described(result)));
}

void tst_SentenceCheck::soundsAlike_data()
{
    // Pairs of pronunciations in the word database's notation: the same,
    // one sound apart in long words, not a consonant added to a cluster.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // True when the two pronunciations should count as alike.
    QTest::addColumn<bool>("alike");
    QTest::newRow("the same") << QStringLiteral("ðɛə") << QStringLiteral("ðɛə") << true;
    QTest::newRow("a vowel for another, long words") << QStringLiteral("əksept") << QStringLiteral("iksept") << true;
    QTest::newRow("a vowel more") << QStringLiteral("kwait") << QStringLiteral("kwaiət") << true;
    QTest::newRow("a length mark is part of its sound") << QStringLiteral("spɔːt") << QStringLiteral("spɔt") << false;
    QTest::newRow("a consonant added to a cluster") << QStringLiteral("bɔːt") << QStringLiteral("brɔːt") << false;
    QTest::newRow("a cluster grown in a long word") << QStringLiteral("kɔntækt") << QStringLiteral("kɔntrækt")
                                                    << false;
    QTest::newRow("a consonant between vowels") << QStringLiteral("ədæpt") << QStringLiteral("ədæpət") << true;
    QTest::newRow("short words one sound apart") << QStringLiteral("ʃip") << QStringLiteral("ʃiːp") << false;
    QTest::newRow("a consonant added at the end") << QStringLiteral("prinsəpəl") << QStringLiteral("prinsəpəlz")
                                                  << false;
    QTest::newRow("two sounds apart") << QStringLiteral("kəlekt") << QStringLiteral("kərekts") << false;
}

void tst_SentenceCheck::soundsAlike()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, alike);
    // Both orders are checked, so pronouncedAlike must give the same answer whichever word comes
    // first.
    QCOMPARE(checking::pronouncedAlike(first, second), alike);
    QCOMPARE(checking::pronouncedAlike(second, first), alike);
}

void tst_SentenceCheck::confusions_data()
{
    // Words learners write for each other, through the shipped word
    // database and dictionary: the ones said alike, and the ones a teacher
    // would not call so however close their letters or sounds.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("alike");
    // Pairs expected to be classed SoundsAlike through the shipped database and dictionary.
    const char* const alike[][2] = {
        {"their", "there"},   {"they're", "their"}, {"there", "they're"},  {"your", "you're"},  {"its", "it's"},
        {"whose", "who's"},   {"accept", "except"}, {"quite", "quiet"},    {"weather", "whether"},
        {"hear", "here"},     {"write", "right"},   {"principal", "principle"}, {"break", "brake"},
        {"peace", "piece"},   {"we'll", "wheel"},   {"he'll", "heal"},     {"there's", "theirs"}};
    for (const auto& pair : alike)
        QTest::addRow("%s / %s", pair[0], pair[1]) << QString::fromUtf8(pair[0]) << QString::fromUtf8(pair[1]) << true;
    // Pairs that must get any class other than SoundsAlike.
    const char* const notAlike[][2] = {
        {"brought", "bought"}, {"contract", "contact"}, {"ship", "sheep"}, {"live", "leave"},
        {"sport", "spot"},     {"bed", "bad"},          {"full", "fool"},  {"string", "sting"},
        {"were", "we're"},     {"cloths", "clothes"}};
    for (const auto& pair : notAlike)
        QTest::addRow("not %s / %s", pair[0], pair[1]) << QString::fromUtf8(pair[0]) << QString::fromUtf8(pair[1]) << false;
}

void tst_SentenceCheck::confusions()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, alike);
    // The third member is left value-initialised.
    const checking::Token t{typed, typed, {}};
    const checking::Token a{answer, answer, {}};
    // Only SoundsAlike counts as alike; WrongWord, Misspelt or any other class counts as not
    // alike.
    QCOMPARE(checking::relation(t, a, knowledge) == WordClass::SoundsAlike, alike);
}

void tst_SentenceCheck::switchedOff_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    // The off column names the one normalisation to switch off for the row.
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case counts") << "the Cat" << "The cat" << "case" << "~the/The ~Cat/cat";
    QTest::newRow("punctuation counts") << "the cat sat" << "the cat sat." << "punctuation" << "=the =cat ~sat/sat.";
    QTest::newRow("quotes count") << "it’s" << "it's" << "quotes" << "~it’s/it's";
    QTest::newRow("dashes count") << "well–known" << "well-known" << "dashes" << "~well–known/well-known";
    // With number reading off, "7" and "seven" are unrelated words, so the class is WrongWord
    // rather than Misspelt.
    QTest::newRow("digits are not words") << "7 cats" << "seven cats" << "numbers" << "!7/seven =cats";
}

void tst_SentenceCheck::switchedOff()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, off);
    QFETCH(QString, expected);
    // Each flag stays on unless the row names it, so every row switches off exactly one
    // normalisation; an off value that names none leaves all five on.
    checking::Normalisation normalisation;
    normalisation.caseFolded = off != QLatin1String("case");
    normalisation.punctuation = off != QLatin1String("punctuation");
    normalisation.quotes = off != QLatin1String("quotes");
    normalisation.dashes = off != QLatin1String("dashes");
    normalisation.numbers = off != QLatin1String("numbers");
    // Under the reduced normalisation the pair must differ as described.
    QCOMPARE(described(checking::checkSentence(typed, answer, normalisation, knowledge)), expected);
    // Switched on, each is the same word.
    QCOMPARE(checking::checkSentence(typed, answer, {}, knowledge).score(), 100);
}

void tst_SentenceCheck::hints()
{
    // "weather" is missing from the middle and "today." from the end, so the first missing word is
    // "weather".
    const checking::CheckResult result =
        checking::checkSentence(QStringLiteral("The is fine"), QStringLiteral("The weather is fine today."), {}, knowledge);
    // The letter hint shows the start of that word and an ellipsis: three of the seven letters of
    // "weather".
    QCOMPARE(checking::hint(result, checking::Hint::FirstLetters), QStringLiteral("wea…"));
    // NextWord gives the whole missing word, without the ellipsis.
    QCOMPARE(checking::hint(result, checking::Hint::NextWord), QStringLiteral("weather"));
    // WholeAnswer gives the answer as written, with its case and final full stop.
    QCOMPARE(checking::hint(result, checking::Hint::WholeAnswer), QStringLiteral("The weather is fine today."));
    // Typed right up to the last word: the hint moves on.
    const checking::CheckResult further = checking::checkSentence(QStringLiteral("the weather is fine"),
                                                                  QStringLiteral("The weather is fine today."), {},
                                                                  knowledge);
    // The first missing word is now "today", and two of its five letters are shown.
    QCOMPARE(checking::hint(further, checking::Hint::FirstLetters), QStringLiteral("to…"));
    // All right: nothing left to hint but the answer itself.
    const checking::CheckResult done =
        checking::checkSentence(QStringLiteral("The weather is fine today"), QStringLiteral("The weather is fine today."), {},
                                knowledge);
    // With no word left to supply, NextWord returns an empty string.
    QVERIFY(checking::hint(done, checking::Hint::NextWord).isEmpty());
    // WholeAnswer still returns the answer text, even when everything is right.
    QCOMPARE(checking::hint(done, checking::Hint::WholeAnswer), QStringLiteral("The weather is fine today."));
}

void tst_SentenceCheck::editDistanceWithinALimit_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("limit");
    // The expected distance is capped, so any true distance above the limit is written as limit +
    // 1.
    QTest::addColumn<int>("distance"); // limit + 1 for "more than the limit"
    // Two replacements and one insertion give 3, which is still within the limit of 3.
    QTest::newRow("kitten, sitting") << QStringLiteral("kitten") << QStringLiteral("sitting") << 3 << 3;
    // A swap of neighbouring letters costs one edit, not two.
    QTest::newRow("letters swapped") << QStringLiteral("recieve") << QStringLiteral("receive") << 3 << 1;
    QTest::newRow("the same") << QStringLiteral("same") << QStringLiteral("same") << 1 << 0;
    // The lengths differ by 5, more than the limit of 3, so the answer is 3 + 1 = 4.
    QTest::newRow("lengths too far apart") << QStringLiteral("a") << QStringLiteral("abcdef") << 3 << 4;
    // The true distance is above the limit of 2, so 2 + 1 = 3 is expected.
    QTest::newRow("past the limit") << QStringLiteral("absolutely") << QStringLiteral("obsoletion") << 2 << 3;
    // A default QString counts as empty: two insertions give 2.
    QTest::newRow("empty") << QString() << QStringLiteral("ab") << 3 << 2;
    // Words of 100,000 letters (a pasted file, a held key): the cost is
    // their length times the limit.
    const QString held(100000, QLatin1Char('a'));
    QTest::newRow("a long word, one letter more") << held << held + QLatin1Char('b') << 3 << 1;
    // Every letter differs, so the distance is far above the limit and is reported as 3 + 1 = 4.
    QTest::newRow("two long words, nothing alike") << held << QString(100000, QLatin1Char('b')) << 3 << 4;
    QTest::newRow("a long word, changed in the middle")
        << held << QString(held).replace(50000, 2, QStringLiteral("bb")) << 3 << 2;
}

void tst_SentenceCheck::editDistanceWithinALimit()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, limit);
    QFETCH(int, distance);
    // The checks run in both argument orders, so the result must not depend on which word comes
    // first.
    QCOMPARE(checking::editDistance(a, b, limit), distance);
    QCOMPARE(checking::editDistance(b, a, limit), distance);
}

void tst_SentenceCheck::editDistanceAgreesWithTheWholeTable()
{
    // Random short words over a small alphabet (many near misses): the
    // banded distance is the whole table's, or limit + 1 beyond the limit.
    QRandomGenerator random(20261213);
    const auto word = [&random] {
        QString w;
        // bounded(9) gives lengths 0 to 8, so empty words are included.
        const int length = static_cast<int>(random.bounded(9));
        for (int i = 0; i < length; ++i)
            w += QLatin1Char(static_cast<char>('a' + random.bounded(3)));
        return w;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString a = word();
        const QString b = word();
        // bounded(1, 4) gives limits 1 to 3.
        const int limit = static_cast<int>(random.bounded(1, 4));
        // The full table's distance, capped at limit + 1, is the value the banded one must return.
        const int expected = std::min(wholeTableDistance(a, b), limit + 1);
        // The message gives both words, the limit and the expected value, so a failure can be
        // rerun by hand.
        QVERIFY2(checking::editDistance(a, b, limit) == expected,
                 qPrintable(QStringLiteral("%1 / %2, limit %3: expected %4").arg(a, b).arg(limit).arg(expected)));
    }
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included at the end of
// the file.
LENMOSS_TEST_GUILESS_MAIN(tst_SentenceCheck)
#include "tst_sentencecheck.moc"
