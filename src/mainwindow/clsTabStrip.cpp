#include "clsTabStrip.h"

#include "AppError.h"
#include "Units.h"
#include "captions.h"
#include "keys.h"

#include <QSignalBlocker>
#include <QTabBar>

clsTabStrip::clsTabStrip(QTabBar* strip, QObject* parent) : QObject(parent) { setTabStrip(strip); }

void clsTabStrip::setTabStrip(QTabBar* strip)
{
    if (m_TabStrip)
        disconnect(m_TabStrip, nullptr, this, nullptr);
    m_TabStrip = strip;
    if (strip)
        connect(strip, &QTabBar::currentChanged, this, [this](int index) {
            if (index >= 0)
                emit Click();
        });
}

QTabBar& clsTabStrip::strip() const
{
    if (!m_TabStrip)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The tab strip wrapper holds no tab strip"));
    return *m_TabStrip;
}

void clsTabStrip::checkPosition(int index) const
{
    if (index < 0 || index >= strip().count())
        Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Index out of bounds"));
}

QString clsTabStrip::TabCaption(int iIndex) const
{
    checkPosition(iIndex - 1);
    return UnescapeCaption(strip().tabText(iIndex - 1));
}

QString clsTabStrip::TabKey(int iIndex)
{
    checkPosition(iIndex);
    if (strip().tabData(iIndex).toString().isEmpty())
        strip().setTabData(iIndex, GetGUID());
    return strip().tabData(iIndex).toString();
}

int clsTabStrip::TabCount() const { return strip().count(); }

void clsTabStrip::setTabCount(int New_Count)
{
    QTabBar& bar = strip();
    const QSignalBlocker quiet(bar);
    while (bar.count() > New_Count && bar.count() > 0)
        bar.removeTab(bar.count() - 1);
    while (bar.count() < New_Count)
        bar.addTab(QString());
    // A strip not yet on screen does not tell its layout that its height changed.
    bar.updateGeometry();
}

void clsTabStrip::addTabs(const QStringList& captions)
{
    QTabBar& bar = strip();
    const QSignalBlocker quiet(bar);
    // The strip measures all its shown tabs again for each tab added, so that many tabs added
    // one by one would take time with the square of their number: every tab but the current
    // one is hidden meanwhile and they are measured once, when next laid out.
    const int current = bar.currentIndex();
    for (int i = 0; i < bar.count(); ++i)
        if (i != current)
            bar.setTabVisible(i, false);
    for (const QString& caption : captions) {
        const int added = bar.addTab(EscapeCaption(caption));
        if (added != bar.currentIndex())
            bar.setTabVisible(added, false);
    }
    for (int i = 0; i < bar.count(); ++i)
        bar.setTabVisible(i, true);
    // A strip not yet on screen does not tell its layout that its height changed.
    bar.updateGeometry();
}

QString clsTabStrip::Caption() const
{
    checkPosition(strip().currentIndex());
    return UnescapeCaption(strip().tabText(strip().currentIndex()));
}

void clsTabStrip::setCaption(const QString& caption)
{
    checkPosition(strip().currentIndex());
    strip().setTabText(strip().currentIndex(), EscapeCaption(caption));
}

int clsTabStrip::TabHeight() const
{
    checkPosition(strip().count() - 1);
    return int(WholeTwips(PixelsToTwips(strip().tabRect(strip().count() - 1).height())));
}

int clsTabStrip::TheTab() const { return strip().currentIndex(); }

void clsTabStrip::setTheTab(int New_value)
{
    checkPosition(New_value);
    if (strip().currentIndex() == New_value)
        emit Click(); // the strip reports no change, but a selection acts as a click all the same
    else
        strip().setCurrentIndex(New_value);
}
