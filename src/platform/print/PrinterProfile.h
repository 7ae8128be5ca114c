#pragma once
// The printer entries of the system profile, kept inside this process: section "PrinterPorts"
// holds one entry per print queue Qt lists, valued "cups,<queue>," (driver, port and a closing
// comma), and entry "Device" of section "windows" names the process's default printer as
// "<name>,<driver>,<port>", starting as the system's default queue. Writing here changes only this
// process: the system's and the user's CUPS defaults are never touched, so whatever happens to the
// process, every other program keeps its default printer.
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class PrinterProfile : public QObject {
    Q_OBJECT
public:
    // The profile of the process.
    static PrinterProfile& instance();

    // The entry's value (sections and entries are found without regard to case), or the default.
    QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const;
    void WriteProfileString(const QString& section, const QString& entry, const QString& value);
    // Announces that a section changed: the settingChange signal.
    void SendSettingChange(const QString& section);

    // The name of the default printer: "Device" without its driver and port; "" when none.
    QString DefaultPrinterName() const;

    // Where the queues and the system's default queue come from (Qt's printer list by default).
    // Forgets what was written: the default printer is the system's again.
    void setQueueSource(std::function<QStringList()> queues, std::function<QString()> systemDefault);

signals:
    void settingChange(const QString& section);

private:
    PrinterProfile();
    void startDevice() const;

    std::function<QStringList()> m_queues;
    std::function<QString()> m_systemDefault;
    // Entries written, by lower-case section, then lower-case entry.
    mutable QHash<QString, QHash<QString, QString>> m_written;
    mutable bool m_deviceStarted = false;
};
