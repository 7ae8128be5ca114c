/*
 * Disables a widget's updates and restores its earlier state on release, destruction or switching.
 */
#include "clsLockWindowUpdate.h"

clsLockWindowUpdate::~clsLockWindowUpdate() { release(); }

void clsLockWindowUpdate::release()
{
    if (m_window)
        m_window->setUpdatesEnabled(m_wasEnabled);
    m_window = nullptr;
}

void clsLockWindowUpdate::setHwnd(QWidget* window)
{
    // Unfreezes any earlier window first.
    release();
    m_window = window;
    if (window) {
        m_wasEnabled = window->updatesEnabled();
        window->setUpdatesEnabled(false);
    }
}
