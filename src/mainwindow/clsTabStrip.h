#pragma once
// The slice tabs of a main window, over a QTabBar: the current tab and tab keys count from 0,
// tab captions from 1. A tab gets its key (a new GUID) the first time it is asked for; the key
// stays with the tab as long as the tab lives. Selecting a tab, by the user or through
// setTheTab, raises Click; adding and removing tabs raises nothing (the caller adds or removes
// the canvases that go with them). Positions outside the strip raise 9; nothing is clamped.
// Captions are the user's text: an "&" in one shows as itself, never as an access key.
#include "DocumentWindow.h"

#include <QObject>
#include <QPointer>
#include <QTabBar>

class QTabBar;

class clsTabStrip : public QObject, public SliceTabStrip {
    Q_OBJECT
public:
    explicit clsTabStrip(QTabBar* strip = nullptr, QObject* parent = nullptr);

    QTabBar* TabStrip() const { return m_TabStrip; }
    void setTabStrip(QTabBar* strip);

    // The caption of tab iIndex, counted from 1.
    QString TabCaption(int iIndex) const override;
    // The key of tab iIndex, counted from 0; made on first use.
    QString TabKey(int iIndex) override;
    int TabCount() const override;
    // Removes tabs from the end, or adds empty ones there, until there are that many.
    void setTabCount(int New_Count) override;
    void addTabs(const QStringList& captions) override;
    // The caption of the selected tab.
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    // The height of the tab row, in whole twips.
    int TabHeight() const;
    // The selected tab, from 0.
    int TheTab() const override;
    void setTheTab(int New_value) override;

signals:
    void Click();

private:
    QTabBar& strip() const;
    void checkPosition(int index) const;

    QPointer<QTabBar> m_TabStrip;
};
