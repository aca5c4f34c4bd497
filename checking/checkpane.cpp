/*
 * Presents the outcome of a dictation check as rich text and offers the buttons that ask for
 * checks, hints, results and a reference text, each by emitting a signal. outcomeHtml turns an
 * Outcome into HTML: a score line with counts per mistake kind, the typed words styled by kind,
 * and the answer with untyped words marked and timed words made into word:N links. showOutcome
 * keeps the outcome and its word times, so a clicked link maps back to a time span and a palette
 * change can redraw. The "What Counts" menu reads and writes DictationChecker's normalisation. One
 * label serves for both hints and problems, told apart by its style sheet.
 */
#include "checkpane.h"

#include "contrast.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace checking {
namespace {

// Told apart without relying on red and green alone (an extra word is
// struck through, the others underlined). The colours are for a light
// page; on any other they are made as much lighter or darker as it takes
// to read at 4.5:1.
const QColor rightColour(0x1e, 0x7b, 0x34);
// The mistake kinds have their own colours, all passed through readableOn against the page colour
// before use.
const QColor misspeltColour(0xb3, 0x5c, 0x00);
const QColor alikeColour(0x7b, 0x3f, 0xa0);
const QColor formColour(0x1f, 0x5f, 0xa8);
const QColor orderColour(0x00, 0x6d, 0x77);

// The typed and answer texts are escaped before they go into markup. The answer word rides in the
// title attribute, so it shows as a tooltip.
QString styled(const CheckedWord& word, const QColor& page)
{
    const auto color = [&page](const QColor& wanted) { return readableOn(wanted, page).name(); };
    const QString typed = word.typed.toHtmlEscaped();
    const QString answer = word.answer.toHtmlEscaped();
    switch (word.kind) {
    case WordClass::Correct:
        // The multi-argument arg fills %1 and %2 in a single pass, so a "%2" typed by the learner
        // is never substituted again.
        return QStringLiteral("<span style=\"color:%2\">%1</span>").arg(typed, color(rightColour));
    case WordClass::Missing:
        return QStringLiteral("<span style=\"color:%1\">[…]</span>").arg(color(mistakeColour));
    case WordClass::Extra:
        return QStringLiteral("<span style=\"color:%2; text-decoration:line-through\">%1</span>")
            .arg(typed, color(mistakeColour));
    case WordClass::Misspelt:
        return QStringLiteral("<span style=\"color:%3; text-decoration:underline\" title=\"%2\">%1</span>")
            .arg(typed, answer, color(misspeltColour));
    case WordClass::SoundsAlike:
        return QStringLiteral("<span style=\"color:%3; text-decoration:underline\" title=\"%2\">%1</span>")
            .arg(typed, answer, color(alikeColour));
    case WordClass::WrongForm:
        return QStringLiteral("<span style=\"color:%3; text-decoration:underline\" title=\"%2\">%1</span>")
            .arg(typed, answer, color(formColour));
    case WordClass::WrongWord:
        return QStringLiteral("<span style=\"color:%3; text-decoration:underline\" title=\"%2\">%1</span>")
            .arg(typed, answer, color(mistakeColour));
    case WordClass::Order:
        return QStringLiteral("<span style=\"color:%3; text-decoration:overline underline\" title=\"%2\">%1</span>")
            .arg(typed, CheckPane::tr("in the other's place: %1").arg(answer), color(orderColour));
    }
    // The fallback, reached only by a kind no case above covers, is the escaped typed text without
    // styling.
    return typed;
}

} // namespace

QString CheckPane::outcomeHtml(const Outcome& outcome, const QPalette& palette)
{
    // Colours are made readable against the Base role, the background a text browser paints.
    const QColor page = palette.color(QPalette::Base);
    const CheckResult& result = outcome.result;
    QStringList counts;
    // The score's two numbers: the words right, and the words that count
    // (the answer's, and the extra ones a teacher counts as mistakes).
    const int extra = result.count(WordClass::Extra);
    // With 10 right, 12 answer words and 2 extra, this reads "10 of 14 words right (the answer's
    // 12 and the 2 extra)".
    if (extra == 0)
        counts << tr("%1 of %2 words right").arg(result.count(WordClass::Correct)).arg(result.answerWords());
    else
        counts << tr("%1 of %2 words right (the answer's %3 and the %4 extra)")
                      .arg(result.count(WordClass::Correct))
                      .arg(result.answerWords() + extra)
                      .arg(result.answerWords())
                      .arg(extra);
    // The strings are only marked for translation here and translated by tr at run time in this
    // context. The array's order is the order of the counts shown.
    const std::pair<WordClass, const char*> kinds[] = {
        {WordClass::WrongWord, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 wrong")},
        {WordClass::Missing, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 missing")},
        {WordClass::Misspelt, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 misspelt")},
        {WordClass::SoundsAlike, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 sounding alike")},
        {WordClass::WrongForm, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 in another form")},
        {WordClass::Order, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 in the wrong order")},
        {WordClass::Extra, QT_TRANSLATE_NOOP("checking::CheckPane", "%1 extra")},
    };
    for (const auto& [kind, text] : kinds) {
        // Kinds with no words are left out of the summary.
        if (const int n = result.count(kind))
            counts << tr(text).arg(n);
    }
    if (outcome.hints > 0)
        counts << tr("hints: %1").arg(outcome.hints);
    // A sentence index is zero-based and shown from 1. A negative index means the whole text was
    // checked.
    const QString what = outcome.sentence >= 0 ? tr("Sentence %1").arg(outcome.sentence + 1) : tr("The whole text");
    QString html = QStringLiteral("<p><b>%1: %2 %</b> &nbsp; %3</p>")
                       .arg(what)
                       .arg(result.score())
                       .arg(counts.join(QStringLiteral(" · ")));
    QStringList yours;
    for (const CheckedWord& word : result.words)
        yours << styled(word, page);
    html += QStringLiteral("<p>%1 %2</p>").arg(tr("Yours:"), yours.join(QLatin1Char(' ')));
    // The answer, the words not typed right marked.
    QVector<bool> right(result.answer.size(), false);
    // Only words typed right tick off an answer position. Extra words carry no answer index and
    // are skipped.
    for (const CheckedWord& word : result.words) {
        if (word.answerIndex >= 0 && word.kind == WordClass::Correct)
            right[word.answerIndex] = true;
    }
    // A word whose place in the recording is known is a link: a click plays
    // it alone.
    QStringList answer;
    bool heardAlone = false;
    for (int i = 0; i < result.answer.size(); ++i) {
        QString text = result.answer[i].text.toHtmlEscaped();
        if (!right[i])
            text = QStringLiteral("<b style=\"color:%2; text-decoration:underline\">%1</b>")
                       .arg(text, readableOn(mistakeColour, page).name());
        // When answerTimes is shorter than the answer, value(i) gives a default-constructed span.
        if (outcome.answerTimes.value(i).known()) {
            // The link wraps any mistake styling already applied, and takes the palette's link
            // colour made readable on the page.
            text = QStringLiteral("<a href=\"word:%1\" style=\"text-decoration:none; color:%3\">%2</a>")
                       .arg(i)
                       .arg(text, readableOn(palette.color(QPalette::Link), page).name());
            heardAlone = true;
        }
        answer << text;
    }
    html += QStringLiteral("<p>%1 %2</p>").arg(tr("Answer:"), answer.join(QLatin1Char(' ')));
    if (heardAlone)
        html += QStringLiteral("<p><small>%1</small></p>").arg(tr("Click a word of the answer to hear it alone."));
    if (outcome.referenceSentences > 0) {
        // Against a reference: only the part typed so far counts.
        const int left = outcome.referenceSentences - outcome.referenceTyped;
        html += QStringLiteral("<p>%1</p>").arg(
            left > 0 ? tr("Checked: the %1 of %2 sentences of the reference you have typed so far; %3 to go.")
                           .arg(outcome.referenceTyped)
                           .arg(outcome.referenceSentences)
                           .arg(left)
                     : tr("Checked: all %1 sentences of the reference.").arg(outcome.referenceSentences));
    }
    if (!outcome.notKept.isEmpty())
        html += QStringLiteral("<p style=\"color:%2\">%1</p>")
                    .arg(outcome.notKept.toHtmlEscaped(), readableOn(mistakeColour, page).name());
    return html;
}

CheckPane::CheckPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Two short rows, so that the pane never needs more width than the
    // editor has: the check and its hints, then the lesson's tools.
    auto* buttons = new QHBoxLayout;
    auto* tools = new QHBoxLayout;
    // The lambda captures `row` by reference, so each new button goes into whichever row `row`
    // points at when it is made. Switching `row` to `tools` below moves later buttons to the
    // second row.
    QHBoxLayout* row = buttons;
    const auto button = [this, &row](const QString& text, const QString& tip, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        return b;
    };
    connect(button(tr("Check"), tr("Check the sentence you are typing against its answer (Ctrl+Return)"), "check"),
            &QToolButton::clicked, this, &CheckPane::checkRequested);
    connect(button(tr("First Letters"), tr("The first letters of the next word you have not got right (Ctrl+1)"),
                   "firstLetters"),
            &QToolButton::clicked, this, [this] { emit hintRequested(Hint::FirstLetters); });
    connect(button(tr("Next Word"), tr("The next word you have not got right (Ctrl+2)"), "nextWord"),
            &QToolButton::clicked, this, [this] { emit hintRequested(Hint::NextWord); });
    connect(button(tr("Show Answer"), tr("The whole answer (Ctrl+3)"), "wholeAnswer"), &QToolButton::clicked, this,
            [this] { emit hintRequested(Hint::WholeAnswer); });
    hearWord = button(tr("Hear the Word"), tr("The next word you have not got right, played alone (Ctrl+4)"),
                      "hearWord");
    // offerHearingWords shows it once the lesson has word times.
    hearWord->hide(); // until the lesson's words have times
    connect(hearWord, &QToolButton::clicked, this, [this] { emit hintRequested(Hint::HearWord); });
    buttons->addStretch(1);
    row = tools;
    connect(button(tr("Lesson Results…"), tr("Every sentence checked, the words missed most, day by day"),
                   "lessonResults"),
            &QToolButton::clicked, this, &CheckPane::resultsRequested);
    connect(button(tr("Reference Text…"),
                   tr("A text file to check the whole transcript against, for recordings without subtitles"),
                   "reference"),
            &QToolButton::clicked, this, &CheckPane::referenceRequested);

    // What counts: the normalisations, each a switch.
    QToolButton* countingButton =
        button(tr("What Counts"), tr("What the check does not count against you"), "counting");
    countingButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(countingButton);
    menu->setTitle(tr("What Counts"));
    counting = menu;
    struct Choice {
        QString text;
        // A pointer to one bool member of Normalisation, so one loop serves all six switches.
        bool Normalisation::*field;
    };
    const Choice choices[] = {
        {tr("Ignore Capital Letters"), &Normalisation::caseFolded},
        {tr("Ignore Punctuation"), &Normalisation::punctuation},
        {tr("Curly and Straight Quotes Alike"), &Normalisation::quotes},
        {tr("Hyphens and Dashes Alike"), &Normalisation::dashes},
        {tr("Numbers in Digits or Words Alike"), &Normalisation::numbers},
        {tr("Other Writings of the Same Thing Alike ($5, Five Dollars; Colour, Color)"), &Normalisation::writings},
    };
    for (const Choice& choice : choices) {
        QAction* action = menu->addAction(choice.text);
        action->setCheckable(true);
        const auto field = choice.field;
        // Before the menu opens, each tick is synced from the current global normalisation, so
        // changes made elsewhere show up. setChecked emits toggled only when the state changes,
        // and the handler then writes back the value just read.
        connect(menu, &QMenu::aboutToShow, action, [action, field] {
            action->setChecked(DictationChecker::normalisation().*field);
        });
        // The whole normalisation is read, only this member is changed, and it is written back, so
        // the other switches keep their values.
        connect(action, &QAction::toggled, this, [field](bool on) {
            Normalisation chosen = DictationChecker::normalisation();
            chosen.*field = on;
            DictationChecker::setNormalisation(chosen);
        });
    }
    countingButton->setMenu(menu);
    tools->addStretch(1);
    layout->addLayout(buttons);
    layout->addLayout(tools);

    hintLine = new QLabel(this);
    hintLine->setObjectName(QStringLiteral("hint"));
    hintLine->setWordWrap(true);
    hintLine->hide();
    layout->addWidget(hintLine);
    view = new QTextBrowser(this);
    view->setObjectName(QStringLiteral("outcome"));
    view->setAccessibleName(tr("Check Results"));
    view->setMinimumHeight(90);
    view->setPlaceholderText(tr("Type the sentence you hear, then Ctrl+Return to check it."));
    // A word of the answer is a link (Tab reaches it, Return follows it):
    // played, never opened.
    view->setOpenLinks(false);
    connect(view, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        bool number = false;
        // "word:3" gives 3. Any other scheme, or a part after the colon that is not a number, is
        // ignored.
        const int word = link.toString().section(QLatin1Char(':'), 1).toInt(&number);
        if (link.scheme() != QLatin1String("word") || !number)
            return;
        // The times are looked up in the copy kept by showOutcome, not in the HTML. An index out
        // of range gives a default span.
        const WordSpan span = shownTimes.value(word);
        if (span.known())
            emit wordRequested(span.start, span.end);
    });
    layout->addWidget(view);
}

QString CheckPane::shownHtml() const
{
    return view->toHtml();
}

void CheckPane::clear()
{
    view->clear();
    shownTimes.clear();
    // Dropping the outcome keeps a later palette change from redrawing the cleared result.
    shown.reset();
    hintLine->hide();
}

void CheckPane::offerHearingWords(bool offered)
{
    hearWord->setVisible(offered);
}

void CheckPane::showOutcome(const Outcome& outcome)
{
    hintLine->hide();
    shownTimes = outcome.answerTimes;
    // The whole outcome is kept so that changeEvent can rebuild the HTML with new colours.
    shown = outcome;
    view->setHtml(outcomeHtml(outcome, view->palette()));
}

void CheckPane::changeEvent(QEvent* event)
{
    // Another palette (the desktop went dark): the words in colours that
    // read on it.
    if (event->type() == QEvent::PaletteChange) {
        // Only a shown outcome is redrawn. A problem message is told from a hint by its non-empty
        // style sheet, and showing it again recomputes its colour against the new window colour.
        if (shown)
            view->setHtml(outcomeHtml(*shown, view->palette()));
        if (!hintLine->styleSheet().isEmpty())
            showProblem(hintLine->text());
    }
    QWidget::changeEvent(event);
}

void CheckPane::showHint(const QString& hint)
{
    hintLine->setText(tr("Hint: %1").arg(hint));
    // An empty style sheet drops any problem colour and marks the line as a hint for changeEvent.
    hintLine->setStyleSheet(QString());
    hintLine->show();
}

void CheckPane::showProblem(const QString& message)
{
    hintLine->setText(message);
    hintLine->setStyleSheet(
        QStringLiteral("color: %1").arg(readableOn(mistakeColour, hintLine->palette().color(QPalette::Window)).name()));
    hintLine->show();
}

} // namespace checking
