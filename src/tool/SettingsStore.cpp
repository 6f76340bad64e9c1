#include "tool/SettingsStore.h"

#include "tool/JsonText.h"
#include "tool/Sealing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {
constexpr int kindText = 0;
constexpr int kindInt = 1;
} // namespace

SettingsStore::SettingsStore(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("tarvix-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_open = openFile();
    if (!m_open) {
        // Keep a damaged file for inspection rather than overwrite it.
        QFile::rename(m_path, m_path + QStringLiteral(".damaged-")
                                  + QString::number(QDateTime::currentSecsSinceEpoch()));
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        m_open = openFile();
    }
}

SettingsStore::~SettingsStore()
{
    {
        auto d = db();
        if (d.isValid())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString SettingsStore::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + QStringLiteral("/settings.sqlite");
}

std::shared_ptr<SettingsStore> SettingsStore::openDefault()
{
    return std::make_shared<SettingsStore>(defaultPath());
}

bool SettingsStore::openFile()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    auto d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(m_path);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!d.open())
        return false;
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    // With WAL, NORMAL never corrupts the file; a power cut may lose the last write only, and
    // a channel change is not kept waiting for the disk.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ("
                               "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                               "text_value TEXT, int_value INTEGER)")))
        return false;
    // A file that opens but is not a store of ours (or is corrupt) fails this read.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM prefs")))
        return false;
    return true;
}

QSqlDatabase SettingsStore::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool SettingsStore::isOpen() const
{
    return m_open;
}

std::optional<QString> SettingsStore::getString(const QString &key) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT text_value FROM prefs WHERE key = ? AND kind = ?"));
    q.addBindValue(key);
    q.addBindValue(kindText);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

std::optional<qint64> SettingsStore::getInt(const QString &key) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT int_value FROM prefs WHERE key = ? AND kind = ?"));
    q.addBindValue(key);
    q.addBindValue(kindInt);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

void SettingsStore::setString(const QString &key, const QString &value)
{
    if (!m_open)
        return;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, text_value, int_value) VALUES (?, ?, ?, NULL)"));
    q.addBindValue(key);
    q.addBindValue(kindText);
    q.addBindValue(value);
    q.exec();
}

void SettingsStore::setInt(const QString &key, qint64 value)
{
    if (!m_open)
        return;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, text_value, int_value) VALUES (?, ?, NULL, ?)"));
    q.addBindValue(key);
    q.addBindValue(kindInt);
    q.addBindValue(value);
    q.exec();
}

void SettingsStore::remove(const QString &key)
{
    if (!m_open)
        return;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
    q.addBindValue(key);
    q.exec();
}

bool SettingsStore::contains(const QString &key) const
{
    if (!m_open)
        return false;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT 1 FROM prefs WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next();
}

QString SettingsStore::storedKey(const QString &name)
{
    return md5Encode(name);
}

QString SettingsStore::sealedText(const QString &name) const
{
    const auto stored = text(name);
    if (!stored || stored->isEmpty())
        return {};
    return aesDecode(*stored);
}

void SettingsStore::setSealedText(const QString &name, const QString &plain)
{
    setText(name, aesEncode(plain));
}

std::optional<QJsonArray> SettingsStore::sealedArray(const QString &name) const
{
    const QString plain = sealedText(name);
    if (plain.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(plain.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

std::optional<QJsonObject> SettingsStore::sealedObject(const QString &name) const
{
    const QString plain = sealedText(name);
    if (plain.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(plain.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void SettingsStore::setSealedJson(const QString &name, const QString &compactJson)
{
    setSealedText(name, compactJson);
}

void SettingsStore::setSealedList(const QString &name, const QStringList &elements)
{
    if (elements.isEmpty()) {
        removeName(name);
        return;
    }
    setSealedJson(name, JsonText::array(elements));
}
