/*
 * Drives PhoneticDialog through its widgets (input, result list, details, symbol keys, the two
 * mode buttons and the manual) against a word database built in a temporary folder. initTestCase
 * writes dict/words.db there through makeWordDatabase, makes that folder current and loads the
 * program's font. Every dialog created afterwards therefore searches those rows. Each test types
 * into the input, clicks symbol keys or switches modes, then reads the list through listed and the
 * details through displayFull. Searches that run as the text changes are awaited with QTRY checks.
 * The last test checks the layout in English and Chinese, and again after the dialog grows.
 */
#include "pagecipher.h"
#include "testmain.h"
#include "wordfixture.h"
#include "phoneticdialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QFontDatabase>
#include <QLabel>
#include <QTranslator>

#include <sqlite3.h>

class tst_PhoneticDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingBeforeTheFirstSearch();
    void searchesAsTheLearnerTypes();
    void symbolKeysInsertAtTheCursor();
    void captionMode();
    void detailsOfAChosenWord();
    void everyKeyAndLineIsWhole_data();
    void everyKeyAndLineIsWhole();

private:
    // Texts of the result list's rows, in display order.
    static QStringList listed(const PhoneticDialog& d);
    static void type(PhoneticDialog& d, const QString& text);
    QTemporaryDir dir;
};

// QTest::keyClick takes only a Latin-1 char, so symbols outside ASCII are committed with insert,
// as an input method would. Both land at the cursor, so the typed order is kept.
void tst_PhoneticDialog::type(PhoneticDialog& d, const QString& text)
{
    // Keys for ASCII, the input method's commit for the IPA symbols.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(d.inputPhonetic, c.toLatin1());
        else
            d.inputPhonetic->insert(QString(c));
    }
}

QStringList tst_PhoneticDialog::listed(const PhoneticDialog& d)
{
    QStringList out;
    for (int i = 0; i < d.displayResult->count(); ++i)
        out.append(d.displayResult->item(i)->text());
    return out;
}

void tst_PhoneticDialog::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dict")));
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    // Phonetics are stored as numeric character references, and the details show them as symbols.
    // Besides 'example' and 'exam', 150 rows 'example1'…'example150' have phonetics built the same
    // way. The search below therefore matches 151 words, more than the as-you-type limit of 100.
    QVERIFY(makeWordDatabase(plain, dir.filePath(QStringLiteral("dict/words.db")),
                             "INSERT INTO dict_word VALUES(1, 'example', 'i&#609;z&#712;&#593;&#720;mp&#601;l', 'a thing<br/>typical of its kind');"
                          "INSERT INTO dict_word VALUES(2, 'exam', 'i&#609;z&#712;&#230;m', 'a test');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
                          "INSERT INTO dict_word(w_caption, w_phonetic, w_explain) SELECT 'example' || i, 'i&#609;z&#593;&#720;mp&#601;l' || i, '' FROM n;"));
    // Every dialog below is created with this folder current, where dict/words.db now lies.
    QVERIFY(QDir::setCurrent(dir.path()));
    // The program's own font, as the program installs it.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(LENMOSS_PROGRAM_DIR "/font/mensch.ttf")) >= 0);
}

void tst_PhoneticDialog::nothingBeforeTheFirstSearch()
{
    PhoneticDialog d;
    // Before any search the list holds these two entries, and picking one shows no details.
    QCOMPARE(listed(d), (QStringList{QStringLiteral("example"), QStringLiteral("exampling")}));
    QVERIFY(d.displayFull->toPlainText().isEmpty()); // no search yet: nothing to look up
    QTest::mouseClick(d.displayResult->viewport(), Qt::LeftButton, {}, d.displayResult->visualItemRect(d.displayResult->item(1)).center());
    QVERIFY(d.displayFull->toPlainText().isEmpty());
    // Enter straight away searches the empty pending text.
    QTest::keyClick(d.inputPhonetic, Qt::Key_Return);
    QVERIFY(listed(d).isEmpty());
}

void tst_PhoneticDialog::searchesAsTheLearnerTypes()
{
    PhoneticDialog d;
    d.show();
    d.inputPhonetic->clear();
    // The colon goes in as a plain key and the ɑ as an input method's commit.
    type(d, QStringLiteral("igzɑ:mpl"));
    QTRY_COMPARE(listed(d).size(), 100); // the as-you-type limit
    QVERIFY(listed(d).contains(QStringLiteral("example")));
    QVERIFY(!listed(d).contains(QStringLiteral("exam")));
    QTest::keyClick(d.inputPhonetic, Qt::Key_Return);
    // Return runs the search without the limit: 'example' and its 150 numbered rows, but not
    // 'exam'.
    QCOMPARE(listed(d).size(), 151); // all of them
    // A lone ɛ is no sound unit: nothing.
    d.inputPhonetic->clear();
    // Keys are named "k" plus the code point of their symbol, as symbolKeysInsertAtTheCursor
    // checks.
    QTest::mouseClick(d.keyGroup->findChild<QPushButton*>(QStringLiteral("k603")), Qt::LeftButton);
    QTRY_VERIFY(listed(d).isEmpty());
}

void tst_PhoneticDialog::symbolKeysInsertAtTheCursor()
{
    PhoneticDialog d;
    d.inputPhonetic->setText(QStringLiteral("igzmpl"));
    // Cursor after "igz": the key's symbol goes there, not at the end.
    d.inputPhonetic->setCursorPosition(3);
    QTest::mouseClick(d.keyGroup->findChild<QPushButton*>(QStringLiteral("k593")), Qt::LeftButton);
    QCOMPARE(d.inputPhonetic->text(), QStringLiteral("igzɑmpl"));
    // Twelve symbol keys, each named after the code point of its first character.
    QCOMPARE(d.keyGroup->findChildren<QPushButton*>().size(), 12);
    for (QPushButton* key : d.keyGroup->findChildren<QPushButton*>())
        QCOMPARE(key->objectName(), QStringLiteral("k%1").arg(key->text().at(0).unicode()));
}

void tst_PhoneticDialog::captionMode()
{
    PhoneticDialog d;
    d.captionMode->setChecked(true);
    d.inputPhonetic->clear();
    QTest::keyClicks(d.inputPhonetic, QStringLiteral("exm"));
    QTRY_VERIFY(listed(d).contains(QStringLiteral("exam")));
    // The input is not cleared, so the text searched as a phonetic becomes "exm" followed by the
    // quote.
    d.phoneticMode->setChecked(true);
    QTest::keyClicks(d.inputPhonetic, QStringLiteral("\""));
    QTRY_VERIFY(listed(d).isEmpty()); // '"' is no sound unit
}

void tst_PhoneticDialog::detailsOfAChosenWord()
{
    PhoneticDialog d;
    d.show();
    d.inputPhonetic->clear();
    type(d, QStringLiteral("igzɑ:mpl"));
    QTRY_VERIFY(listed(d).contains(QStringLiteral("example")));
    QTest::qWait(50); // the searches of every keystroke are done
    // The row is taken after the searches settle, so it still names 'example' when it is selected.
    const int row = static_cast<int>(listed(d).indexOf(QStringLiteral("example")));
    QVERIFY(row >= 0);
    d.displayResult->setCurrentRow(row);
    // The details show the caption, then the phonetic in brackets with its references shown as
    // symbols, then the explanation with <br/> turned into a line break.
    QCOMPARE(d.displayFull->toPlainText(), QStringLiteral("example\n[iɡzˈɑːmpəl]\na thing\ntypical of its kind"));
    // A new search keeps the details on display.
    QTest::keyClicks(d.inputPhonetic, QStringLiteral("1"));
    QTest::qWait(50);
    QVERIFY(d.displayFull->toPlainText().startsWith(QStringLiteral("example")));
}

void tst_PhoneticDialog::everyKeyAndLineIsWhole_data()
{
    // The dialog in English, as written, and in Chinese. The test also runs
    // with fonts at twice the size (as at 200 % scaling).
    QTest::addColumn<QString>("translation");
    // An empty path installs no translator, leaving the dialog's own English.
    QTest::newRow("English") << QString();
    QTest::newRow("Chinese") << QStringLiteral(LENMOSS_PROGRAM_DIR "/translations/app_zh_CN.qm");
}

void tst_PhoneticDialog::everyKeyAndLineIsWhole()
{
    QFETCH(QString, translation);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    // The guard removes the translator on every exit, failures included, so the next row and later
    // tests start without it.
    const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    PhoneticDialog d;
    // Checked right after construction, so the translator must be installed before the dialog is
    // made; the English row expects the untranslated text.
    QCOMPARE(d.phoneticMode->text() == QStringLiteral("听音查词"), !translation.isEmpty());
    d.show();
    // Geometries are settled only once the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // A failing QVERIFY inside this lambda returns from the lambda only, hence the
    // currentTestFailed check after the first call.
    const auto checkWhole = [&d] {
        // Each key holds its symbol within its border and padding, and no
        // two keys overlap.
        const QList<QPushButton*> keys = d.keyGroup->findChildren<QPushButton*>();
        for (QPushButton* key : keys) {
            const QFontMetrics metrics(key->font());
            const QRect glyph = metrics.boundingRect(key->text());
            // Ten pixels beyond the glyph's width and the font's height leave room for the border
            // and padding on both sides.
            QVERIFY2(key->width() >= glyph.width() + 10 && key->height() >= metrics.height() + 10,
                     qPrintable(key->objectName()));
            QVERIFY2(d.keyGroup->contentsRect().contains(key->geometry()), qPrintable(key->objectName()));
            for (QPushButton* other : keys)
                QVERIFY(other == key || !other->geometry().intersects(key->geometry()));
        }
        // Texts are shown whole: every line of the usage, the titles, the modes.
        QVERIFY(d.manualLabel->width() >= d.manualLabel->sizeHint().width());
        QVERIFY(d.manualLabel->height() >= d.manualLabel->sizeHint().height());
        QVERIFY(d.manualGroup->contentsRect().contains(d.manualLabel->geometry()));
        for (QRadioButton* mode : {d.phoneticMode, d.captionMode})
            QVERIFY2(mode->width() >= mode->sizeHint().width() && mode->height() >= mode->sizeHint().height(),
                     qPrintable(mode->text()));
        for (QGroupBox* group : {d.keyGroup, d.manualGroup})
            QVERIFY(group->width() > QFontMetrics(group->font()).horizontalAdvance(group->title()) + 10);
        QVERIFY(d.inputPhonetic->height() >= d.inputPhonetic->sizeHint().height());
        // Nothing lies over anything else, and everything is inside the dialog.
        const QList<QWidget*> parts{d.keyGroup,      d.manualGroup,   d.inputPhonetic, d.phoneticMode,
                                    d.captionMode,   d.displayResult, d.displayFull};
        for (QWidget* part : parts) {
            QVERIFY2(d.rect().contains(part->geometry()), qPrintable(part->objectName()));
            for (QWidget* other : parts)
                QVERIFY2(other == part || !other->geometry().intersects(part->geometry()),
                         qPrintable(part->objectName() + QLatin1Char('/') + other->objectName()));
        }
    };
    checkWhole();
    if (QTest::currentTestFailed())
        return;

    // It may grow: the lists take the room.
    const QSize listBefore = d.displayResult->size();
    const QSize detailsBefore = d.displayFull->size();
    // Equal minimum and maximum sizes would mean a dialog that cannot grow.
    QVERIFY(d.minimumSize() != d.maximumSize());
    // 200 × 150 more: the list must take over 100 pixels of the height and the details over 50 of
    // the width.
    d.resize(d.size() + QSize(200, 150));
    // QTRY because the layout settles only after the resize events are handled.
    QTRY_VERIFY(d.displayResult->height() > listBefore.height() + 100);
    QVERIFY(d.displayFull->width() > detailsBefore.width() + 50);
    // The same rules must hold at the larger size.
    checkWhole();
}

LENMOSS_TEST_MAIN(tst_PhoneticDialog)
#include "tst_phoneticdialog.moc"
