/*
 * Answers profile reads from a table of written entries. For PrinterPorts it falls back to the
 * live queue list, and otherwise to the caller's default. The windows/device entry is filled in
 * from the system default on its first read or write, and after that the system is never asked
 * again. setQueueSource clears both the table and that filled-in state.
 */
#include "PrinterProfile.h"

#include <QPrinterInfo>

namespace {
const QString PortsSection = QStringLiteral("printerports");
const QString WindowsSection = QStringLiteral("windows");
const QString DeviceEntry = QStringLiteral("device");
const QString Driver = QStringLiteral("cups");

QString PortsValue(const QString& queue) { return Driver + QLatin1Char(',') + queue + QLatin1Char(','); }
}

PrinterProfile& PrinterProfile::instance()
{
    // The profile is never deleted, so the reference stays valid for as long as the process runs.
    static PrinterProfile* profile = new PrinterProfile;
    return *profile;
}

PrinterProfile::PrinterProfile()
{
    setQueueSource([] { return QPrinterInfo::availablePrinterNames(); },
                   [] { return QPrinterInfo::defaultPrinterName(); });
}

void PrinterProfile::setQueueSource(std::function<QStringList()> queues, std::function<QString()> systemDefault)
{
    m_queues = std::move(queues);
    m_systemDefault = std::move(systemDefault);
    m_written.clear();
    m_deviceStarted = false;
}

void PrinterProfile::startDevice() const
{
    // The default printer is read from the system once; from then on it is this process's own.
    if (m_deviceStarted)
        return;
    m_deviceStarted = true;
    const QString queue = m_systemDefault ? m_systemDefault() : QString();
    // An empty system default leaves Device unwritten, so reads return the caller's default. The
    // queue "Office" becomes "Office,cups,Office".
    if (!queue.isEmpty())
        m_written[WindowsSection].insert(DeviceEntry, queue + QLatin1Char(',') + Driver + QLatin1Char(',') + queue);
}

QString PrinterProfile::GetProfileString(const QString& section, const QString& entry,
                                         const QString& defaultValue) const
{
    // Both keys are lower-cased here and in WriteProfileString, which makes every lookup ignore
    // case.
    const QString s = section.toLower(), e = entry.toLower();
    if (s == WindowsSection && e == DeviceEntry)
        startDevice();
    // Written entries win over the queue list, so a written PrinterPorts entry hides a queue of
    // the same name.
    const auto sectionIt = m_written.constFind(s);
    if (sectionIt != m_written.cend()) {
        const auto it = sectionIt->constFind(e);
        if (it != sectionIt->cend())
            return *it;
    }
    if (s == PortsSection && m_queues) {
        // The queues as the system has them now: a queue added while the program runs is there.
        for (const QString& queue : m_queues()) {
            // The value keeps the queue's own spelling: asking for "office" when the queue is
            // "Office" gives "cups,Office,".
            if (queue.compare(entry, Qt::CaseInsensitive) == 0)
                return PortsValue(queue);
        }
    }
    return defaultValue;
}

void PrinterProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    const QString s = section.toLower(), e = entry.toLower();
    // Filling in Device before the write stops a later first read from overwriting this value with
    // the system default.
    if (s == WindowsSection && e == DeviceEntry)
        startDevice();
    m_written[s].insert(e, value);
}

void PrinterProfile::SendSettingChange(const QString& section) { emit settingChange(section); }

QString PrinterProfile::DefaultPrinterName() const
{
    // A queue's name may hold commas; its driver and port are the last two fields.
    QString device = GetProfileString(WindowsSection, DeviceEntry, {});
    // This strips two trailing fields, so "My, Printer,cups,My, Printer" gives "My, Printer". With
    // a single comma, only the last field is removed.
    for (int field = 0; field < 2; ++field) {
        const qsizetype comma = device.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            return device;
        device.truncate(comma);
    }
    return device;
}
