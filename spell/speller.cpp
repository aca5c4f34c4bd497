#include "speller.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <hunspell.hxx>

Speller::Speller(const QString& dictionaryPath, const QString& userDictionary)
    : userDictionaryPath(userDictionary)
{
    const QString dicPath = dictionaryPath + QStringLiteral(".dic");
    const QString affPath = dictionaryPath + QStringLiteral(".aff");
    if (QFileInfo(affPath).isReadable() && QFileInfo(dicPath).isReadable())
        engine = std::make_unique<Hunspell>(affPath.toLocal8Bit().constData(), dicPath.toLocal8Bit().constData());
    else
        qDebug().noquote() << "No dictionary at" << dictionaryPath << "- spelling is not checked.";

    QFile aff(affPath);
    if (aff.open(QIODevice::ReadOnly)) {
        static const QRegularExpression setLine(QStringLiteral("^\\s*SET\\s+([A-Z0-9\\-]+)\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
        QTextStream stream(&aff);
        QString line;
        while (stream.readLineInto(&line) && !line.isEmpty()) {
            const QRegularExpressionMatch match = setLine.match(line);
            if (match.hasMatch()) {
                encodingName = match.captured(1);
                qDebug().noquote() << "Encoding set to" << encodingName;
                break;
            }
        }
    }
    codec = QTextCodec::codecForName(encodingName.toLatin1());
    if (!codec) {
        qDebug().noquote() << "No codec for the dictionary encoding" << encodingName << "- using UTF-8";
        codec = QTextCodec::codecForName("UTF-8");
    }

    if (userDictionaryPath.isEmpty()) {
        qDebug("User dictionary not set.");
        return;
    }
    QFile user(userDictionaryPath);
    if (!user.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "User dictionary in" << userDictionaryPath << "could not be opened";
        return;
    }
    QTextStream stream(&user);
    QString word;
    while (stream.readLineInto(&word) && !word.isEmpty())
        addWord(word);
}

Speller::~Speller() = default;

std::string Speller::encode(const QString& word) const
{
    return codec->fromUnicode(word).toStdString();
}

bool Speller::spell(const QString& word)
{
    if (!engine)
        return true;
    return engine->spell(encode(word));
}

QStringList Speller::suggest(const QString& word)
{
    QStringList result;
    if (!engine)
        return result;
    for (const std::string& suggestion : engine->suggest(encode(word)))
        result.append(codec->toUnicode(suggestion.data(), static_cast<int>(suggestion.size())));
    return result;
}

void Speller::addWord(const QString& word)
{
    if (engine)
        engine->add(encode(word));
}

bool Speller::addToUserDictionary(const QString& word)
{
    addWord(word);
    if (userDictionaryPath.isEmpty()) {
        qDebug("User dictionary not set.");
        return false;
    }
    QFile user(userDictionaryPath);
    if (!user.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "User dictionary in" << userDictionaryPath
                             << "could not be opened for appending a new word";
        return false;
    }
    QTextStream stream(&user);
    stream << word << '\n';
    stream.flush();
    return stream.status() == QTextStream::Ok && user.error() == QFileDevice::NoError;
}
