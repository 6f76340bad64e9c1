#include "app/MyApp.h"
#include "controls/Toast.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/StoreHealth.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

// A store that cannot save, as the user meets it: a process of its own, since the shared
// store and the notice last for the run.
class StoreNoticeTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toldOnceAndNothingLost();
};

void StoreNoticeTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
}

void StoreNoticeTest::cleanupTestCase()
{
    TestSupport::removeStore();
    QDir().rmdir(SettingsStore::defaultPath() + u"-wal"_s);
}

// A healthy store whose -wal file cannot be made (as on a full disk) keeps its values and
// its place; the user is told once, and the changes of the run read back.
void StoreNoticeTest::toldOnceAndNothingLost()
{
    const QString path = SettingsStore::defaultPath();
    const auto movedAside = [&] {
        return QDir(QFileInfo(path).absolutePath()).entryList({u"*.damaged-*"_s}).size();
    };
    const auto movedBefore = movedAside();
    {
        SettingsStore s(path);
        s.setInteger(u"cachedCheck"_s, 5);
    }
    QVERIFY(QDir().mkpath(path + u"-wal"_s));

    auto root = TestSupport::startRoot();
    const QString notice = u"Settings cannot be saved: changes made now are lost when Tarvix closes."_s;
    QTRY_COMPARE(Toast::visibleTexts(), QStringList{notice});
    auto &pref = *Global::instance().pref;
    QVERIFY(!pref.canSave());
    QCOMPARE(pref.integer(u"cachedCheck"_s), std::optional<qint64>(5));
    pref.setInteger(u"cachedCheck"_s, 9);
    SettingsStore(path).removeName(u"cachedTvState"_s);
    QCOMPARE(pref.integer(u"cachedCheck"_s), std::optional<qint64>(9));
    QTRY_VERIFY(Toast::visibleTexts().isEmpty());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(movedAside(), movedBefore);
}

TARVIX_TEST_MAIN(StoreNoticeTest)
#include "test_store_notice.moc"
