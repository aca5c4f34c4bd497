#include "paragraphsentence.h"

#include <QTextBlock>

namespace paragraphsentence {
namespace {

// Nothing a learner drills reaches this many sentences: a larger state in
// a page is not ours.
constexpr int mostSentences = 1000000;

} // namespace

int of(const QTextBlock& block)
{
    const int state = block.isValid() ? block.userState() : -1;
    return state >= 0 && state < mostSentences ? state : -1;
}

void set(QTextBlock block, int sentence)
{
    if (block.isValid())
        block.setUserState(sentence >= 0 && sentence < mostSentences ? sentence : -1);
}

} // namespace paragraphsentence
