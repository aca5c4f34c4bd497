/*
 * Declares the lcMedia logging category that playback uses to warn when reading a file fails.
 */
#ifndef MEDIALOG_H
#define MEDIALOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

#endif // MEDIALOG_H
