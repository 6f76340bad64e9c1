#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
class QVariant;

// One handle of the persistent key-value store: text and integer values under text keys,
// in one SQLite file (WAL, one autocommit statement per write). Several handles may be open
// on the same file; a value written through one is visible to every later read through any.
// The file, its -wal and -shm files and its folder are readable by their owner only.
// UI thread only. Reads of a broken store read as absent.
//
// A store that cannot keep changes (a full disk, a read-only or busy file) still takes them:
// they are kept in memory for this run, shared by every handle on the same file, and read
// back as written; canSave() turns false and StoreHealth hears of it.
class SettingsStore final {
public:
    // Opens (creating if needed) the store file at path. A file that SQLite finds is not a
    // database or is corrupt is moved aside to "<path>.damaged-<time>" and a fresh store is
    // started. Any other failure keeps the file: the store then reads what it can of it,
    // read-only.
    explicit SettingsStore(const QString &path);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The product's store file in the application data folder.
    static QString defaultPath();
    // Opens a handle on the product's store file.
    static std::shared_ptr<SettingsStore> openDefault();

    // Whether stored values can be read from the file.
    bool isOpen() const;
    // False when the file was opened read-only or a write failed: changes live until exit.
    bool canSave() const { return !m_readOnly && !m_writeFailed; }
    QString path() const { return m_path; }

    // Raw access by stored key.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void remove(const QString &key);
    bool contains(const QString &key) const;

    // Access by logical name: the stored key is md5Encode(name).
    std::optional<QString> text(const QString &name) const { return getString(storedKey(name)); }
    std::optional<qint64> integer(const QString &name) const { return getInt(storedKey(name)); }
    void setText(const QString &name, const QString &value) { setString(storedKey(name), value); }
    void setInteger(const QString &name, qint64 value) { setInt(storedKey(name), value); }
    void removeName(const QString &name) { remove(storedKey(name)); }

    // Sealed values under a logical name. An absent value, one that does not unseal, and one
    // that unseals to "" all read as "" (nothing stored).
    QString sealedText(const QString &name) const;
    void setSealedText(const QString &name, const QString &plain);
    // Sealed JSON: nullopt when nothing is stored or the text is not JSON of that shape.
    std::optional<QJsonArray> sealedArray(const QString &name) const;
    std::optional<QJsonObject> sealedObject(const QString &name) const;
    // Seals and stores compact JSON text (see JsonText).
    void setSealedJson(const QString &name, const QString &compactJson);
    // A sealed list of raw JSON elements: an empty list removes the key instead of storing "[]".
    void setSealedList(const QString &name, const QStringList &elements);

    static QString storedKey(const QString &name);

private:
    enum class Mode { ReadWrite, ReadOnly, Immutable };
    // 0 when opened, else SQLite's primary result code of the failure.
    int openFile(Mode mode);
    void restrictAccess() const;
    QSqlDatabase db() const;
    // Runs a prepared write; a store that cannot take it keeps the value in memory.
    void write(QSqlQuery &query, const QString &key, std::optional<QVariant> value, int kind);
    void cannotSave(const QString &reason);

    QString m_path;
    QString m_connection;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_writeFailed = false;
};
