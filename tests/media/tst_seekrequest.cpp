#include "seekrequest.h"
#include "testmain.h"

#include <QTest>

// One request at a time, asked by the learner or by the loop: which one
// the parsing thread carries out, where to, and which generation of the
// timeline it starts.
class tst_SeekRequest : public QObject
{
    Q_OBJECT
private slots:
    void whichRequestIsCarriedOut_data();
    void whichRequestIsCarriedOut();
    void aRequestDuringTheSeekComesNext();
    void aTargetPastTheMarkOutStartsTheSegment();
    void acceptedRunsUnderTheLock();
};

void tst_SeekRequest::whichRequestIsCarriedOut_data()
{
    // Two requests before the parsing thread takes one: 'l' a learner's
    // seek, 'j' a loop's jump back (it keeps the pictures).
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("keepsPictures");
    QTest::addColumn<int>("learnerGeneration");
    QTest::newRow("the learner's replaces the loop's") << "j" << "l" << qint64(200) << false << 2;
    QTest::newRow("the loop's does not replace the learner's") << "l" << "j" << qint64(100) << false << 1;
    QTest::newRow("the learner's newest place counts") << "l" << "l" << qint64(200) << false << 2;
    QTest::newRow("a second jump back is moot") << "j" << "j" << qint64(100) << true << 0;
}

void tst_SeekRequest::whichRequestIsCarriedOut()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(qint64, target);
    QFETCH(bool, keepsPictures);
    QFETCH(int, learnerGeneration);
    SeekRequest seeks;
    QVERIFY(!seeks.isPending());
    QVERIFY(seeks.ask(100, first == QLatin1String("j")));
    QCOMPARE(seeks.generation(), 1);
    const bool accepted = seeks.ask(200, second == QLatin1String("j"));
    QCOMPARE(accepted, target == 200);
    QCOMPARE(seeks.generation(), accepted ? 2 : 1);
    QVERIFY(seeks.isPending());
    QCOMPARE(seeks.isLearnersPending(), !keepsPictures);
    QCOMPARE(seeks.keepsPictures(), keepsPictures);
    QCOMPARE(seeks.learnerGeneration(), learnerGeneration);
    const SeekRequest::Order order = seeks.take(0, 1000);
    QCOMPARE(order.target, target);
    QVERIFY(!order.backward);
    seeks.finish(order.serial);
    QVERIFY(!seeks.isPending());
    QVERIFY(seeks.ask(300, true)); // nothing waits: a jump back is taken again
}

void tst_SeekRequest::aRequestDuringTheSeekComesNext()
{
    // Taken, then a newer one while the file is sought: finishing the
    // first leaves the second to be carried out, searched backward once.
    SeekRequest seeks;
    seeks.searchBackward();
    QVERIFY(seeks.ask(500, false));
    const SeekRequest::Order first = seeks.take(0, 1000);
    QVERIFY(first.backward);
    QVERIFY(seeks.ask(700, false));
    seeks.finish(first.serial);
    QVERIFY(seeks.isPending());
    const SeekRequest::Order second = seeks.take(0, 1000);
    QCOMPARE(second.target, qint64(700));
    QVERIFY(second.serial != first.serial);
    QVERIFY(second.backward); // not yet finished
    seeks.finish(second.serial);
    QVERIFY(!seeks.isPending());
    QVERIFY(seeks.ask(100, false));
    QVERIFY(!seeks.take(0, 1000).backward);
}

void tst_SeekRequest::aTargetPastTheMarkOutStartsTheSegment()
{
    SeekRequest seeks;
    QVERIFY(seeks.ask(900, false));
    // The mark out moved before 900 meanwhile.
    const SeekRequest::Order order = seeks.take(300, 600);
    QCOMPARE(order.target, qint64(300));
    QCOMPARE(seeks.target(), qint64(300)); // the decoders cut at it
    seeks.finish(order.serial);
    seeks.clear();
    QCOMPARE(seeks.target(), qint64(0));
    QVERIFY(!seeks.isPending());
}

void tst_SeekRequest::acceptedRunsUnderTheLock()
{
    // What goes with the request (the picture queue told that a seek comes)
    // happens before anyone can see it, and only when it is accepted.
    SeekRequest seeks;
    int ran = 0;
    bool pendingInside = true;
    QVERIFY(seeks.ask(100, false, [&] {
        ++ran;
        pendingInside = seeks.isPending();
    }));
    QCOMPARE(ran, 1);
    QVERIFY(!pendingInside);
    QVERIFY(!seeks.ask(200, true, [&] { ++ran; }));
    QCOMPARE(ran, 1);
}

LENMOSS_TEST_APPLESS_MAIN(tst_SeekRequest)
#include "tst_seekrequest.moc"
