#include "checkpane.h"
#include "diffdialog.h"
#include "lessonresults.h"
#include "phoneticdialog.h"
#include "spellcheckdialog.h"
#include "speller.h"
#include "startup.h"
#include "testmain.h"
#include "textedit.h"
#include "playerwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>

// Every text a learner sees, in an English session and in a Chinese one:
// the player and its right-click menu, the editor with its tool bars and
// check pane, and every dialog. English shows no Chinese; Chinese leaves
// nothing in English but names (Lenmoss, PDF, key names, file endings).
class tst_Languages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyText_data();
    void everyText();
    void theCatalogueHoldsEveryText();

private:
    // The texts of `root`, its children and its actions.
    static QStringList textsOf(QWidget* root);
    // The texts of the player's right-click menu and its submenus.
    QStringList menuTexts(PlayerWindow& window);
};

namespace {

bool hasChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// English left in a text: a word of three letters or more, once names and
// keys are taken out.
bool hasEnglish(QString text)
{
    static const QRegularExpression names(QStringLiteral(
        "Lenmoss|PDF|HTML|OpenGL|IPA|Ctrl|Alt|Shift|Return|Enter|Home|Esc|Space|\\*\\.[a-z0-9]+|\\.txt|\\.html|"
        "\\.odt|Hunspell|SQLite|UTF-8|DejaVu|WenQuanYi|Micro|Hei|Mensch|Sans|Mono"));
    text.remove(names);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return word.match(text).hasMatch();
}

void collect(QStringList* texts, const QString& text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty())
        texts->append(t);
}

} // namespace

QStringList tst_Languages::textsOf(QWidget* root)
{
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (qobject_cast<QFontComboBox*>(w) || (w->parent() && qobject_cast<QFontComboBox*>(w->parent())))
            continue; // font names are the fonts' own
        if (w->isWindow())
            collect(&texts, w->windowTitle().remove(QStringLiteral("[*]")));
        collect(&texts, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            collect(&texts, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            collect(&texts, button->text().remove(QLatin1Char('&')));
        if (auto* line = qobject_cast<QLineEdit*>(w))
            collect(&texts, line->placeholderText());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            collect(&texts, group->title());
        if (auto* browser = qobject_cast<QTextBrowser*>(w)) {
            collect(&texts, browser->placeholderText());
            collect(&texts, browser->toPlainText());
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                collect(&texts, combo->itemText(i));
        }
    }
    for (QAction* action : root->findChildren<QAction*>()) {
        collect(&texts, action->text().remove(QLatin1Char('&')));
        if (action->toolTip() != action->text().remove(QLatin1Char('&')))
            collect(&texts, action->toolTip());
    }
    return texts;
}

QStringList tst_Languages::menuTexts(PlayerWindow& window)
{
    QStringList texts;
    QTimer::singleShot(0, this, [&texts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                collect(&texts, action->text().remove(QLatin1Char('&')));
                if (action->menu())
                    walk(action->menu());
            }
        };
        walk(menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), window.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&window, &event);
    return texts;
}

void tst_Languages::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Languages::everyText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh_CN";
}

void tst_Languages::everyText()
{
    QFETCH(QString, locale);
    const bool chinese = locale.startsWith(QLatin1String("zh"));
    // As the program loads them: its own texts (English is what they are
    // written in: nothing to load) and Qt's standard buttons.
    QTranslator translator;
    QCOMPARE(startup::loadTranslation(translator, locale), chinese);
    if (chinese)
        QVERIFY(QCoreApplication::installTranslator(&translator));
    QTranslator qtTexts;
    if (startup::loadQtTranslation(qtTexts, locale))
        QCoreApplication::installTranslator(&qtTexts);
    // The help in the session's language.
    const QString help = PlayerWindow::helpFile();
    QVERIFY(QFileInfo::exists(help));
    QCOMPARE(QFileInfo(help).fileName(),
             chinese ? QStringLiteral("help_lenmoss_zh_CN.html") : QStringLiteral("help_lenmoss.html"));

    QStringList texts;
    {
        PlayerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        texts += textsOf(&window);
        texts += menuTexts(window);
        if (window.trayMenu)
            texts += textsOf(window.trayMenu);
        window.toggleEditor();
        TextEdit* editor = window.editor;
        QVERIFY(editor);
        texts += textsOf(editor);
        DiffDialog diff;
        diff.setTranscriptSource([] { return QString(); });
        texts += textsOf(&diff);
        PhoneticDialog phonetic;
        texts += textsOf(&phonetic);
        // As the learner meets it: showing an unknown word.
        Speller speller(QStringLiteral("./spell/dict/en_GB"), QString());
        SpellCheckDialog spell(&speller);
        QTimer::singleShot(0, this, [&] {
            QStringList shown = textsOf(&spell);
            shown.removeAll(QStringLiteral("<b>recieve</b>")); // the word is the text's, not ours
            texts += shown;
            spell.reject();
        });
        spell.checkWord(QStringLiteral("recieve"));
        Attempt attempt;
        attempt.at = QDateTime::currentDateTimeUtc();
        attempt.sentence = 0;
        attempt.score = 50;
        attempt.answerWords = 2;
        attempt.correct = 1;
        checking::LessonResultsDialog results(QStringLiteral("lesson.mp4"), {attempt});
        texts += textsOf(&results);
        checking::LessonResultsDialog none(QStringLiteral("lesson.mp4"), {});
        texts += textsOf(&none);
    }
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::removeTranslator(&qtTexts);
    texts.removeDuplicates();
    QVERIFY(texts.size() > 100);

    QStringList wrong;
    for (const QString& text : std::as_const(texts)) {
        if (chinese ? (hasEnglish(text) && !hasChinese(text)) : hasChinese(text))
            wrong << text;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 texts not in the session's language:\n  %2")
                                             .arg(wrong.size())
                                             .arg(wrong.join(QStringLiteral("\n  ")))));
}

void tst_Languages::theCatalogueHoldsEveryText()
{
    // Every text the sources ask to be translated, as lupdate collects them
    // from every folder of code, is in the Chinese catalogue, translated:
    // a text missing there is English on a Chinese desktop, one the
    // catalogue has and no source asks for is a source that asks under
    // another name than the one it is translated under. (The engine's log
    // lines are for developers and stay English.)
    const QString lupdate = QStringLiteral("/usr/lib/qt6/bin/lupdate");
    LENMOSS_REQUIRE(QFileInfo::exists(lupdate) ? QString() : QStringLiteral("no lupdate (qt6-l10n-tools)"));
    const QDir source(QStringLiteral(LENMOSS_SOURCE_DIR));
    QStringList folders;
    for (const QString& folder : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder == QLatin1String("tools")
            || folder.startsWith(QLatin1String("build")) || !QFileInfo::exists(source.filePath(folder + QStringLiteral("/CMakeLists.txt"))))
            continue;
        if (!QDir(source.filePath(folder)).entryList({QStringLiteral("*.cpp")}, QDir::Files).isEmpty())
            folders << source.filePath(folder);
    }
    QVERIFY(folders.size() > 10);
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("app_zh_CN.ts"));
    QVERIFY(QFile::copy(source.filePath(QStringLiteral("translations/app_zh_CN.ts")), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess run;
    run.start(lupdate, QStringList{QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none")}
                           + folders + QStringList{QStringLiteral("-ts"), copy});
    QVERIFY2(run.waitForFinished(120000), "lupdate did not end in two minutes");
    const QByteArray told = run.readAllStandardOutput() + run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, told.constData());
    QVERIFY2(!told.contains("obsolete entries"), told.constData());
    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(updated.readAll());
    QStringList untranslated;
    static const QRegularExpression unfinished(
        QStringLiteral("<source>([^<]*)</source>\\s*<translation type=\"unfinished\">"));
    static const QRegularExpression logLine(QStringLiteral("^\\w+:: "));
    for (auto it = unfinished.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(1);
        if (!logLine.match(found).hasMatch())
            untranslated << found;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("not translated:\n  ") + untranslated.join(QStringLiteral("\n  "))));
}

LENMOSS_TEST_MAIN(tst_Languages)
#include "tst_languages.moc"
