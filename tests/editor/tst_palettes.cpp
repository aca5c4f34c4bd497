/*
 * Measures contrast in widgets and generated HTML under two palettes, the style's standard light
 * one and a dark one built here, using checking::contrastRatio and checking::readableOn. The data
 * functions all add the same two palette rows. Each test sets or passes the palette, builds the
 * widget or HTML, and compares each colour against what lies behind it with a 4.5 threshold.
 * cleanup restores the standard palette after every test function.
 */
#include "testmain.h"
#include "textedit.h"

#include "checkpane.h"
#include "contrast.h"
#include "diffdialog.h"
#include "lessonresults.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QToolBar>

// What a learner reads on a light desktop and on a dark one: the editor's
// formatting glyphs, the check's coloured words and the comparison's
// buttons, each at 4.5:1 or better against what is behind it.
class tst_Palettes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void readableOn_data();
    void readableOn();
    void formattingGlyphs_data();
    void formattingGlyphs();
    void checkedWords_data();
    void checkedWords();
    void comparisonButtons_data();
    void comparisonButtons();
};

namespace {

QPalette darkPalette()
{
    // As a dark desktop gives it (Breeze Dark's colours); the link left at
    // Qt's default blue, as many dark themes leave it.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    // The link is pure blue, which has low contrast on these dark backgrounds.
    dark.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    return dark;
}

// Shared by every data function: the same two rows, light and dark.
void addPaletteRows()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::style()->standardPalette();
    QTest::newRow("dark") << darkPalette();
}

} // namespace

void tst_Palettes::initTestCase()
{
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    // Test mode points QStandardPaths at test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Palettes::cleanup()
{
    // Runs after each test function, so a dark palette set by one does not carry into the next.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void tst_Palettes::readableOn_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept"); // already readable: unchanged
    const QColor green(0x1e, 0x7b, 0x34);
    const QColor orange(0xb3, 0x5c, 0x00);
    // Already readable, so readableOn must return it unchanged.
    QTest::newRow("green on white") << green << QColor(Qt::white) << true;
    QTest::newRow("orange on a light grey page") << orange << QColor(0xf0, 0xf0, 0xf0) << false;
    QTest::newRow("green on a dark page") << green << QColor(0x1b, 0x1e, 0x20) << false;
    QTest::newRow("blue link on black") << QColor(Qt::blue) << QColor(Qt::black) << false;
    QTest::newRow("orange on mid grey") << orange << QColor(0x80, 0x80, 0x80) << false;
    // No shade of white reaches 4.5 on white, so the colour must change.
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
}

void tst_Palettes::readableOn()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(bool, kept);
    const QColor made = checking::readableOn(colour, background);
    // Whatever colour it starts from, the result must reach 4.5:1.
    QVERIFY2(checking::contrastRatio(made, background) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3").arg(made.name(), background.name()).arg(checking::contrastRatio(made, background))));
    // The colour stays unchanged exactly when kept is set.
    QCOMPARE(made == colour, kept);
    // The top of the scale: black on white gives 21, the largest ratio possible.
    QCOMPARE(checking::contrastRatio(Qt::black, Qt::white), 21.0);
}

void tst_Palettes::formattingGlyphs_data()
{
    addPaletteRows();
}

void tst_Palettes::formattingGlyphs()
{
    // Bold, italic, underline and the alignments: their glyphs against the
    // bar they sit on, also when the palette changes under a running editor.
    QFETCH(QPalette, palette);
    TextEdit editor;
    QApplication::setPalette(palette);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    int looked = 0;
    for (QAction* action : editor.findChildren<QAction*>()) {
        // & marks a mnemonic in action text, so it is removed before the name is matched.
        const QString name = action->text().remove(QLatin1Char('&'));
        if (!QStringList{QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline"),
                         QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                         QStringLiteral("Justify")}
                 .contains(name))
            continue;
        // The first object associated with the action must be the tool bar it sits on; value(0)
        // gives null when there is none.
        auto* bar = qobject_cast<QToolBar*>(action->associatedObjects().value(0));
        QVERIFY2(bar, qPrintable(name));
        const QColor behind = bar->palette().color(QPalette::Window);
        // Rendered at 22 by 22 pixels and converted to an image, so each pixel's colour and alpha
        // can be read.
        const QImage glyph = action->icon().pixmap(QSize(22, 22)).toImage();
        QVERIFY2(!glyph.isNull(), qPrintable(name));
        // The glyph's ink: its pixels that are mostly opaque (the rest are
        // its smoothed edges).
        double worst = 21;
        int ink = 0;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor pixel = glyph.pixelColor(x, y);
                if (pixel.alpha() < 200)
                    continue;
                ++ink;
                worst = std::min(worst, checking::contrastRatio(pixel, behind));
            }
        }
        // More than five ink pixels are required, so an empty or transparent icon cannot pass with
        // worst still at 21.
        QVERIFY2(ink > 5, qPrintable(name));
        QVERIFY2(worst >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3").arg(name).arg(worst).arg(behind.name())));
        ++looked;
    }
    // Exactly seven matching actions, one for each name in the list.
    QCOMPARE(looked, 7);
}

void tst_Palettes::checkedWords_data()
{
    addPaletteRows();
}

void tst_Palettes::checkedWords()
{
    // A check with a word of every kind, a word of the answer to hear alone,
    // and a note that it was not kept: every colour against the page.
    QFETCH(QPalette, palette);
    using checking::WordClass;
    checking::Outcome outcome;
    // One word of each of the eight kinds.
    for (WordClass kind : {WordClass::Correct, WordClass::Missing, WordClass::Extra, WordClass::Misspelt,
                           WordClass::SoundsAlike, WordClass::WrongForm, WordClass::WrongWord, WordClass::Order})
        outcome.result.words.append({kind, QStringLiteral("typed"), QStringLiteral("answer"), -1});
    outcome.result.answer = {{QStringLiteral("answer"), QStringLiteral("answer")},
                             {QStringLiteral("heard"), QStringLiteral("heard")}};
    // The second answer word gets 100 ms to 400 ms, in microseconds, as the word to hear alone;
    // the first word has no times.
    outcome.answerTimes = {{}, {100000, 400000}};
    outcome.notKept = QStringLiteral("not kept: the disk is full");
    const QString html = checking::CheckPane::outcomeHtml(outcome, palette);
    const QColor page = palette.color(QPalette::Base);
    // Only lowercase six-digit hex colours are matched; any other colour in the HTML goes
    // unmeasured.
    static const QRegularExpression colour(QStringLiteral("color:(#[0-9a-f]{6})"));
    QStringList unreadable;
    int seen = 0;
    for (auto found = colour.globalMatch(html); found.hasNext();) {
        const QColor c(found.next().captured(1));
        // Every colour found is counted, readable or not.
        ++seen;
        if (checking::contrastRatio(c, page) < 4.5)
            unreadable << QStringLiteral("%1 (%2)").arg(c.name()).arg(checking::contrastRatio(c, page), 0, 'f', 2);
    }
    // At least ten colours are required, so an outcome rendered without colours cannot pass.
    QVERIFY2(seen >= 10, qPrintable(html));
    QVERIFY2(unreadable.isEmpty(), qPrintable(page.name() + QStringLiteral(": ") + unreadable.join(QStringLiteral(", "))));

    // The lesson's results: a sentence still hard is marked, readably too.
    Attempt hard;
    hard.at = QDateTime::currentDateTimeUtc();
    hard.sentence = 0;
    // A score of 40, with 2 of 5 words right, is what the summary must mark.
    hard.score = 40;
    hard.answerWords = 5;
    hard.correct = 2;
    const QString results =
        checking::LessonResultsDialog::summaryHtml(checking::summarise({hard}), palette);
    // Only the first colour in the summary is checked.
    const QRegularExpressionMatch marked = colour.match(results);
    QVERIFY2(marked.hasMatch(), qPrintable(results));
    QVERIFY(checking::contrastRatio(QColor(marked.captured(1)), page) >= 4.5);
}

void tst_Palettes::comparisonButtons_data()
{
    addPaletteRows();
}

void tst_Palettes::comparisonButtons()
{
    // The comparison's pale buttons keep their own dark text.
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    DiffDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QVERIFY(!buttons.isEmpty());
    for (QPushButton* button : buttons) {
        // ensurePolished makes the style set the button's palette before it is read.
        button->ensurePolished();
        const QColor text = button->palette().color(QPalette::ButtonText);
        const QColor face = button->palette().color(QPalette::Button);
        QVERIFY2(checking::contrastRatio(text, face) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3").arg(button->text(), text.name(), face.name())));
    }
}

LENMOSS_TEST_MAIN(tst_Palettes)
#include "tst_palettes.moc"
