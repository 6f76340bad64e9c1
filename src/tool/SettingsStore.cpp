#include "tool/SettingsStore.h"

#include "tool/JsonText.h"
#include "tool/PrivateFiles.h"
#include "tool/Sealing.h"
#include "tool/StoreHealth.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace {
constexpr int kindText = 0;
constexpr int kindInt = 1;

// SQLite's primary result codes that mean the file itself is broken.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteNotADatabase = 26;

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int sqliteReadOnly = 8;

// The owner has taken the write right away: the store is kept as it is, whoever runs Tarvix
// (root could write it all the same).
bool madeReadOnly(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !(info.permissions() & QFileDevice::WriteOwner);
}

// A value written to a store that could not take it: kept for this run. No value: removed.
struct Unsaved {
    int kind = kindText;
    std::optional<QVariant> value;
};

// Per store file, by stored key; shared by every handle on that file.
QHash<QString, QHash<QString, Unsaved>> &unsavedByFile()
{
    static auto *map = new QHash<QString, QHash<QString, Unsaved>>;
    return *map;
}

const Unsaved *findUnsaved(const QString &path, const QString &key)
{
    const auto &files = unsavedByFile();
    const auto file = files.constFind(path);
    if (file == files.constEnd())
        return nullptr;
    const auto value = file->constFind(key);
    return value == file->constEnd() ? nullptr : &*value;
}

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString describe(const QSqlError &error)
{
    return error.nativeErrorCode() + QLatin1Char(' ') + error.text();
}
} // namespace

SettingsStore::SettingsStore(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_connection(QStringLiteral("tarvix-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    int code = madeReadOnly(m_path) ? sqliteReadOnly : openFile(Mode::ReadWrite);
    if (code == sqliteNotADatabase || code == sqliteCorrupt) {
        // Keep a damaged file for inspection rather than overwrite it.
        QFile::rename(m_path, m_path + QStringLiteral(".damaged-")
                                  + QString::number(QDateTime::currentSecsSinceEpoch()));
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        code = openFile(Mode::ReadWrite);
    }
    if (code == 0) {
        m_open = true;
        restrictAccess();   // the -wal and -shm files exist now
        return;
    }
    // A full disk, a read-only or busy file: the user's values are still in it. Read what can
    // be read without writing anything; a busy file is read past its locks.
    const int failure = code;
    if (code != sqliteBusy && code != sqliteLocked)
        code = openFile(Mode::ReadOnly);
    if (code != 0)
        code = openFile(Mode::Immutable);
    m_open = code == 0;
    m_readOnly = true;
    cannotSave(QStringLiteral("%1 opened read-only (SQLite code %2)").arg(m_path).arg(failure));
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

void SettingsStore::restrictAccess() const
{
    // Saved sources hold passwords: the folder and every file of the store are the owner's.
    // A right the owner took away (a store made read-only) is never given back.
    PrivateFiles::narrowToOwner(QFileInfo(m_path).absolutePath());
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo(m_path + suffix).isFile())
            PrivateFiles::narrowToOwner(m_path + suffix);
    }
}

int SettingsStore::openFile(Mode mode)
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    auto d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (mode == Mode::ReadWrite) {
        PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
        // SQLite gives the -wal and -shm files the mode of the store file: create that with
        // the owner's rights alone before SQLite does, whatever the umask.
        if (!QFileInfo::exists(m_path)) {
            QFile create(m_path);
            create.open(QIODevice::WriteOnly, ownerOnlyFile);
        }
        restrictAccess();
    }
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (mode == Mode::Immutable) {
        // The file is read as it is on disk, without locks or its -wal file.
        QUrl uri = QUrl::fromLocalFile(m_path);
        uri.setQuery(QStringLiteral("immutable=1"));
        d.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        options += QStringLiteral(";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
    } else {
        d.setDatabaseName(m_path);
        if (mode == Mode::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    d.setConnectOptions(options);
    if (!d.open())
        return primaryCode(d.lastError());
    QSqlQuery q(d);
    if (mode == Mode::ReadWrite) {
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return primaryCode(q.lastError());
        // With WAL, NORMAL never corrupts the file; a power cut may lose the last write only,
        // and a channel change is not kept waiting for the disk.
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ("
                                   "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                                   "text_value TEXT, int_value INTEGER)")))
            return primaryCode(q.lastError());
    }
    // A file that opens but is not a store of ours (or is corrupt) fails this read.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM prefs")))
        return primaryCode(q.lastError());
    return 0;
}

QSqlDatabase SettingsStore::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool SettingsStore::isOpen() const
{
    return m_open;
}

void SettingsStore::cannotSave(const QString &reason)
{
    StoreHealth::instance().reportCannotSave(reason);
}

std::optional<QString> SettingsStore::getString(const QString &key) const
{
    if (const Unsaved *unsaved = findUnsaved(m_path, key)) {
        if (unsaved->kind != kindText || !unsaved->value)
            return std::nullopt;
        return unsaved->value->toString();
    }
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
    if (const Unsaved *unsaved = findUnsaved(m_path, key)) {
        if (unsaved->kind != kindInt || !unsaved->value)
            return std::nullopt;
        return unsaved->value->toLongLong();
    }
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

void SettingsStore::write(QSqlQuery &query, const QString &key, std::optional<QVariant> value, int kind)
{
    if (!m_readOnly) {
        if (query.exec()) {
            if (auto file = unsavedByFile().find(m_path); file != unsavedByFile().end())
                file->remove(key);
            return;
        }
        m_writeFailed = true;
        cannotSave(describe(query.lastError()));
    }
    unsavedByFile()[m_path].insert(key, Unsaved{kind, std::move(value)});
}

void SettingsStore::setString(const QString &key, const QString &value)
{
    QSqlQuery q(db());
    if (!m_readOnly) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, text_value, int_value) VALUES (?, ?, ?, NULL)"));
        q.addBindValue(key);
        q.addBindValue(kindText);
        q.addBindValue(value);
    }
    write(q, key, QVariant(value), kindText);
}

void SettingsStore::setInt(const QString &key, qint64 value)
{
    QSqlQuery q(db());
    if (!m_readOnly) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, text_value, int_value) VALUES (?, ?, NULL, ?)"));
        q.addBindValue(key);
        q.addBindValue(kindInt);
        q.addBindValue(value);
    }
    write(q, key, QVariant(value), kindInt);
}

void SettingsStore::remove(const QString &key)
{
    QSqlQuery q(db());
    if (!m_readOnly) {
        q.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
        q.addBindValue(key);
    }
    write(q, key, std::nullopt, kindText);
}

bool SettingsStore::contains(const QString &key) const
{
    if (const Unsaved *unsaved = findUnsaved(m_path, key))
        return unsaved->value.has_value();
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
