#include "pagecipher.h"
#include "wordfixture.h"
#include "phoneticdialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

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

private:
    static QStringList listed(const PhoneticDialog& d);
    static void type(PhoneticDialog& d, const QString& text);
    QTemporaryDir dir;
};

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
    QVERIFY(makeWordDatabase(plain, dir.filePath(QStringLiteral("dict/words.db")),
                             "INSERT INTO dict_word VALUES(1, 'example', 'i&#609;z&#712;&#593;&#720;mp&#601;l', 'a thing<br/>typical of its kind');"
                          "INSERT INTO dict_word VALUES(2, 'exam', 'i&#609;z&#712;&#230;m', 'a test');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
                          "INSERT INTO dict_word(w_caption, w_phonetic, w_explain) SELECT 'example' || i, 'i&#609;z&#593;&#720;mp&#601;l' || i, '' FROM n;"));
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_PhoneticDialog::nothingBeforeTheFirstSearch()
{
    PhoneticDialog d;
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
    type(d, QStringLiteral("igzɑ:mpl"));
    QTRY_COMPARE(listed(d).size(), 100); // the as-you-type limit
    QVERIFY(listed(d).contains(QStringLiteral("example")));
    QVERIFY(!listed(d).contains(QStringLiteral("exam")));
    QTest::keyClick(d.inputPhonetic, Qt::Key_Return);
    QCOMPARE(listed(d).size(), 151); // all of them
    // A lone ɛ is no sound unit: nothing.
    d.inputPhonetic->clear();
    QTest::mouseClick(d.keyGroup->findChild<QPushButton*>(QStringLiteral("k603")), Qt::LeftButton);
    QTRY_VERIFY(listed(d).isEmpty());
}

void tst_PhoneticDialog::symbolKeysInsertAtTheCursor()
{
    PhoneticDialog d;
    d.inputPhonetic->setText(QStringLiteral("igzmpl"));
    d.inputPhonetic->setCursorPosition(3);
    QTest::mouseClick(d.keyGroup->findChild<QPushButton*>(QStringLiteral("k593")), Qt::LeftButton);
    QCOMPARE(d.inputPhonetic->text(), QStringLiteral("igzɑmpl"));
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
    const int row = static_cast<int>(listed(d).indexOf(QStringLiteral("example")));
    QVERIFY(row >= 0);
    d.displayResult->setCurrentRow(row);
    QCOMPARE(d.displayFull->toPlainText(), QStringLiteral("example\n[iɡzˈɑːmpəl]\na thing\ntypical of its kind"));
    // A new search keeps the details on display.
    QTest::keyClicks(d.inputPhonetic, QStringLiteral("1"));
    QTest::qWait(50);
    QVERIFY(d.displayFull->toPlainText().startsWith(QStringLiteral("example")));
}

QTEST_MAIN(tst_PhoneticDialog)
#include "tst_phoneticdialog.moc"
