/*
 * Drives the comparison dialog through its widgets and public members. A click on diffResult, or a
 * direct call to on_diffResult_clicked, fills the two side views and the suggestions view.
 * importText loads a file into side A or B, and setTranscriptSource adds a button that pulls text
 * B from a callback. textA and textB are checked next to the editors, because the tests expect
 * them to hold the text the views show, not the raw file bytes. Each test builds its own dialog,
 * so no state carries from one test to the next.
 */
#include "diffdialog.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

class tst_DiffDialog : public QObject
{
    Q_OBJECT
private slots:
    void comparesTwoEmptyTexts();
    void comparesAWord();
    void imports_data();
    void imports();
    void missingFileChangesNothing();
    void takesTheEditorsTranscript();
};

void tst_DiffDialog::comparesTwoEmptyTexts()
{
    // ' ' against ' ': nothing differs, nothing is coloured or struck.
    DiffDialog dialog;
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("diffResult")), Qt::LeftButton);
    // modifyFile is cast to QTextEdit so that all three views fit one initializer list and get the
    // same checks.
    for (QTextEdit* view : {dialog.sourceFile, dialog.targetFile, static_cast<QTextEdit*>(dialog.modifyFile)}) {
        QVERIFY(view->toPlainText().trimmed().isEmpty());
        QVERIFY(!view->toHtml().contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive));
        QVERIFY(!view->toHtml().contains(QStringLiteral("#0000ff"), Qt::CaseInsensitive));
    }
}

void tst_DiffDialog::comparesAWord()
{
    DiffDialog dialog;
    dialog.sourceFile->setPlainText(QStringLiteral("the car sat"));
    dialog.targetFile->setPlainText(QStringLiteral("the cat sat"));
    // textA follows the source editor as soon as its text is set, before any comparison runs.
    QCOMPARE(dialog.textA, QStringLiteral("the car sat"));
    dialog.on_diffResult_clicked();
    // B shows "cat" in red, A "car" in blue, both dark enough to read on the
    // page (4.5:1); the suggestions strike t and add r.
    const auto colourAt = [](QTextEdit* edit, int position) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        return cursor.charFormat().foreground().color();
    };
    QCOMPARE(colourAt(dialog.targetFile, 6), QColor(0xb0, 0, 0)); // inside "cat"
    QCOMPARE(colourAt(dialog.targetFile, 2), QColor(Qt::black));  // "the" plain
    QCOMPARE(colourAt(dialog.sourceFile, 6), QColor(0, 0, 0xcc));
    // The suggestions view keeps both versions of the changed letter, the struck t and then the
    // added r, so its plain text reads catr; the test also expects a trailing space here and in
    // textB.
    QCOMPARE(dialog.modifyFile->toPlainText(), QStringLiteral("the catr sat "));
    QCOMPARE(dialog.textB, QStringLiteral("the cat sat "));
}

void tst_DiffDialog::imports_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("shown");
    // Each row writes these bytes to a file, and shown is the plain text both sides must hold
    // after import. The BOM row expects the mark to be dropped, and the HTML row expects the tags
    // to be rendered, not shown as text.
    QTest::newRow("read-only reference") << QByteArray("A reference text.") << true << "A reference text.";
    QTest::newRow("UTF-8 Chinese and IPA") << QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd /\xc9\xaa\xc9\xa1\xcb\x88z\xc9\x91\xcb\x90mp\xc9\x99l/")
                                           << false << "你好 /ɪɡˈzɑːmpəl/";
    QTest::newRow("UTF-8 with a BOM") << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9") << false << "café";
    QTest::newRow("looks like HTML") << QByteArray("<p>Hello <b>there</b></p>") << false << "Hello there";
}

void tst_DiffDialog::imports()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readOnly);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    bool immutable = false;
    if (readOnly) {
        // This sets owner-only read permission; the probe below checks whether that actually stops
        // writing.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite)) { // root ignores permissions: make it immutable
            probe.close();
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
        // If the file still opens for writing, neither the permissions nor chattr took hold, so
        // the read-only case cannot be tested on this machine.
        QFile writable(path);
        if (writable.open(QIODevice::ReadWrite))
            QSKIP("cannot make a file read-only here");
    }
    // Clears the immutable flag on every exit path, failed checks included, so QTemporaryDir can
    // delete the file.
    const auto undo = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    DiffDialog dialog;
    // true loads the file into side A (sourceFile and textA), and false loads it into side B
    // (textB).
    QVERIFY(dialog.importText(path, true));
    QCOMPARE(dialog.sourceFile->toPlainText(), shown);
    QCOMPARE(dialog.textA, shown); // the text shown, not the mark-up
    QVERIFY(dialog.importText(path, false));
    QCOMPARE(dialog.textB, shown);
}

void tst_DiffDialog::missingFileChangesNothing()
{
    DiffDialog dialog;
    dialog.sourceFile->setPlainText(QStringLiteral("kept"));
    // A missing file and an empty path must both return false and leave side A as it was.
    QVERIFY(!dialog.importText(QStringLiteral("/nonexistent/reference.txt"), true));
    QVERIFY(!dialog.importText(QString(), true));
    QCOMPARE(dialog.textA, QStringLiteral("kept"));
}

void tst_DiffDialog::takesTheEditorsTranscript()
{
    // Without a source the button is not there; with one, a click puts the
    // transcript in as text B, ready to compare.
    DiffDialog dialog;
    // The dialog is shown so that isVisible reflects the button's own state; widgets inside a
    // hidden window always report not visible.
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("fromEditor"));
    QVERIFY(button && !button->isVisible());
    QString transcript = QStringLiteral("the cat sat");
    // The callback captures transcript by reference, so it is read at the click, not when the
    // source is set.
    dialog.setTranscriptSource([&transcript] { return transcript; });
    QVERIFY(button->isVisible());
    transcript = QStringLiteral("the cat sat\non the mat"); // as it is when clicked
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog.textB, QStringLiteral("the cat sat\non the mat"));
    QCOMPARE(dialog.targetFile->toPlainText(), transcript);
}

LENMOSS_TEST_MAIN(tst_DiffDialog)
#include "tst_diffdialog.moc"
