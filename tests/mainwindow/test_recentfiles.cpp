#include "MainWindowTestKit.h"
#include "cRegistry.h"
#include "clsMRU.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString Stored(const QString& name)
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\TOVA\\Quillmere\\MRU");
    reg.ValueKey = name;
    reg.ValueType = REG_SZ;
    return reg.Value().toString();
}
}

class TestRecentFiles : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

    // A file of the test folder, made when asked to.
    QString file(const QString& name, bool make = true)
    {
        const QString path = dir.filePath(name);
        if (make) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        return path;
    }

private slots:

    void firstFileTakesSlotA()
    {
        clsMRU().AddFile(file(QStringLiteral("One.qmap")));
        QCOMPARE(Stored(QStringLiteral("a")), file(QStringLiteral("One.qmap")));
        QCOMPARE(Stored(QStringLiteral("Order")), QStringLiteral("a"));
    }

    // Linux file names are case-sensitive: a path in another case is another file, and every
    // path keeps the case it was added with.
    void pathsKeepTheirCaseAndCompareExactly()
    {
        clsMRU mru;
        const QString lower = file(QStringLiteral("plan.qmap"));
        const QString upper = file(QStringLiteral("Plan.qmap"));
        mru.AddFile(lower);
        mru.AddFile(upper);
        mru.AddFile(lower);
        QCOMPARE(Stored(QStringLiteral("a")), lower);
        QCOMPARE(Stored(QStringLiteral("b")), upper);
        QCOMPARE(Stored(QStringLiteral("Order")), QStringLiteral("ab"));
        QCOMPARE(mru.GetFiles(4, 1), (QStringList{lower, upper}));
    }

    void fullListReusesTheLeastRecentSlot()
    {
        clsMRU mru;
        for (int i = 0; i < 26; ++i)
            mru.AddFile(file(QStringLiteral("m%1.qmap").arg(i)));
        QCOMPARE(Stored(QStringLiteral("Order")), QStringLiteral("zyxwvutsrqponmlkjihgfedcba"));
        mru.AddFile(file(QStringLiteral("new.qmap")));
        QCOMPARE(Stored(QStringLiteral("a")), file(QStringLiteral("new.qmap")));
        QCOMPARE(Stored(QStringLiteral("Order")), QStringLiteral("azyxwvutsrqponmlkjihgfedcb"));
    }

    void filePositionsCountFromOne()
    {
        clsMRU mru;
        for (const char* name : {"a.qmap", "b.qmap", "c.qmap"})
            mru.AddFile(file(QString::fromLatin1(name)));
        QCOMPARE(Stored(QStringLiteral("Order")), QStringLiteral("cba"));
        QCOMPARE(mru.File(1), file(QStringLiteral("c.qmap")));
        QCOMPARE(mru.File(3), file(QStringLiteral("a.qmap")));
        QCOMPARE(mru.File(4), QString());
        QCOMPARE(mru.File2(QStringLiteral("b")), file(QStringLiteral("b.qmap")));
    }

    // A deleted file is skipped where it stands; no later file moves up into the four.
    void getFilesSkipsMissingFiles()
    {
        clsMRU mru;
        QStringList added;
        for (int i = 6; i >= 1; --i) {
            added.prepend(file(QStringLiteral("Map%1.qmap").arg(i)));
            mru.AddFile(added.first());
        }
        QFile::remove(added[1]);
        QCOMPARE(mru.GetFiles(4, 1), (QStringList{added[0], added[2], added[3]}));
        QCOMPARE(mru.GetFiles(), QStringList());
        QCOMPARE(mru.GetFiles(99, 0).size(), 5);
    }
};

QM_TEST_MAIN(TestRecentFiles)
#include "test_recentfiles.moc"
