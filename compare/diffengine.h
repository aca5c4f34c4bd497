#ifndef DIFFENGINE_H
#define DIFFENGINE_H

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// The difference between two texts, as segments present only in the first
// (Delete), only in the second (Insert) or in both (Equal): Myers' O(ND)
// algorithm in its middle-snake form, with the usual speed-ups, one time
// budget per comparison, and cleanups that make the result readable. Works
// on UTF-16 code units, case-sensitive. A new engine per comparison.
enum class DiffOp { Delete = 0, Insert = 1, Equal = 2 };

struct Diff {
    DiffOp operation;
    QString text;
    bool operator==(const Diff& other) const { return operation == other.operation && text == other.text; }
    bool operator!=(const Diff& other) const { return !(*this == other); }
};

using DiffList = QList<Diff>;

class DiffError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class DiffEngine
{
public:
    using Clock = std::chrono::steady_clock;

    float timeoutSeconds = 1.0f; // 0 or less: no time limit

    DiffList diff_main(const QString& text1, const QString& text2);
    DiffList diff_main(const QString& text1, const QString& text2, bool checkLines);
    DiffList diff_main(const QString& text1, const QString& text2, bool checkLines, Clock::time_point deadline);
    void diff_readable(DiffList& list);

    // Exposed for the tests.
    static int diff_commonHead(const QString& a, const QString& b);
    static int diff_commonTail(const QString& a, const QString& b);
    static int diff_tailHeadOverlap(const QString& a, const QString& b);
    static int diff_boundaryScore(const QString& one, const QString& two);
    static void diff_tidy(DiffList& list);
    static void diff_slideToBoundaries(DiffList& list);

private:
    struct SharedCore {
        QString a1, b1, a2, b2, mid;
    };
    struct LineCodes {
        QString codes1, codes2;
        QStringList lines;
    };

    // diff_main without the check for absent inputs, for the recursion.
    DiffList diff_run(const QString& text1, const QString& text2, bool checkLines, Clock::time_point deadline);
    DiffList diff_core(const QString& text1, const QString& text2, bool checkLines, Clock::time_point deadline);
    std::optional<SharedCore> diff_sharedCore(const QString& text1, const QString& text2) const;
    static std::optional<SharedCore> diff_sharedCoreAt(const QString& longText, const QString& shortText, int i);
    DiffList diff_lineLevel(const QString& text1, const QString& text2, Clock::time_point deadline);
    static LineCodes diff_linesToCodes(const QString& text1, const QString& text2);
    static QString diff_lineCodesOf(const QString& text, QStringList& lines, QHash<QString, int>& table, int maxLines);
    static void diff_codesToLines(DiffList& list, const QStringList& lines);
    DiffList diff_middleSnake(const QString& text1, const QString& text2, Clock::time_point deadline);
    DiffList diff_splitAtSnake(const QString& text1, const QString& text2, int x, int y, Clock::time_point deadline);
};

#endif // DIFFENGINE_H
