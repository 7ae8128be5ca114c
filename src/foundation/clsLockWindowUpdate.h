#pragma once
// Freezes the drawing of one window for the life of the object: set hwnd, do the work, let
// the object go. The window draws again, as it stood before, when the object ends or another
// window is set.
#include <QPointer>
#include <QWidget>

class clsLockWindowUpdate {
public:
    clsLockWindowUpdate() = default;
    ~clsLockWindowUpdate();
    clsLockWindowUpdate(const clsLockWindowUpdate&) = delete;
    clsLockWindowUpdate& operator=(const clsLockWindowUpdate&) = delete;

    QWidget* hwnd() const { return m_window; }
    void setHwnd(QWidget* window);

private:
    void release();

    QPointer<QWidget> m_window;
    bool m_wasEnabled = true;
};
