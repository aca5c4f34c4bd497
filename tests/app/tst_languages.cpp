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
#include <QRegularExpression>
#include <QStandardPaths>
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

LENMOSS_TEST_MAIN(tst_Languages)
#include "tst_languages.moc"
