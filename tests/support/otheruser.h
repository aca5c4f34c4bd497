#ifndef OTHERUSER_H
#define OTHERUSER_H

#include <QString>
#include <QStringList>

class QProcess;

// A second real user of this machine, for a test that runs as root: made
// with useradd when this is made, and removed with every process of theirs
// when it goes. Elsewhere (not root, no useradd or runuser) it is not
// valid, and why() says so.
class OtherUser
{
public:
    explicit OtherUser(const QString& name);
    ~OtherUser();
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool isValid() const { return made; }
    QString why() const { return reason; }
    QString name() const { return user; }
    // The user's number, -1 when not valid.
    int uid() const { return id; }

    // Gives `path` to the user.
    bool own(const QString& path) const;
    // Starts `program` as the user, with the environment `environment`
    // (NAME=value entries) added to the few runuser passes on.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QStringList& environment = {}) const;

private:
    QString user;
    QString reason;
    int id = -1;
    bool made = false;
};

#endif // OTHERUSER_H
