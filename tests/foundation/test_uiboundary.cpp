#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// Prompts and outside effects are reached only through the Ui service: a dialog shown from
// anywhere else would block a headless test and escape the scripted answers.
class TestUiBoundary : public QObject {
    Q_OBJECT
private slots:
    void onlyTheUiServiceShowsSystemDialogs()
    {
        const QDir src(QStringLiteral(QM_TEST_SOURCE_DIR "/../../src"));
        QVERIFY(src.exists());
        static const QRegularExpression forbidden(
            QStringLiteral("\\bQ(MessageBox|FileDialog|ColorDialog|FontDialog|PrintDialog|InputDialog|DesktopServices)\\b"));
        QStringList offenders;
        QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).baseName() == QLatin1String("QtUi"))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (forbidden.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << src.relativeFilePath(path);
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
    }
};

QM_TEST_MAIN(TestUiBoundary)
#include "test_uiboundary.moc"
