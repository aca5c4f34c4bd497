/*
 * Turns drill settings into translated text, all under the translation context "drillchoices".
 */
#include "drillchoices.h"

#include <QCoreApplication>

namespace drillchoices {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("drillchoices", text);
}

} // namespace

QString repeatsName(int repeats)
{
    // 0 reads "Always" and 1 reads "Once"; every other count, negative included, fills %1.
    return repeats == 0 ? tr("Always") : repeats == 1 ? tr("Once") : tr("%1 Times").arg(repeats);
}

QString noPauseName()
{
    return tr("None");
}

QString afterName(bool advance)
{
    return advance ? tr("Go On to the Next") : tr("Stay on the Sentence");
}

} // namespace drillchoices
