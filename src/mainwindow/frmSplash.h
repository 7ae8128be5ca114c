#pragma once
// The start-up window: shown while the first main window loads, it carries the title, the
// version and the status label lblDoing, which every main window's loading writes. There is at
// most one per process. Writing a status text makes one, hidden, when there is none; a main
// window that found it hidden when its loading began destroys it at the end.
#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    ~frmSplash() override;

    // The splash window, made (hidden) when there is none.
    static frmSplash* Load();
    // The splash window, or nullptr.
    static frmSplash* Loaded();
    // Destroys the splash window when there is one.
    static void Unload();
    // Writes a status text on lblDoing, making a hidden splash window when there is none; the
    // label repaints at once and pending window messages run.
    static void SetStatus(const QString& text);

    QLabel* lblDoing = nullptr;
    QLabel* Label1 = nullptr;  // application title
    QLabel* Label5 = nullptr;  // version
    QLabel* Label6 = nullptr;  // legal notice
    QLabel* Image1 = nullptr;  // picture from images/twomen.jpg
    QLabel* Image2 = nullptr;  // picture from images/LOGO.jpg
    QLabel* Picture1 = nullptr;
    QLabel* Label2 = nullptr;

private:
    frmSplash();
    void Form_Load();
};
