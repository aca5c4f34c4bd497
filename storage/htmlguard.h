#ifndef HTMLGUARD_H
#define HTMLGUARD_H

#include <QString>

// What a document may cost before the text engine sees it. The transcript
// beside a recording opens by itself, so a hostile page arrives without the
// learner choosing it: nested tables take exponential time to lay out,
// deep nesting overflows the stack, and a huge number of elements takes
// minutes. A dictation never needs any of that.
namespace htmlguard {

constexpr int maxTableNesting = 8;
constexpr int maxNesting = 100;
constexpr int maxElements = 200000;

// Why `html` is not shown, in the learner's words; empty when it may be.
QString refusal(const QString& html);

} // namespace htmlguard

#endif // HTMLGUARD_H
