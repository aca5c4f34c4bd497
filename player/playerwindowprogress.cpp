// The progress window from the player, and the words missed most heard
// again from it: the recording opened where the word was last missed, the
// word alone where its times are known, else its sentence.

#include "playerwindow.h"

#include "dictationchecker.h"
#include "lessoncontroller.h"
#include "lessonstore.h"
#include "progresswindow.h"
#include "sentencedrill.h"

#include <QFileInfo>

namespace {

using checking::bareWord;

// The sentence of `drilled` nearest `hint` whose answer has `word`; -1
// where none has.
int sentenceWith(const drill::SentenceDrill& drilled, const QString& word, int hint)
{
    int best = -1;
    for (int i = 0; i < drilled.count(); ++i) {
        const QStringList words = drilled.answer(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool has = std::any_of(words.begin(), words.end(), [&](const QString& w) { return bareWord(w) == word; });
        if (has && (best < 0 || std::abs(i - hint) < std::abs(best - hint)))
            best = i;
    }
    return best;
}

} // namespace

void PlayerWindow::showProgress()
{
    // Shown anew: the figures of now.
    if (auto* open = findChild<progress::ProgressWindow*>(QStringLiteral("progress")))
        open->close();
    if (!lesson->store()) {
        showNotice(tr("Your progress cannot be shown: the lesson data cannot be read."));
        return;
    }
    auto* window = new progress::ProgressWindow(progress::ProgressData::read(*lesson->store(), QDate::currentDate()),
                                                this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &progress::ProgressWindow::hearRequested, this, &PlayerWindow::hearMissedWord);
    window->show();
    window->raise();
    window->activateWindow();
}

void PlayerWindow::hearMissedWord(const MissedWord& missed)
{
    const QFileInfo file(missed.path);
    if (!file.isFile()) {
        showNotice(tr("%1 is moved or gone: open it where it is now to hear its words again.").arg(file.fileName()));
        return;
    }
    if (QFileInfo(lesson->recording()) != file && !openFile(file.absoluteFilePath()))
        return;
    const QString path = file.absoluteFilePath();
    const QString word = bareWord(missed.word);
    whenSentencesFound([this, path, word, hint = missed.sentence] {
        if (lesson->recording() != path || !media)
            return;
        drill::SentenceDrill* drilled = lesson->drill();
        const int sentence = sentenceWith(*drilled, word, hint);
        if (sentence < 0) {
            showNotice(tr("“%1” is in none of this recording's sentences now.").arg(word));
            return;
        }
        for (const align::TimedWord& said : drilled->wordsOf(sentence)) {
            if (bareWord(said.text) == word) {
                drilled->hearAlone(said.start, said.end);
                showNotice(tr("“%1”, alone, from sentence %2.").arg(word).arg(sentence + 1));
                return;
            }
        }
        // Subtitles give no word times: the sentence it is in.
        drilled->go(sentence);
        showNotice(tr("“%1” is in sentence %2 (its words alone have no times in this recording).")
                       .arg(word)
                       .arg(sentence + 1));
    });
}
