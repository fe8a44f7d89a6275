#pragma once
// The window-placement store of a form: position, size and state kept in the
// INI file named after the executable with the extension ".ini" (beside the
// program), under a section named after the form. Inactive unless the form
// enables it; the form restores it before it is first shown and saves it
// when it is hidden or closed.
#include <QObject>
#include <QString>

class QWidget;

class TWindowPlacement : public QObject {
    Q_OBJECT
public:
    explicit TWindowPlacement(QWidget* form);

    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }
    // Default: DefaultIniFileName().
    QString IniFileName() const;
    void SetIniFileName(const QString& fileName) { FIniFileName = fileName; }
    // Default: the form's object name, or its class name when it has none.
    QString Section() const;
    void SetSection(const QString& section) { FSection = section; }

    // The executable's path with its extension replaced by ".ini".
    static QString DefaultIniFileName();

    // Both do nothing while the store is inactive.
    bool Save();
    bool Restore();

    // Extra values a form keeps beside its placement (column widths, a
    // splitter position ...), in the same section.
    bool WriteValue(const QString& key, const QString& value);
    QString ReadValue(const QString& key, const QString& defaultValue = QString()) const;

private:
    QWidget* FForm;
    bool FActive = false;
    QString FIniFileName;
    QString FSection;
};
