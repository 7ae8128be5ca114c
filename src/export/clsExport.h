#pragma once
// What File > Export hands the rich-text and HTML export: the canvas of the current slice and the
// path the user chose. ShowDialog runs the export dialog on them; the properties only hold values.
#include <QString>

class CanvasModel;
class DocumentWindow;

class clsExport {
public:
    // The owning main window; kept for the caller, the export does not read it.
    DocumentWindow* Frm() const { return m_frm; }
    void setFrm(DocumentWindow* window) { m_frm = window; }
    // The canvas of the slice to export; the whole map is that canvas's window.
    CanvasModel* AF() const { return m_af; }
    void setAF(CanvasModel* canvas) { m_af = canvas; }
    // The target file.
    QString Filename() const { return m_filename; }
    void setFilename(const QString& filename) { m_filename = filename; }

    // Shows the export dialog (frmExport) modally on this object; returns when it has closed.
    void ShowDialog();

private:
    DocumentWindow* m_frm = nullptr;
    CanvasModel* m_af = nullptr;
    QString m_filename;
};
