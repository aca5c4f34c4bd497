/*
 * Checks the key table in three ways. First, commandFor is asked directly what a key gives in the
 * player and from the editor. Second, the help pages' key table and exercise steps are read as
 * HTML and compared with keytable::bindings(). Third, the man page's KEYS section must name every
 * bound key. helpPart cuts a section out of a page by its id, and keyOf turns the page's kbd names
 * back into Qt key codes, so the two sides can be compared as sets.
 */
#include "keytable.h"
#include "testmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The key table against the keys the help tells the learner of, and the
// commands a key gives in the player and from the editor.
class tst_KeyTable : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void helpTellsTheTable_data();
    void helpTellsTheTable();
    void manPageTellsEveryKey();
    void helpTeachesTheDrill_data();
    void helpTeachesTheDrill();
};

using keytable::Command;
// Lets QTest carry std::optional<Command> as a column; an empty optional in a row means the key
// gives no command at all.
Q_DECLARE_METATYPE(std::optional<keytable::Command>)

void tst_KeyTable::commands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<std::optional<Command>>("command");
    // Modifiers are OR'd into the key code as one int, as commandFor takes them: Ctrl+O is
    // ControlModifier | Key_O.
    const int ctrl = int(Qt::ControlModifier);
    const int alt = int(Qt::AltModifier);
    QTest::newRow("F5 in the player") << int(Qt::Key_F5) << false << std::optional(Command::PlayPause);
    QTest::newRow("F5 from the editor") << int(Qt::Key_F5) << true << std::optional(Command::PlayPause);
    QTest::newRow("F7 from the editor: typing never sets a mark") << int(Qt::Key_F7) << true
                                                                   << std::optional<Command>();
    QTest::newRow("Space from the editor is a space") << int(Qt::Key_Space) << true << std::optional<Command>();
    QTest::newRow("Space in the player") << int(Qt::Key_Space) << false << std::optional(Command::PlayPause);
    QTest::newRow("Shift+F1 is the help, not F1") << (int(Qt::ShiftModifier) | Qt::Key_F1) << false
                                                  << std::optional(Command::Help);
    QTest::newRow("Shift+F1 from the editor") << (int(Qt::ShiftModifier) | Qt::Key_F1) << true
                                              << std::optional(Command::Help);
    QTest::newRow("Ctrl+O from the editor is its own") << (ctrl | Qt::Key_O) << true << std::optional<Command>();
    QTest::newRow("F12 from the editor") << int(Qt::Key_F12) << true << std::optional(Command::OtherWindow);
    QTest::newRow("Ctrl+Up from the editor moves in the text") << (ctrl | Qt::Key_Up) << true
                                                               << std::optional<Command>();
    QTest::newRow("Shift+F10 opens the menu") << (int(Qt::ShiftModifier) | Qt::Key_F10) << false
                                              << std::optional(Command::ShowMenu);
    // The KeypadModifier bit makes this a different code from the plain left arrow, and the table
    // gives it nothing.
    QTest::newRow("the keypad's left arrow") << (int(Qt::KeypadModifier) | Qt::Key_Left) << false
                                             << std::optional<Command>();
    QTest::newRow("Ctrl+] from the editor") << (ctrl | Qt::Key_BracketRight) << true << std::optional(Command::Faster);
    QTest::newRow("Alt+Down from the editor") << (alt | Qt::Key_Down) << true
                                              << std::optional(Command::NextSentence);
    QTest::newRow("Alt+Right is no step") << (alt | Qt::Key_Right) << false << std::optional<Command>();
}

void tst_KeyTable::commands()
{
    QFETCH(int, key);
    QFETCH(bool, fromEditor);
    QFETCH(std::optional<Command>, command);
    // Comparing the optionals checks both which command comes and that none comes where none
    // should.
    QCOMPARE(keytable::commandFor(key, fromEditor), command);
}

void tst_KeyTable::helpTellsTheTable_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("English") << QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html");
    QTest::newRow("Chinese") << QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss_zh_CN.html");
}

namespace {

// "Ctrl+[" as the help writes it (its <kbd> elements) as a key and modifiers.
int keyOf(const QStringList& names)
{
    // Modifier names map to modifier bits and the rest to key codes; both the English and the
    // Chinese word for Space are read, so one map serves both help pages.
    static const QHash<QString, int> named{
        {QStringLiteral("Ctrl"), int(Qt::ControlModifier)}, {QStringLiteral("Alt"), int(Qt::AltModifier)},
        {QStringLiteral("Shift"), int(Qt::ShiftModifier)},  {QStringLiteral("Menu"), Qt::Key_Menu},
        {QStringLiteral("Space"), Qt::Key_Space},           {QStringLiteral("空格"), Qt::Key_Space},
        {QStringLiteral("←"), Qt::Key_Left},                {QStringLiteral("→"), Qt::Key_Right},
        {QStringLiteral("↑"), Qt::Key_Up},                  {QStringLiteral("↓"), Qt::Key_Down},
        {QStringLiteral("Esc"), Qt::Key_Escape},            {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("["), Qt::Key_BracketLeft},         {QStringLiteral("]"), Qt::Key_BracketRight},
        {QStringLiteral("\\"), Qt::Key_Backslash},         {QStringLiteral(","), Qt::Key_Comma},
    };
    int key = 0;
    for (const QString& name : names) {
        // Named entries are tried first, then "F" with a positive number, then one capital letter.
        // Example: {"Ctrl", "["} gives ControlModifier | Key_BracketLeft, and "F5" gives Key_F1 +
        // 4. A lone "F" has toInt() 0, so it falls to the letter branch as Key_F. A name no branch
        // knows returns -1 at once.
        if (named.contains(name))
            key |= named.value(name);
        else if (name.startsWith(QLatin1Char('F')) && name.mid(1).toInt() > 0)
            key |= Qt::Key_F1 + name.mid(1).toInt() - 1;
        else if (name.size() == 1 && name.at(0) >= QLatin1Char('A') && name.at(0) <= QLatin1Char('Z'))
            key |= Qt::Key_A + (name.at(0).unicode() - 'A');
        else
            return -1;
    }
    // An empty list gives 0, which the caller rejects just as it does -1.
    return key;
}

// The part of the help page `page` from the element with `id` to the first
// `end` after it; empty when the page or the part is missing.
QString helpPart(const QString& page, const char* id, const char* end)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    // The part starts at the id="…" attribute itself, not at the element's '<', and runs to the
    // first `end` after it.
    const qsizetype start = html.indexOf(QStringLiteral("id=\"%1\"").arg(QLatin1String(id)));
    return start < 0 ? QString() : html.mid(start, html.indexOf(QLatin1String(end), start) - start);
}

} // namespace

void tst_KeyTable::helpTellsTheTable()
{
    QFETCH(QString, page);
    const QString table = helpPart(page, "keys", "</table>");
    QVERIFY2(!table.isEmpty(), qPrintable(page));

    // Every row the player has a word in: its keys, and whether the
    // editor's column shares it (one cell over both).
    static const QRegularExpression row(QStringLiteral("<tr(?: data-keys=\"[^\"]*\")?><td>(.*?)</td><td( colspan=\"2\")?>(.*?)</td>"));
    static const QRegularExpression kbd(QStringLiteral("<kbd>(.*?)</kbd>"));
    // Pairs of key and shared-with-editor, so a set comparison catches a wrong scope as well as a
    // missing key.
    QSet<QPair<int, bool>> told;
    for (auto rows = row.globalMatch(table); rows.hasNext();) {
        const QRegularExpressionMatch match = rows.next();
        if (match.captured(3) == QStringLiteral("—"))
            continue; // the editor's own keys
        // A colspan cell means one command for player and editor alike, matched below to
        // Scope::PlayerAndEditor.
        const bool both = !match.captured(2).isEmpty();
        // A cell holding several keys joined by " / " yields one entry for each key.
        for (const QString& part : match.captured(1).split(QStringLiteral(" / "))) {
            QStringList names;
            for (auto keys = kbd.globalMatch(part); keys.hasNext();)
                names << keys.next().captured(1);
            const int key = keyOf(names);
            // A name keyOf cannot read fails here with its cell, rather than being silently left
            // out of the comparison.
            QVERIFY2(key > 0, qPrintable(QStringLiteral("a key the test cannot read: ") + part));
            told.insert({key, both});
        }
    }
    QSet<QPair<int, bool>> tabled;
    for (const keytable::Binding& binding : keytable::bindings())
        tabled.insert({binding.key, binding.scope == keytable::Scope::PlayerAndEditor});
    const auto describe = [](const QSet<QPair<int, bool>>& keys) {
        QStringList names;
        for (const auto& [key, both] : keys)
            names << QKeySequence(key).toString() + (both ? QStringLiteral(" (also editor)") : QString());
        names.sort();
        return names.join(QStringLiteral(", "));
    };
    // Each set difference lists what one side has and the other lacks, so a failure names every
    // mismatch at once.
    QVERIFY2(told == tabled, qPrintable(QStringLiteral("the help has, the table has not: %1; the table has, the "
                                                       "help has not: %2")
                                            .arg(describe(told - tabled), describe(tabled - told))));
}

void tst_KeyTable::helpTeachesTheDrill_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("results"); // the pane's button, as the page names it
    QTest::newRow("English") << QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html")
                             << QStringLiteral("Lesson Results…");
    QTest::newRow("Chinese") << QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss_zh_CN.html")
                             << QStringLiteral("本课成绩…");
}

void tst_KeyTable::helpTeachesTheDrill()
{
    // The exercise step by step goes through the drill, in the order a
    // learner does it: open, the next sentence, write, check, hints, the
    // next again, the results.
    QFETCH(QString, page);
    QFETCH(QString, results);
    const QString steps = helpPart(page, "exercise", "</ol>");
    QVERIFY2(!steps.isEmpty(), qPrintable(page));
    // The last step is the results button's label from the data row, since it is words rather than
    // keys and differs per language.
    const QStringList inOrder{QStringLiteral("<kbd>Alt</kbd>+<kbd>↓</kbd>"),
                              QStringLiteral("<kbd>Alt</kbd>+<kbd>←</kbd>"),
                              QStringLiteral("<kbd>Ctrl</kbd>+<kbd>Return</kbd>"),
                              QStringLiteral("<kbd>Ctrl</kbd>+<kbd>1</kbd>"),
                              QStringLiteral("<kbd>Ctrl</kbd>+<kbd>4</kbd>"),
                              QStringLiteral("<kbd>Alt</kbd>+<kbd>↑</kbd>"),
                              QStringLiteral("<kbd>Home</kbd>"),
                              results};
    qsizetype at = 0;
    for (const QString& step : inOrder) {
        // Each step is searched from where the one before was found, so the steps must appear in
        // this order. `at` is the found place itself, so a step equal to the previous one would
        // match the same text.
        const qsizetype found = steps.indexOf(step, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("the steps do not go on to ") + step));
        at = found;
    }
}

void tst_KeyTable::manPageTellsEveryKey()
{
    // Every key of the table is named in the man page's KEYS section, as
    // the help names it.
    QFile file(QStringLiteral(LENMOSS_MAN_PAGE));
    QVERIFY2(file.open(QIODevice::ReadOnly), LENMOSS_MAN_PAGE);
    const QString page = QString::fromUtf8(file.readAll());
    const qsizetype start = page.indexOf(QLatin1String(".SH KEYS"));
    // The section must exist and not sit at offset 0, so the page's header comes before it.
    QVERIFY(start > 0);
    // The section ends at the next ".SH "; searching from start + 4 skips its own heading.
    const QString keys = page.mid(start, page.indexOf(QLatin1String(".SH "), start + 4) - start);
    QSet<QString> named;
    // Takes the text after each .B or .BR line in the section.
    static const QRegularExpression keyLine(QStringLiteral("^\\.BR? (.*)$"), QRegularExpression::MultilineOption);
    for (auto lines = keyLine.globalMatch(keys); lines.hasNext();) {
        QString line = lines.next().captured(1);
        line.replace(QLatin1String("\\e"), QLatin1String("\\")).remove(QLatin1Char('"'));
        for (const QString& name : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (name != QLatin1String("/"))
                named.insert(name);
        }
    }
    QStringList missing;
    for (const keytable::Binding& binding : keytable::bindings()) {
        // The man page must spell each key exactly as QKeySequence::toString does, such as
        // "Shift+F1".
        const QString name = QKeySequence(binding.key).toString();
        if (!named.contains(name))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the man page: ") + missing.join(QStringLiteral(", "))));
}

LENMOSS_TEST_APPLESS_MAIN(tst_KeyTable)
#include "tst_keytable.moc"
