#ifndef PARAGRAPHSENTENCE_H
#define PARAGRAPHSENTENCE_H

class QTextBlock;

// Each paragraph of a transcript belongs to the sentence of the drill it
// was typed for, or to none. The number is the block's user state, which
// Qt keeps in the page it writes ("-qt-user-state") and reads back, so it
// lasts in the transcript file and the recovery journal; another program's
// page has none.
namespace paragraphsentence {

// -1 for none.
int of(const QTextBlock& block);
void set(QTextBlock block, int sentence);

} // namespace paragraphsentence

#endif // PARAGRAPHSENTENCE_H
