#ifndef SMALLFILESYSTEM_H
#define SMALLFILESYSTEM_H

#include <QString>
#include <QTemporaryDir>

// A tmpfs of a few kilobytes, mounted over a temporary folder for one test
// where that is allowed (as root, on Linux), so that a full or read-only
// disk is real. Unmounted when this goes.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString& size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // False where no file system can be mounted here.
    bool isMounted() const { return mounted; }
    QString path() const { return folder.path(); }
    // Mounts it again read-only; true when done.
    bool makeReadOnly();

private:
    QTemporaryDir folder;
    bool mounted = false;
};

#endif // SMALLFILESYSTEM_H
